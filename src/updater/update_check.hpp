#pragma once
// One update check from start to end: whether the service host is asked at
// all, how overlapping checks keep apart, and which outcome is shown to
// whom. A manual check (from the menu) always answers the user; an
// automatic one (the background loop) shows nothing unless it has just
// installed a version, and tells about a read-only folder once per run.

#include <string>
#include <variant>

#include "framework/api/handle.hpp"
#include "framework/runtime/task.hpp"

namespace corvella_shell::updater {

struct UpdateFailed {
    std::string error;
};
struct NoUpdate {};
struct UpdateInstalled {
    std::string version;
};
using InstallOutcome = std::variant<UpdateFailed, NoUpdate, UpdateInstalled>;

// Runs one check on a runtime task; `app` is the check's own handle. Does
// not come back when the user chooses to restart.
framework::Task<void> check_for_updates(framework::AppHandle app, bool manual);

// Asks the updater facility for an offered update and installs it. Shows
// and writes nothing.
framework::Task<InstallOutcome> install_available_update(const framework::AppHandle& app);

// Asks the user to restart into `version`; "Restart Now" restarts the
// application (and does not come back), "Later" does nothing.
framework::Task<void> prompt_restart(const framework::AppHandle& app, const std::string& version);

// A notice with one OK button.
framework::Task<void> show_update_notice(const framework::AppHandle& app, std::string text);

}  // namespace corvella_shell::updater
