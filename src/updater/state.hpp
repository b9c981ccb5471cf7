#pragma once
// The managed state of the update checks: one value per application,
// registered while the application is assembled and shared by every check.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace corvella_shell::updater {

class State {
  public:
    State() = default;
    // Registration moves the fresh, empty value into the application.
    State(State&& other) noexcept;
    State& operator=(State&&) = delete;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The version a check of this run installed and that does not run yet.
    // The lock is held only to copy the value out or to replace it.
    std::optional<std::string> pending_version() const;
    void set_pending_version(std::string version);

    // True while one check is inside install_available_update.
    std::atomic<bool> busy{false};
    // Whether an automatic check already told about a read-only folder.
    std::atomic<bool> readonly_notice_shown{false};

  private:
    mutable std::mutex pending_mutex_;
    std::optional<std::string> pending_version_;
};

}  // namespace corvella_shell::updater
