// Fault points of the end-to-end fault build only: CORVELLA_TEST_FAULT names
// where to panic ("main-thread", "context-thread" or "runtime-task"),
// CORVELLA_TEST_FAULT_MESSAGE optionally what the panic says.
// CORVELLA_TEST_DIALOGS asks for message dialogs once the main window is set
// up (see faults/dialog_requests.hpp). Never linked into the program users run.
//
// "boot-page-script" is a hostile boot page instead: the script in
// CORVELLA_TEST_BOOT_PAGE_SCRIPT runs in the main window's page, as a script
// injected into the boot page would (the test keeps the window on the boot
// page; the script must guard against running twice).
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/panic.hpp"
#include "framework/api/window.hpp"
#include "framework/runtime/runtime.hpp"
#include "shell/faults/dialog_requests.hpp"
#include "shell/faults/fault_injection.hpp"

namespace corvella_shell::fault_injection {
namespace {

bool fault_requested(std::string_view site) {
    const char* wanted = std::getenv("CORVELLA_TEST_FAULT");
    return wanted != nullptr && site == wanted;
}

std::string fault_message(std::string fallback) {
    const char* message = std::getenv("CORVELLA_TEST_FAULT_MESSAGE");
    return message != nullptr ? std::string(message) : fallback;
}

// Runs `script` in the main window every half second for 30 seconds: the
// boot page may not have replaced the window's first empty page yet.
framework::Task<void> run_in_boot_page(framework::AppHandle app, std::string script) {
    constexpr int ATTEMPTS = 60;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        auto evaluate = [app, script] {
            if (std::optional<framework::WebviewWindow> window = app.get_webview_window("main")) {
                (void)window->eval(script);
            }
        };
        co_await app.runtime().run_on_main(evaluate);
        co_await framework::sleep_for(std::chrono::milliseconds(500));
    }
}

}  // namespace

void before_context_thread() {
    if (fault_requested("main-thread")) {
        panic(fault_message("injected fault on the main thread"));
    }
}

void on_context_thread() {
    if (fault_requested("context-thread")) {
        panic(fault_message("injected fault on the context thread"));
    }
}

void after_setup(const framework::AppHandle& app) {
    if (fault_requested("boot-page-script")) {
        const char* script = std::getenv("CORVELLA_TEST_BOOT_PAGE_SCRIPT");
        app.runtime().spawn(run_in_boot_page(app, script != nullptr ? script : ""));
    }
    if (fault_requested("runtime-task")) {
        // Started from a main-thread job, which runs only inside the event
        // loop: the task's panic then always finds a loop to show its dialog
        // (a panic off the main thread while no loop runs shows none).
        app.runtime().post_to_main(
            [app, message = fault_message("injected fault in a runtime task")] {
                app.runtime().post([message] { panic(message); });
            });
    }
    if (const char* dialogs = std::getenv("CORVELLA_TEST_DIALOGS")) {
        ask_for_dialogs(app, parse_dialog_requests(dialogs));
    }
}

}  // namespace corvella_shell::fault_injection
