#pragma once
// A first-in, first-out asynchronous lock with one permit.
//
// Waiters are served strictly in the order in which they began to wait; a new
// caller never overtakes a waiting one. Abandoning is safe in every state:
//   - a waiter whose operation is cancelled (or whose execution context shuts
//     down) while queued leaves the queue; if the permit had already been
//     handed to it, the permit passes on to the next waiter;
//   - a guard that is destroyed releases the lock at once.
// The type is constant-initialised, so a process-wide lock is simply
// `constinit AsyncMutex LOCK;` with no set-up step and no destruction order
// to worry about.

#include <asio/this_coro.hpp>
#include <cstddef>
#include <mutex>
#include <optional>

#include "framework/runtime/parked_wait.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::framework {

class AsyncMutex final : private detail::WaitQueue {
  public:
    // Proof of holding the lock; releases it when destroyed.
    class [[nodiscard]] Guard {
      public:
        Guard() = default;
        Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { unlock(); }

        // Releases early; does nothing on an empty guard.
        void unlock();
        bool owns_lock() const { return mutex_ != nullptr; }

      private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex& mutex) : mutex_(&mutex) {}
        AsyncMutex* mutex_ = nullptr;
    };

    constexpr AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // Waits for the permit. Cancelling the calling task while it waits
    // leaves the queue (the task sees operation_aborted).
    Task<Guard> lock();

    // The permit at once when it is free and nobody waits.
    std::optional<Guard> try_lock();

    // The same wait for any Asio completion token, for callers outside a
    // coroutine. `fallback` serves handlers without an executor of their own.
    template <typename Token>
    auto async_lock(const Executor& fallback, Token&& token) {
        return detail::park_wait<Guard>(
            fallback, *this,
            [this](std::shared_ptr<detail::ParkedWait<Guard>> wait) { park(std::move(wait)); },
            std::forward<Token>(token));
    }

    bool is_locked() const;
    std::size_t waiting() const;

  private:
    void park(std::shared_ptr<detail::ParkedWait<Guard>> wait);
    bool withdraw(detail::ParkedWaitBase& wait) override;
    // Hands the permit to the first waiter, or frees the lock.
    void release();

    mutable std::mutex state_;
    bool held_ = false;
    detail::ParkedList waiters_;
};

}  // namespace corvella_shell::framework
