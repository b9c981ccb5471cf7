/*
 * Keeps the pending version under a mutex; the two flags are atomics that are read and written on
 * their own.
 */
#include "updater/state.hpp"

namespace corvella_shell::updater {

// Atomics and mutexes cannot be moved, so the flags are copied by value and the version is read
// under the other value's lock.
State::State(State&& other) noexcept
    : busy(other.busy.load()),
      readonly_notice_shown(other.readonly_notice_shown.load()),
      pending_version_(other.pending_version()) {}

std::optional<std::string> State::pending_version() const {
    std::scoped_lock lock(pending_mutex_);
    return pending_version_;
}

void State::set_pending_version(std::string version) {
    std::scoped_lock lock(pending_mutex_);
    pending_version_ = std::move(version);
}

}  // namespace corvella_shell::updater
