/*
 * Holds the manual runtime's virtual time and its sleeping waits in one ranked list under one
 * mutex. park files a wait under its deadline, and fire_next serves the earliest due one. move_to
 * advances the time, and withdraw lets cancellation or shutdown take a wait out first.
 */
#include "framework/runtime/virtual_clock.hpp"

namespace corvella_shell::framework::detail {

asio::execution_context::id VirtualClock::id;

VirtualClock::VirtualClock(asio::execution_context& context)
    : asio::execution_context::service(context) {}

std::chrono::nanoseconds VirtualClock::now() const {
    std::scoped_lock lock(mutex_);
    return now_;
}

void VirtualClock::park(std::shared_ptr<ParkedWait<std::monostate>> wait,
                        std::chrono::nanoseconds duration) {
    std::scoped_lock lock(mutex_);
    // Negative durations are clamped to zero, so no deadline lies before now. A 5 ns sleep at time
    // 100 ranks 105.
    wait->rank = (now_ + std::max(duration, std::chrono::nanoseconds{0})).count();
    sleepers_.push(wait, /*by_rank=*/true);
}

bool VirtualClock::fire_next(std::chrono::nanoseconds limit) {
    std::shared_ptr<ParkedWaitBase> due;
    {
        std::scoped_lock lock(mutex_);
        const ParkedWaitBase* first = sleepers_.front();
        if (first == nullptr || first->rank > limit.count()) {
            return false;
        }
        // The max keeps the clock from ever moving back.
        now_ = std::max(now_, std::chrono::nanoseconds{first->rank});
        due = sleepers_.pop_front();
    }
    // Completion is posted after the lock is released, so the woken task never runs under the
    // clock's mutex.
    static_cast<ParkedWait<std::monostate>&>(*due).complete({}, {});
    return true;
}

void VirtualClock::move_to(std::chrono::nanoseconds time) {
    std::scoped_lock lock(mutex_);
    now_ = std::max(now_, time);
}

std::size_t VirtualClock::sleeping() const {
    std::scoped_lock lock(mutex_);
    return sleepers_.size();
}

bool VirtualClock::withdraw(ParkedWaitBase& wait) {
    std::scoped_lock lock(mutex_);
    return sleepers_.remove(wait) != nullptr;
}

}  // namespace corvella_shell::framework::detail
