#pragma once
// Test-only: message dialogs that the end-to-end fault build asks for on
// behalf of a test, through the program's own show_dialog.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/handle.hpp"

namespace corvella_shell::fault_injection {

struct DialogRequest {
    bool main_window_parent = false;
    std::string title;
    std::vector<std::string> labels;
};

// Parses "parent|title|label,label;..." where parent is "main" or "none"
// and the labels (zero to three) are separated by commas.
std::vector<DialogRequest> parse_dialog_requests(std::string_view text);

// Asks for every dialog at once, in the given order (each call joins the
// dialog queue before the next one is made), and prints
// "DIALOG <title>=<answer>" on standard output as each one is answered.
void ask_for_dialogs(const framework::AppHandle& app, std::vector<DialogRequest> requests);

}  // namespace corvella_shell::fault_injection
