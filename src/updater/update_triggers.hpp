#pragma once
// What starts update checks: the menu's "check-update" item, one manual
// check per activation, and the background loop, one automatic check 15 s
// after it starts and then one an hour after the end of each check. Both
// run on the framework's runtime and never wait for each other; State
// keeps overlapping checks apart.

#include <chrono>

#include "framework/api/handle.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::updater {

inline constexpr std::chrono::seconds FIRST_CHECK_DELAY{15};
inline constexpr std::chrono::seconds CHECK_INTERVAL{3600};

// The task the menu item starts: one manual check with the task's handle.
framework::Task<void> manual_update_task(framework::AppHandle app);

// Starts update_loop on the runtime with a clone of `app` and returns at
// once. Called once, as the last step of setting up the main window.
void start_update_loop(const framework::AppHandle& app);

// Waits FIRST_CHECK_DELAY, then checks, then waits CHECK_INTERVAL from the
// end of each check, for ever. A dialog the check waits for delays the next
// wait.
framework::Task<void> update_loop(framework::AppHandle app);

}  // namespace corvella_shell::updater
