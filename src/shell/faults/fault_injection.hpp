#pragma once
// Test-only fault points. Every executable links exactly one definition:
// the program's own (shell/faults/no_faults.cpp, which does nothing) or the
// end-to-end fault build's, which panics where an environment variable says.

#include "framework/api/handle.hpp"

namespace corvella_shell::fault_injection {

// On the main thread in start-up, before the context thread starts: a
// panic there reaches `run` outside any job of the event loop.
void before_context_thread();

// On the context thread, before the configuration record is built.
void on_context_thread();

// Once the main window is set up, with the running application.
void after_setup(const framework::AppHandle& app);

}  // namespace corvella_shell::fault_injection
