/*
 * Implements the one-permit FIFO lock. held_ and the waiter queue, both guarded by state_, decide
 * whether a caller gets the permit now or is parked. The fast path refuses whenever anyone waits,
 * so newcomers queue behind waiters. release hands the permit straight to the first waiter,
 * keeping held_ set, and clears held_ only when the queue is empty.
 */
#include "framework/runtime/async_mutex.hpp"

#include <asio/use_awaitable.hpp>
#include <utility>

namespace corvella_shell::framework {

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        // Gives back any permit this guard held before taking the other's, so reassignment never
        // keeps two.
        unlock();
        mutex_ = std::exchange(other.mutex_, nullptr);
    }
    return *this;
}

void AsyncMutex::Guard::unlock() {
    if (AsyncMutex* mutex = std::exchange(mutex_, nullptr)) {
        mutex->release();
    }
}

Task<AsyncMutex::Guard> AsyncMutex::lock() {
    if (auto guard = try_lock()) {
        co_return std::move(*guard);
    }
    const Executor executor = co_await asio::this_coro::executor;
    co_return co_await async_lock(executor, asio::use_awaitable_t<Executor>{});
}

std::optional<AsyncMutex::Guard> AsyncMutex::try_lock() {
    std::scoped_lock lock(state_);
    if (held_ || !waiters_.empty()) {
        return std::nullopt;
    }
    held_ = true;
    return Guard(*this);
}

bool AsyncMutex::is_locked() const {
    std::scoped_lock lock(state_);
    return held_;
}

std::size_t AsyncMutex::waiting() const {
    std::scoped_lock lock(state_);
    return waiters_.size();
}

void AsyncMutex::park(std::shared_ptr<detail::ParkedWait<Guard>> wait) {
    {
        std::scoped_lock lock(state_);
        // Checked again under state_, since the lock may have been freed between try_lock and
        // parking.
        if (held_ || !waiters_.empty()) {
            waiters_.push(wait);
            return;
        }
        held_ = true;
    }
    // Completes after state_ is unlocked, because a guard destroyed at once calls release, which
    // takes state_ again.
    wait->complete({}, Guard(*this));
}

bool AsyncMutex::withdraw(detail::ParkedWaitBase& wait) {
    std::scoped_lock lock(state_);
    // True only while the wait is still queued; once release has popped it, the permit travels
    // with its completion.
    return waiters_.remove(wait) != nullptr;
}

void AsyncMutex::release() {
    std::shared_ptr<detail::ParkedWaitBase> next;
    {
        std::scoped_lock lock(state_);
        next = waiters_.pop_front();
        if (!next) {
            held_ = false;
            return;
        }
    }
    // The permit moves inside the posted completion: if that completion is
    // destroyed unrun, the guard's destruction passes the permit on again.
    static_cast<detail::ParkedWait<Guard>&>(*next).complete({}, Guard(*this));
}

}  // namespace corvella_shell::framework
