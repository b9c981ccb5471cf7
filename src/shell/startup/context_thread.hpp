#pragma once
// The dedicated thread on which the configuration record is built, once, at
// start-up, while the main thread waits.

#include <cstddef>
#include <functional>

namespace corvella_shell {

// Building the record needs more stack than a default thread may offer.
inline constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8 * 1024 * 1024;

// Runs `work` on a new thread with an 8 MiB stack and waits for it to end.
// Returns false when `work` panicked (the panic hook has run on that thread).
// Panics with "unable to create thread with 8MiB stack" when the thread
// cannot be started.
bool run_on_context_thread(const std::function<void()>& work);

}  // namespace corvella_shell
