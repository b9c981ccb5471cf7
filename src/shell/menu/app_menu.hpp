#pragma once
// The application menu: built once while the application is built, in the UI
// language of that moment, and the handler of its program-owned items.
//
//   <product>: About, Check for Updates…, Hide, Quit
//   Edit:      Undo, Redo, Cut, Copy, Paste, Select All
//   View:      Reload, Go to Home, Back, Forward, Toggle Full Screen
//   Window:    Minimize, Zoom, Close Window
//
// Only "check-update" and the four navigation items ("reload", "home",
// "back", "forward") are the program's own; every other item is a standard
// one that the framework provides and runs by kind.

#include <string>

#include "base/error.hpp"
#include "framework/api/handle.hpp"
#include "framework/api/menu.hpp"

namespace corvella_shell {

// The menu builder registered at start-up. The menu model is plain data, so
// building it cannot fail here; the result leaves room for the framework to
// refuse it.
Result<framework::Menu> build_menu(const framework::AppHandle& app);

// Called on the main thread on every activation of one of the program's own
// items, with its id. Ids are matched exactly; an unknown one is ignored.
// The navigation items always act on the main window, whichever window's
// menu was used, and do nothing when it is gone.
void handle_menu_event(const framework::AppHandle& app, const std::string& id);

}  // namespace corvella_shell
