#pragma once

namespace corvella_shell {

// Assembles the application and hands the main thread to the event loop.
// Never returns.
[[noreturn]] void run();

}  // namespace corvella_shell
