#pragma once
// The program's spine: start-up, the run loop and the two ways in which the
// main window is brought forward (a second launch, a reopen).

#include <string>
#include <string_view>
#include <vector>

#include "framework/api/app.hpp"

namespace corvella_shell {

// Assembles the application and hands the main thread to the event loop.
// Never returns: exit code 1 when the application cannot be built, 101 when
// building its configuration panicked.
[[noreturn]] void run();

// The application as `run` builds it: the facilities in order, the menu and
// its handler, and the setup step. Exposed so that tests build the real one.
framework::AppBuilder assemble_application();

// The single-instance callback: brings the main window forward and ignores
// the second launch's arguments and working folder.
void on_second_instance(const framework::AppHandle& app, const std::vector<std::string>& argv,
                        const std::string& cwd);

// Only the window labelled exactly "main" has its geometry saved.
bool main_window_filter(std::string_view label);

// The run-loop callback: a reopen with no visible window brings the main
// window forward; every other event is left to the framework.
void handle_run_event(const framework::AppHandle& app, const framework::RunEvent& event);

}  // namespace corvella_shell
