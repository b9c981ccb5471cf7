#pragma once
// The main window's creation: one native window labelled "main" that starts
// on the embedded boot page and from there enters the remote console. How
// other parts find it afterwards is main_window/main_window.hpp.

#include "base/error.hpp"
#include "framework/api/handle.hpp"

namespace corvella_shell {

// The setup step: creates the main window hidden, adds the start script and
// handlers, shows it and starts the background update task.
Status setup_app(const framework::AppHandle& app);

}  // namespace corvella_shell
