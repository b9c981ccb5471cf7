#pragma once
// Panics: unrecoverable faults of the program's own logic.
//
// `panic` runs the installed hook chain on the panicking thread and then
// unwinds that thread or task only, by throwing `PanicUnwind`. Runtime tasks
// catch it at their boundary, the context thread turns it into exit code 101,
// and on the main thread it ends the process. `PanicUnwind` deliberately does
// not derive from std::exception, so ordinary handlers do not swallow it.

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

namespace corvella_shell {

struct PanicInfo {
    // The payload text; empty optional when the payload is not a text
    // (a foreign exception caught at a task boundary).
    std::optional<std::string> payload;
    std::source_location location;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// The thrown object that unwinds a panicking thread or task.
struct PanicUnwind {
    std::optional<std::string> payload;
};

// Removes and returns the installed hook; the default hook when none was set.
PanicHook take_panic_hook();

// Installs `hook` for every panic on any thread from now on.
void set_panic_hook(PanicHook hook);

// The hook that writes "thread '<name>' panicked at file:line:column:\n<text>"
// to standard error.
void default_panic_hook(const PanicInfo& info);

// "panicked at file:line:column", then ":\n" and the payload when it is a text.
std::string render_panic(const PanicInfo& info);

// Runs the hook and unwinds the current thread or task.
[[noreturn]] void panic(std::string message,
                        std::source_location location = std::source_location::current());

// Runs the hook for a panic that was not raised through `panic` (a stray
// exception at a task boundary) and returns; the caller then ends its task.
void report_foreign_panic(std::optional<std::string> payload, std::source_location location);

// Runs `body`; a panic or stray exception inside it runs the hook (once) and
// is swallowed. Returns false when the body panicked. Used at task and thread
// boundaries.
bool catch_panic(const std::function<void()>& body,
                 std::source_location location = std::source_location::current());

// Ends the process after a panic reached the main thread (its hook has
// run): flushes standard output and error and exits with code 101 at once,
// without running destructors that other threads may still depend on.
[[noreturn]] void exit_after_main_thread_panic();

// Names the calling thread for panic reports ("main", "runtime-worker", "context").
void set_current_thread_name(const std::string& name);
std::string current_thread_name();

}  // namespace corvella_shell
