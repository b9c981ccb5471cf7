#pragma once
// A one-value channel from any thread to one waiting task: the way a GTK
// callback (a dialog's response, a script's result) wakes the task that asked.
//
// The waiter gets the value, or nothing when the sender was dropped unsent.
// A waiter that abandons its wait leaves; a later send is then discarded.

#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "framework/runtime/parked_wait.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::framework {

namespace detail {

template <typename T>
class OneShotState final : public WaitQueue {
  public:
    using Wait = ParkedWait<std::optional<T>>;

    void deliver(std::optional<T> value) {
        std::shared_ptr<ParkedWaitBase> waiter;
        {
            std::scoped_lock lock(mutex_);
            if (settled_) {
                return;
            }
            settled_ = true;
            waiter = waiter_.pop_front();
            if (!waiter) {
                value_ = std::move(value);
                return;
            }
        }
        static_cast<Wait&>(*waiter).complete({}, std::move(value));
    }

    void park(std::shared_ptr<Wait> wait) {
        std::optional<T> ready;
        {
            std::scoped_lock lock(mutex_);
            if (!settled_) {
                waiter_.push(wait);
                return;
            }
            ready = std::exchange(value_, std::nullopt);
        }
        wait->complete({}, std::move(ready));
    }

    bool withdraw(ParkedWaitBase& wait) override {
        std::scoped_lock lock(mutex_);
        return waiter_.remove(wait) != nullptr;
    }

  private:
    std::mutex mutex_;
    bool settled_ = false;
    std::optional<T> value_;
    ParkedList waiter_;
};

}  // namespace detail

template <typename T>
class OneShotSender {
  public:
    explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state)
        : state_(std::move(state)) {}
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    ~OneShotSender() { close(); }

    // Wakes the waiter with `value`; only the first send counts.
    void send(T value) {
        if (state_) {
            std::exchange(state_, nullptr)->deliver(std::move(value));
        }
    }

  private:
    void close() {
        if (state_) {
            std::exchange(state_, nullptr)->deliver(std::nullopt);
        }
    }

    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
class OneShotReceiver {
  public:
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state)
        : state_(std::move(state)) {}

    // The sent value, or nothing when the sender was dropped unsent.
    Task<std::optional<T>> wait() {
        const Executor executor = co_await asio::this_coro::executor;
        std::shared_ptr<detail::OneShotState<T>> state = state_;
        // Named, not a temporary inside the co_await expression: GCC 12
        // destroys such temporaries twice in coroutines.
        auto park = [state](std::shared_ptr<typename detail::OneShotState<T>::Wait> wait) {
            state->park(std::move(wait));
        };
        auto operation = detail::park_wait<std::optional<T>>(executor, *state, std::move(park),
                                                             asio::use_awaitable_t<Executor>{});
        std::optional<T> value = co_await std::move(operation);
        co_return value;
    }

  private:
    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
    auto state = std::make_shared<detail::OneShotState<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace corvella_shell::framework
