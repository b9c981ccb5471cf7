#pragma once
// Test-only: menu activations that a test sends to the end-to-end fault
// build through a named pipe, one menu id per line, for menu items whose
// handling exists before the menu that shows them.

#include <filesystem>

#include "framework/api/handle.hpp"

namespace corvella_shell::fault_injection {

// Reads `fifo` on a thread of its own for the rest of the run; each
// "check-update" line starts one manual update check, as the menu item does.
void follow_menu_requests(const framework::AppHandle& app, const std::filesystem::path& fifo);

}  // namespace corvella_shell::fault_injection
