#pragma once
// The start-up failure dialog: tells the user that the program failed, shows
// the error and offers the download page (or the web runtime's page when the
// error says that runtime is missing).

#include <functional>
#include <string>
#include <string_view>

namespace corvella_shell {

// Shows the dialog in the current UI language and returns after the user
// answered. On the main thread it shows at once, even before the event loop
// runs; from another thread it is shown on the main thread while the loop
// runs, and the caller waits; from another thread with no loop running it
// returns without showing anything. Takes no parent and no dialog lock.
void show_startup_error(std::string_view message);

// What the first button does with its link: starts the system opener
// (xdg-open) without waiting for it and ignores a failure to start it.
void open_link_in_browser(const std::string& link);

// show_startup_error with another action for the first button (tests).
void show_startup_error(std::string_view message,
                        const std::function<void(const std::string& link)>& open_link);

}  // namespace corvella_shell
