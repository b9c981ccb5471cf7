#pragma once
// The application menu: built once while the application is built, and the
// handler of its program-owned items.

#include <string>

#include "base/error.hpp"
#include "framework/api/handle.hpp"
#include "framework/api/menu.hpp"

namespace corvella_shell {

// The menu builder registered at start-up.
Result<framework::Menu> build_menu(const framework::AppHandle& app);

// Called on every click of one of the program's own items.
void handle_menu_event(const framework::AppHandle& app, const std::string& id);

}  // namespace corvella_shell
