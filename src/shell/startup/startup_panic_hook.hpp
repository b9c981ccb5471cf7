#pragma once
// The process-wide panic hook installed first thing at start-up: every
// panic, on any thread, is reported by the hook that was installed before
// and then shown to the user.

#include <functional>
#include <string>

namespace corvella_shell {

// Receives the rendered panic ("panicked at file:line:column", then ":\n"
// and the message when there is one) and returns once the user has seen it.
using StartupErrorHandler = std::function<void(const std::string& text)>;

// Takes the installed hook (the default one when none was installed) and
// installs in its place a hook that calls it first and then `show`.
void install_startup_panic_hook(StartupErrorHandler show);

}  // namespace corvella_shell
