#pragma once
// The process-wide panic hook of the shell: every panic, on any thread, ends
// in the start-up failure dialog after the previous hook reported it.

#include "framework/core/panic.hpp"

namespace corvella_shell {

// Takes the installed hook (the default one when none was set) and puts
// startup_panic_hook in its place. Called once, first thing at start-up.
void install_startup_panic_hook();

// Calls the previous hook, then shows the start-up failure dialog with the
// rendered panic ("panicked at file:line:column" and ":\n<payload>") and
// returns once it was answered.
void startup_panic_hook(const PanicInfo& info);

}  // namespace corvella_shell
