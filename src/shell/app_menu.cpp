#include "shell/app_menu.hpp"

#include "shell/texts.hpp"
#include "shell/ui_language.hpp"

namespace corvella_shell {

Result<framework::Menu> build_menu(const framework::AppHandle& /*app*/) {
    // For now one application submenu with the framework's Quit item.
    framework::Submenu application;
    application.title = PRODUCT_NAME[ui_language()];
    framework::StandardItem quit{};
    quit.kind = framework::StandardItem::Kind::Quit;
    application.entries.push_back({quit});
    framework::Menu menu;
    menu.submenus.push_back(std::move(application));
    return menu;
}

void handle_menu_event(const framework::AppHandle& /*app*/, const std::string& /*id*/) {}

}  // namespace corvella_shell
