/*
 * Implements the intrusive wait list and the per-context registry behind parked waits. watch hooks
 * each new wait to its context's registry and to its cancellation slot. Those two paths race with
 * the queue serving the wait, and all three go through the queue's withdraw, so only the first
 * taker acts.
 */
#include "framework/runtime/parked_wait.hpp"

#include <asio/execution/context.hpp>
#include <asio/execution_context.hpp>
#include <asio/query.hpp>
#include <mutex>
#include <vector>

namespace corvella_shell::framework::detail {
namespace {

// Keeps track of the waits parked by handlers of one execution context, so
// that shutting the context down destroys their coroutine frames instead of
// leaving handlers to a dead context in some queue.
class ParkedWaitRegistry final : public asio::execution_context::service {
  public:
    static asio::execution_context::id id;

    explicit ParkedWaitRegistry(asio::execution_context& context)
        : asio::execution_context::service(context) {}

    void add(std::weak_ptr<ParkedWaitBase> wait) {
        std::scoped_lock lock(mutex_);
        // Pruning runs only once the vector reaches prune_at_, which then becomes twice the
        // survivors but at least 64. If 10 of 64 entries are alive, the next prune is at 64; if 40
        // are alive, it is at 80.
        if (waits_.size() >= prune_at_) {
            std::erase_if(waits_, [](const auto& entry) { return entry.expired(); });
            prune_at_ = std::max<std::size_t>(64, waits_.size() * 2);
        }
        waits_.push_back(std::move(wait));
    }

  private:
    void shutdown() override {
        std::vector<std::weak_ptr<ParkedWaitBase>> waits;
        {
            std::scoped_lock lock(mutex_);
            // Swapping the entries out under the lock keeps withdraw and the handler destruction
            // in discard outside the registry's mutex.
            waits.swap(waits_);
        }
        for (const auto& entry : waits) {
            // A wait already served or cancelled is no longer in its queue, so withdraw fails and
            // nothing is discarded twice.
            if (auto wait = entry.lock(); wait && wait->queue().withdraw(*wait)) {
                wait->discard();
            }
        }
    }

    std::mutex mutex_;
    std::vector<std::weak_ptr<ParkedWaitBase>> waits_;
    std::size_t prune_at_ = 64;
};

asio::execution_context::id ParkedWaitRegistry::id;

}  // namespace

void ParkedWaitBase::watch(const Executor& executor, asio::cancellation_slot slot) {
    std::weak_ptr<ParkedWaitBase> weak = weak_from_this();
    asio::execution_context& context = asio::query(executor, asio::execution::context);
    asio::use_service<ParkedWaitRegistry>(context).add(weak);
    if (slot.is_connected()) {
        // The slot keeps only a weak reference, so it never holds a finished wait alive.
        slot.assign([weak](asio::cancellation_type) {
            if (auto wait = weak.lock(); wait && wait->queue().withdraw(*wait)) {
                wait->complete_aborted();
            }
        });
    }
}

std::size_t ParkedList::size() const {
    std::size_t count = 0;
    for (const ParkedWaitBase* wait = head_; wait != nullptr; wait = wait->next) {
        ++count;
    }
    return count;
}

void ParkedList::push(const std::shared_ptr<ParkedWaitBase>& wait, bool by_rank) {
    ParkedWaitBase* after = tail_;
    if (by_rank) {
        // The walk back from the tail stops at the last wait whose rank is not greater. With ranks
        // 5, 7, 7, a new 7 lands after the second 7 and a new 6 lands after the 5.
        while (after != nullptr && after->rank > wait->rank) {
            after = after->prev;
        }
    }
    wait->prev = after;
    wait->next = after != nullptr ? after->next : head_;
    (wait->next != nullptr ? wait->next->prev : tail_) = wait.get();
    (after != nullptr ? after->next : head_) = wait.get();
    // This keep-alive also marks the wait as parked, which remove checks.
    wait->self_while_parked = wait;
}

std::shared_ptr<ParkedWaitBase> ParkedList::remove(ParkedWaitBase& wait) {
    // An unparked wait returns empty here, so a second remove leaves the links untouched.
    if (!wait.self_while_parked) {
        return nullptr;
    }
    (wait.prev != nullptr ? wait.prev->next : head_) = wait.next;
    (wait.next != nullptr ? wait.next->prev : tail_) = wait.prev;
    wait.prev = nullptr;
    wait.next = nullptr;
    return std::move(wait.self_while_parked);
}

std::shared_ptr<ParkedWaitBase> ParkedList::pop_front() {
    return head_ != nullptr ? remove(*head_) : nullptr;
}

}  // namespace corvella_shell::framework::detail
