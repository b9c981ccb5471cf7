#include "shell/menu/app_menu.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "config/default_remote.hpp"
#include "framework/runtime/runtime.hpp"
#include "main_window/main_window.hpp"
#include "shell/page_script/app_version.hpp"
#include "shell/page_script/json_literal.hpp"
#include "ui_text/shared_labels.hpp"
#include "ui_text/ui_language.hpp"
#include "updater/update_triggers.hpp"

namespace corvella_shell {
namespace {

using framework::MenuEntry;
using framework::MenuItem;
using framework::Separator;
using framework::StandardItem;
using framework::Submenu;
using Kind = StandardItem::Kind;

constexpr ui_text::LocalizedText EDIT_TITLE{{"编辑", "編輯", "Edit"}};
constexpr ui_text::LocalizedText VIEW_TITLE{{"显示", "顯示", "View"}};
constexpr ui_text::LocalizedText WINDOW_TITLE{{"窗口", "視窗", "Window"}};

// The ellipsis is the single character U+2026.
constexpr ui_text::LocalizedText CHECK_UPDATE_TEXT{
    {"检查更新…", "檢查更新…", "Check for Updates…"}};
constexpr ui_text::LocalizedText RELOAD_TEXT{{"重新加载", "重新載入", "Reload"}};
constexpr ui_text::LocalizedText HOME_TEXT{{"回到首页", "返回首頁", "Go to Home"}};
constexpr ui_text::LocalizedText BACK_TEXT{{"后退", "返回", "Back"}};
constexpr ui_text::LocalizedText FORWARD_TEXT{{"前进", "前進", "Forward"}};

// The program's own items, reported to handle_menu_event by these ids.
constexpr std::string_view CHECK_UPDATE_ID = "check-update";
constexpr std::string_view RELOAD_ID = "reload";
constexpr std::string_view HOME_ID = "home";
constexpr std::string_view BACK_ID = "back";
constexpr std::string_view FORWARD_ID = "forward";

// The scripts of the navigation items whose script never changes; "home"
// builds its own on every activation.
struct FixedNavigation {
    std::string_view id;
    std::string_view script;
};
constexpr FixedNavigation FIXED_NAVIGATION[] = {
    {RELOAD_ID, "location.reload()"},
    {BACK_ID, "history.back()"},
    {FORWARD_ID, "history.forward()"},
};

MenuEntry own_item(std::string_view id, const ui_text::LocalizedText& text,
                   ui_text::UiLanguage language,
                   std::optional<std::string> accelerator = std::nullopt) {
    return {MenuItem{std::string(id), std::string(text[language]), std::move(accelerator)}};
}

MenuEntry standard(Kind kind) {
    return {StandardItem{kind, {}}};
}

MenuEntry separator() {
    return {Separator{}};
}

Submenu submenu(std::string_view title, std::initializer_list<MenuEntry> entries) {
    return Submenu{std::string(title), true, std::vector<MenuEntry>(entries)};
}

// About shows the product name in the menu's language and the version of the
// build configuration, and nothing else of the program's.
MenuEntry about_item(ui_text::UiLanguage language) {
    StandardItem about{Kind::About, {}};
    about.about.name = std::string(ui_text::PRODUCT_NAME[language]);
    about.about.version = app_version();
    return {std::move(about)};
}

Submenu application_submenu(ui_text::UiLanguage language) {
    return submenu(ui_text::PRODUCT_NAME[language],
                   {
                       about_item(language),
                       own_item(CHECK_UPDATE_ID, CHECK_UPDATE_TEXT, language),
                       separator(),
                       standard(Kind::Services),
                       separator(),
                       standard(Kind::Hide),
                       standard(Kind::HideOthers),
                       standard(Kind::ShowAll),
                       separator(),
                       standard(Kind::Quit),
                   });
}

Submenu edit_submenu(ui_text::UiLanguage language) {
    return submenu(EDIT_TITLE[language], {
                                             standard(Kind::Undo),
                                             standard(Kind::Redo),
                                             separator(),
                                             standard(Kind::Cut),
                                             standard(Kind::Copy),
                                             standard(Kind::Paste),
                                             standard(Kind::SelectAll),
                                         });
}

Submenu view_submenu(ui_text::UiLanguage language) {
    return submenu(VIEW_TITLE[language],
                   {
                       own_item(RELOAD_ID, RELOAD_TEXT, language, "CmdOrCtrl+R"),
                       own_item(HOME_ID, HOME_TEXT, language, "CmdOrCtrl+Shift+H"),
                       separator(),
                       own_item(BACK_ID, BACK_TEXT, language, "CmdOrCtrl+["),
                       own_item(FORWARD_ID, FORWARD_TEXT, language, "CmdOrCtrl+]"),
                       separator(),
                       standard(Kind::ToggleFullScreen),
                   });
}

Submenu window_submenu(ui_text::UiLanguage language) {
    return submenu(WINDOW_TITLE[language], {
                                               standard(Kind::Minimize),
                                               standard(Kind::Zoom),
                                               separator(),
                                               standard(Kind::CloseWindow),
                                           });
}

// A full navigation to the console's root, so the page's history gains an
// entry. The address is parsed afresh each time and written as the URL
// parser serialises it.
std::string home_script() {
    return "location.assign(" + json_string_literal(default_remote().href()) + ")";
}

// The script a navigation item runs in the main window; nothing for any
// other id.
std::optional<std::string> navigation_script(const std::string& id) {
    if (id == HOME_ID) {
        return home_script();
    }
    for (const FixedNavigation& item : FIXED_NAVIGATION) {
        if (id == item.id) {
            return std::string(item.script);
        }
    }
    return std::nullopt;
}

}  // namespace

Result<framework::Menu> build_menu(const framework::AppHandle& /*app*/) {
    // Asked afresh: the menu follows the system's language at start-up and
    // keeps it for the whole run.
    const ui_text::UiLanguage language = ui_text::ui_language();
    framework::Menu menu;
    menu.submenus = {application_submenu(language), edit_submenu(language), view_submenu(language),
                     window_submenu(language)};
    return menu;
}

void handle_menu_event(const framework::AppHandle& app, const std::string& id) {
    if (id == CHECK_UPDATE_ID) {
        // One manual check per activation, on the runtime; nothing waits for it.
        (void)app.runtime().spawn(updater::manual_update_task(app));
        return;
    }
    if (std::optional<std::string> script = navigation_script(id)) {
        main_window::eval_in_main_window(app, *script);
    }
}

}  // namespace corvella_shell
