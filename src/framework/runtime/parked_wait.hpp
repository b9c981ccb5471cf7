#pragma once
// Suspended operations parked outside Asio's own queues.
//
// The FIFO lock, the virtual clock and the one-shot channel keep their waiters
// in queues of their own. A parked wait owns the waiter's completion handler
// (and through it the waiting coroutine's frame) until one of three things
// happens, each exactly once:
//   - the queue serves it: the handler is posted with the value;
//   - the waiter abandons it (its operation is cancelled): it leaves the
//     queue and the handler is posted with operation_aborted;
//   - the waiter's execution context shuts down: it leaves the queue and the
//     handler is destroyed unrun, which destroys the coroutine frame.
// Whoever first takes the wait out of its queue (under the queue's lock)
// decides which of the three it is.

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/cancellation_type.hpp>
#include <asio/error.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "framework/runtime/task.hpp"

namespace corvella_shell::framework::detail {

class ParkedWaitBase;

// A queue that parks waits. `withdraw` takes `wait` out if it is still
// parked there and says whether it was.
class WaitQueue {
  public:
    virtual bool withdraw(ParkedWaitBase& wait) = 0;

  protected:
    constexpr WaitQueue() = default;
    ~WaitQueue() = default;
};

class ParkedWaitBase : public std::enable_shared_from_this<ParkedWaitBase> {
  public:
    explicit ParkedWaitBase(WaitQueue& queue) : queue_(&queue) {}
    virtual ~ParkedWaitBase() = default;
    ParkedWaitBase(const ParkedWaitBase&) = delete;
    ParkedWaitBase& operator=(const ParkedWaitBase&) = delete;

    WaitQueue& queue() const { return *queue_; }

    // Posts the handler with operation_aborted.
    virtual void complete_aborted() = 0;
    // Destroys the handler unrun: its execution context is going away.
    virtual void discard() = 0;

    // Intrusive links and keep-alive, owned by the queue's lock.
    ParkedWaitBase* prev = nullptr;
    ParkedWaitBase* next = nullptr;
    std::shared_ptr<ParkedWaitBase> self_while_parked;
    // Sort key for queues that keep their waits ordered (deadlines).
    std::int64_t rank = 0;

  protected:
    // Hooks the wait to its handler's cancellation slot and to the shutdown
    // of its execution context.
    void watch(const Executor& executor, asio::cancellation_slot slot);

  private:
    WaitQueue* queue_;
};

// An intrusive first-in, first-out list of parked waits. Constant-initialised
// so that a process-wide lock needs no set-up step.
class ParkedList {
  public:
    constexpr ParkedList() = default;

    bool empty() const { return head_ == nullptr; }
    ParkedWaitBase* front() const { return head_; }
    std::size_t size() const;

    // Parks `wait` at the end, or before the first wait of a higher rank
    // when `by_rank` is set (equal ranks keep their arrival order).
    void push(const std::shared_ptr<ParkedWaitBase>& wait, bool by_rank = false);
    // Unparks `wait` and returns the keep-alive reference; empty when the
    // wait was not parked here.
    std::shared_ptr<ParkedWaitBase> remove(ParkedWaitBase& wait);
    std::shared_ptr<ParkedWaitBase> pop_front();

  private:
    ParkedWaitBase* head_ = nullptr;
    ParkedWaitBase* tail_ = nullptr;
};

// A parked wait whose handler takes (error_code, Value).
template <typename Value>
class ParkedWait final : public ParkedWaitBase {
  public:
    using Handler = std::move_only_function<void(std::error_code, Value)>;

    ParkedWait(WaitQueue& queue, Handler handler, Executor executor)
        : ParkedWaitBase(queue), handler_(std::move(handler)), executor_(std::move(executor)) {}

    template <typename AsioHandler>
    static std::shared_ptr<ParkedWait> make(WaitQueue& queue, AsioHandler&& handler,
                                            const Executor& fallback) {
        Executor executor = asio::prefer(asio::get_associated_executor(handler, fallback),
                                         asio::execution::outstanding_work.tracked);
        asio::cancellation_slot slot = asio::get_associated_cancellation_slot(handler);
        auto wait = std::make_shared<ParkedWait>(queue, Handler(std::forward<AsioHandler>(handler)),
                                                 executor);
        wait->watch(executor, slot);
        return wait;
    }

    // Posts the handler with the outcome. Call only after taking the wait out
    // of its queue. If the posted completion is destroyed unrun, `value` is
    // destroyed with it (a lock guard then releases).
    void complete(std::error_code error, Value value) {
        Executor executor = std::move(executor_);
        asio::post(executor,
                   [handler = std::move(handler_), error, value = std::move(value)]() mutable {
                       handler(error, std::move(value));
                   });
    }

    void complete_aborted() override { complete(asio::error::operation_aborted, Value{}); }

    void discard() override {
        Handler dropped = std::move(handler_);
        Executor released = std::move(executor_);
    }

  private:
    Handler handler_;
    Executor executor_;
};

// Starts an operation that parks a ParkedWait<Value>; `park(wait)` must
// either park it or complete it.
template <typename Value, typename Token, typename Park>
auto park_wait(const Executor& fallback, WaitQueue& queue, Park park, Token&& token) {
    return asio::async_initiate<Token, void(std::error_code, Value)>(
        [&queue, fallback, park = std::move(park)](auto handler) mutable {
            park(ParkedWait<Value>::make(queue, std::move(handler), fallback));
        },
        token);
}

}  // namespace corvella_shell::framework::detail
