/*
 * Turns a test's request string into message dialogs shown through show_dialog, in a fixed order.
 * parse_dialog_requests splits entries on ';' and fields on '|'. ask_for_dialogs then spawns one
 * coroutine, which spawns one ask task per request and waits until that task has joined the dialog
 * lock's queue before spawning the next. Each ask prints the index of the chosen answer once its
 * dialog closes.
 */
#include "shell/faults/dialog_requests.hpp"

#include <chrono>
#include <iostream>

#include "dialogs/show_dialog.hpp"
#include "framework/runtime/runtime.hpp"
#include "main_window/main_window.hpp"

namespace corvella_shell::fault_injection {
namespace {

using namespace std::chrono_literals;

// Always returns at least one part: empty text gives one empty string, and "a,,b" gives "a", "",
// "b".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

framework::Task<void> ask(framework::AppHandle app, DialogRequest request) {
    std::optional<framework::WebviewWindow> parent;
    if (request.main_window_parent) {
        // Left empty unless the request names the main window, so the dialog then has no parent.
        parent = main_window::find_main_window(app);
    }
    const std::size_t answer =
        co_await dialogs::show_dialog(std::move(parent), dialogs::DialogLevel::Info, request.title,
                                      "Message of " + request.title, request.labels);
    std::cout << "DIALOG " << request.title << '=' << answer << std::endl;
}

// Calls holding or waiting for the dialog lock.
std::size_t queued_calls() {
    return dialogs::DIALOG_LOCK.waiting() + (dialogs::DIALOG_LOCK.is_locked() ? 1 : 0);
}

framework::Task<void> ask_in_order(framework::AppHandle app, std::vector<DialogRequest> requests) {
    for (std::size_t index = 0; index < requests.size(); ++index) {
        app.runtime().spawn(ask(app, requests[index]));
        // Tasks on different workers may reach the lock in any order; the
        // test expects the order it wrote, so each call queues first.
        for (int tries = 0; tries < 5000 && queued_calls() <= index; ++tries) {
            co_await framework::sleep_for(1ms);
        }
    }
}

}  // namespace

std::vector<DialogRequest> parse_dialog_requests(std::string_view text) {
    std::vector<DialogRequest> requests;
    for (const std::string& entry : split(text, ';')) {
        const std::vector<std::string> fields = split(entry, '|');
        // Entries with fewer or more than three fields are skipped silently, so empty text yields
        // no requests.
        if (fields.size() != 3) {
            continue;
        }
        // Any first field other than "main" means no parent; an empty label field leaves labels
        // empty rather than holding one empty label.
        DialogRequest request{fields[0] == "main", fields[1], {}};
        if (!fields[2].empty()) {
            request.labels = split(fields[2], ',');
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

void ask_for_dialogs(const framework::AppHandle& app, std::vector<DialogRequest> requests) {
    app.runtime().spawn(ask_in_order(app, std::move(requests)));
}

}  // namespace corvella_shell::fault_injection
