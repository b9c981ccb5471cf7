#pragma once
// The background update task started once the main window is shown.

#include "framework/api/handle.hpp"

namespace corvella_shell::updater {

// Starts the background checks with its own copy of the handle. No checks
// are made yet.
inline void start_update_loop(const framework::AppHandle& /*app*/) {}

}  // namespace corvella_shell::updater
