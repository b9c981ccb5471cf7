#pragma once
// How every part of the program reaches the main window: the one window
// labelled "main", which lives from start-up to the end of the run. The shell
// creates it (shell/windows/setup_app.hpp); the subsystems find it here, as
// the parent of their dialogs, without knowing who built it.

#include <optional>
#include <string>
#include <string_view>

#include "framework/api/handle.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::main_window {

// The key by which every part of the program finds the main window.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The main window, as the parent of dialogs (dialogs::show_dialog takes it);
// nothing when there is none. The handle shares the window: a dialog asked
// for after the window closed stands on its own.
std::optional<framework::WebviewWindow> find_main_window(const framework::AppHandle& app);

// Runs `script` in the main window's current page without waiting for it;
// does nothing when there is no main window, and drops a failed evaluation
// silently (the menu's navigation items have nobody to tell).
void eval_in_main_window(const framework::AppHandle& app, const std::string& script);

// Unminimizes, shows and focuses the main window, each step tried even when
// the one before failed; does nothing when there is no main window. The
// steps are posted to the main thread; this returns without waiting for
// them, from any thread.
void show_main_window(const framework::AppHandle& app);

}  // namespace corvella_shell::main_window
