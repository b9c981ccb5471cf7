/*
 * Keeps one process-wide panic hook behind a mutex and a per-thread name for reports. panic runs
 * the hook and then throws PanicUnwind; catch_panic stops that throw at a boundary without running
 * the hook again, and reports any other exception through the same hook.
 */
#include "base/panic.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

namespace corvella_shell {
namespace {

std::mutex& hook_mutex() {
    static std::mutex mutex;
    return mutex;
}

PanicHook& installed_hook() {
    static PanicHook hook;
    return hook;
}

thread_local std::string thread_name;

// Copies the hook under the lock and calls it after release, so a hook that itself calls
// set_panic_hook or take_panic_hook does not deadlock on the non-recursive mutex.
void run_hook(const PanicInfo& info) {
    PanicHook hook;
    {
        std::scoped_lock lock(hook_mutex());
        hook = installed_hook();
    }
    if (hook) {
        hook(info);
    } else {
        default_panic_hook(info);
    }
}

}  // namespace

PanicHook take_panic_hook() {
    std::scoped_lock lock(hook_mutex());
    PanicHook previous = std::exchange(installed_hook(), PanicHook{});
    // With the default substituted, the returned hook can be called unconditionally, e.g. by a new
    // hook that chains to the previous behaviour.
    if (!previous) {
        previous = default_panic_hook;
    }
    return previous;
}

void set_panic_hook(PanicHook hook) {
    std::scoped_lock lock(hook_mutex());
    installed_hook() = std::move(hook);
}

std::string render_panic(const PanicInfo& info) {
    std::string text = fmt::format("panicked at {}:{}:{}", info.location.file_name(),
                                   info.location.line(), info.location.column());
    if (info.payload) {
        text += ":\n";
        text += *info.payload;
    }
    return text;
}

void default_panic_hook(const PanicInfo& info) {
    const std::string report =
        fmt::format("thread '{}' {}\n", current_thread_name(), render_panic(info));
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
}

void panic(std::string message, std::source_location location) {
    PanicInfo info{std::move(message), location};
    run_hook(info);
    throw PanicUnwind{std::move(info.payload)};
}

void report_foreign_panic(std::optional<std::string> payload, std::source_location location) {
    run_hook(PanicInfo{std::move(payload), location});
}

bool catch_panic(const std::function<void()>& body, std::source_location location) {
    try {
        body();
        return true;
    } catch (const PanicUnwind&) {
        return false;  // the hook already ran where the panic was raised
    } catch (const std::exception& error) {
        // The throw site is unknown here, so the report carries the location of the catch_panic
        // call and what() as its payload.
        report_foreign_panic(std::string(error.what()), location);
    } catch (...) {
        report_foreign_panic(std::nullopt, location);
    }
    return false;
}

void exit_after_main_thread_panic() {
    constexpr int main_thread_panicked = 101;
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors and does not flush stdio itself, hence
    // the fflush(nullptr) on every output stream first.
    std::_Exit(main_thread_panicked);
}

void set_current_thread_name(const std::string& name) {
    thread_name = name;
}

std::string current_thread_name() {
    return thread_name.empty() ? "<unnamed>" : thread_name;
}

}  // namespace corvella_shell
