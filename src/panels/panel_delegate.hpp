#pragma once
// The program's UI delegate: native panels for a page's alert(), confirm()
// and prompt() (script_panels.hpp) and the print dialog for window.print().
// Every window gets it right after it is built, the main window and each
// pop-up alike.

#include "base/error.hpp"
#include "framework/api/ui_delegate.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::panels {

// Hands the window's panels and prints to the program from now on, in place
// of the engine's own dialogs. Installing it again replaces it (nothing
// runs twice). Fails only when the window is gone; callers may ignore that:
// the window then keeps the engine's dialogs.
Status install_panel_delegate(const framework::WebviewWindow& window);

// window.print(): the print dialog for the frame that asked.
void print_frame(const framework::WebviewWindow& window, framework::PrintRequest& request);

// Asks for the print dialog, starting from a copy of the shared print
// settings taken now, so that what the user changes for one print never
// reaches the next. Main thread only: elsewhere nothing is printed.
void run_print_operation(framework::PrintRequest& request);

}  // namespace corvella_shell::panels
