// The application menu on the testing twin: the tree as start-up builds it in
// each UI language, and what the program's own items do to which window.
#include "shell/menu/app_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "assembled_app.hpp"
#include "config/service_settings.hpp"
#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "shell/page_script/app_version.hpp"

namespace corvella_shell {
namespace {

using framework::MenuEntry;
using framework::RunEvent;
using framework::twin::TestApp;
using framework::twin::TestPlatform;
using Kind = framework::StandardItem::Kind;

// One line per entry: "<submenu>|<entry>", where an own item reads
// "[id] text <accelerator>" (with "(disabled)" when it is), a standard item
// "standard <kind>" and a separator "---".
std::string describe(const MenuEntry& entry) {
    // The variant alternatives are tested in turn; whatever is left must be a Submenu, and
    // std::get throws bad_variant_access if it is not.
    if (const auto* own = std::get_if<framework::MenuItem>(&entry.value)) {
        return "[" + own->id + "] " + own->text +
               (own->accelerator ? " <" + *own->accelerator + ">" : "") +
               (own->enabled ? "" : " (disabled)");
    }
    if (const auto* standard = std::get_if<framework::StandardItem>(&entry.value)) {
        return "standard " + std::string(framework::standard_title(standard->kind));
    }
    if (std::holds_alternative<framework::Separator>(entry.value)) {
        return "---";
    }
    return "submenu " + std::get<framework::Submenu>(entry.value).title;
}

// Gives one line per submenu title, marked when disabled, followed by one "<title>|<entry>" line
// for each of its entries.
std::vector<std::string> describe(const framework::Menu& menu) {
    std::vector<std::string> lines;
    for (const framework::Submenu& submenu : menu.submenus) {
        lines.push_back(submenu.title + (submenu.enabled ? "" : " (disabled)"));
        for (const MenuEntry& entry : submenu.entries) {
            lines.push_back(submenu.title + "|" + describe(entry));
        }
    }
    return lines;
}

// The assembled application started in `language`.
std::shared_ptr<TestApp> start_app(TestPlatform& platform, const char* language) {
    EXPECT_EQ(setenv("LANGUAGE", language, 1), 0);
    return start_assembled_app(platform);
}

class AppMenu : public ::testing::Test {
  protected:
    std::shared_ptr<TestApp> start(const char* language = "en_US") {
        return start_app(twin, language);
    }

    // A second window, as a pop-up of the main window would be.
    std::shared_ptr<framework::twin::TestWindow> open_popup(const std::shared_ptr<TestApp>& app) {
        framework::WebviewWindowBuilder builder(app->handle(), "popup-1",
                                                framework::WindowContent::external("about:blank"));
        EXPECT_TRUE(builder.build().has_value());
        return app->window("popup-1");
    }

    TestPlatform twin;
};

TEST_F(AppMenu, TheTreeInEnglishHasFourSubmenusWithEveryRowInOrder) {
    // The version is recorded before start-up, so the About item carries 1.0.9.
    remember_app_version("1.0.9");
    auto app = start("en_US");
    ASSERT_TRUE(app->menu().has_value());
    const std::vector<std::string> expected = {
        "Corvella",
        "Corvella|standard About",
        "Corvella|[check-update] Check for Updates\u2026",
        "Corvella|---",
        "Corvella|standard Services",
        "Corvella|---",
        "Corvella|standard Hide",
        "Corvella|standard Hide Others",
        "Corvella|standard Show All",
        "Corvella|---",
        "Corvella|standard Quit",
        "Edit",
        "Edit|standard Undo",
        "Edit|standard Redo",
        "Edit|---",
        "Edit|standard Cut",
        "Edit|standard Copy",
        "Edit|standard Paste",
        "Edit|standard Select All",
        "View",
        "View|[reload] Reload <CmdOrCtrl+R>",
        "View|[home] Go to Home <CmdOrCtrl+Shift+H>",
        "View|---",
        "View|[back] Back <CmdOrCtrl+[>",
        "View|[forward] Forward <CmdOrCtrl+]>",
        "View|---",
        "View|standard Toggle Full Screen",
        "Window",
        "Window|standard Minimize",
        "Window|standard Zoom",
        "Window|---",
        "Window|standard Close Window",
    };
    EXPECT_EQ(describe(*app->menu()), expected);

    // About carries the product name and the version, and nothing else.
    const auto& about =
        std::get<framework::StandardItem>(app->menu()->submenus[0].entries[0].value);
    EXPECT_EQ(about.about.name, "Corvella");
    EXPECT_EQ(about.about.version, "1.0.9");
    // Only About carries metadata.
    for (const framework::Submenu& submenu : app->menu()->submenus) {
        for (std::size_t i = 0; i < submenu.entries.size(); ++i) {
            const auto* standard = std::get_if<framework::StandardItem>(&submenu.entries[i].value);
            if (standard != nullptr && standard->kind != Kind::About) {
                EXPECT_FALSE(standard->about.name || standard->about.version)
                    << describe(submenu.entries[i]);
            }
        }
    }
}

TEST(AppMenuLanguages, TitlesAndOwnItemsFollowTheLanguageOfStartUp) {
    const struct {
        const char* language;
        std::vector<std::string> titles;
        std::vector<std::string> own_items;
    } cases[] = {
        {"zh_CN",
         {"Corvella", "编辑", "显示", "窗口"},
         {"[check-update] 检查更新\u2026", "[reload] 重新加载 <CmdOrCtrl+R>",
          "[home] 回到首页 <CmdOrCtrl+Shift+H>", "[back] 后退 <CmdOrCtrl+[>",
          "[forward] 前进 <CmdOrCtrl+]>"}},
        {"zh_TW",
         {"Corvella", "編輯", "顯示", "視窗"},
         {"[check-update] 檢查更新\u2026", "[reload] 重新載入 <CmdOrCtrl+R>",
          "[home] 返回首頁 <CmdOrCtrl+Shift+H>", "[back] 返回 <CmdOrCtrl+[>",
          "[forward] 前進 <CmdOrCtrl+]>"}},
        {"en_GB",
         {"Corvella", "Edit", "View", "Window"},
         {"[check-update] Check for Updates\u2026", "[reload] Reload <CmdOrCtrl+R>",
          "[home] Go to Home <CmdOrCtrl+Shift+H>", "[back] Back <CmdOrCtrl+[>",
          "[forward] Forward <CmdOrCtrl+]>"}},
    };
    for (const auto& c : cases) {
        TestPlatform twin;  // a new application per language
        auto app = start_app(twin, c.language);
        // The system's language changes afterwards: the menu stays as built.
        ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
        ASSERT_TRUE(app->menu().has_value()) << c.language;
        // Collects the submenu titles and only the program's own items, skipping standard items
        // and separators.
        std::vector<std::string> titles;
        std::vector<std::string> own_items;
        for (const framework::Submenu& submenu : app->menu()->submenus) {
            titles.push_back(submenu.title);
            for (const MenuEntry& entry : submenu.entries) {
                if (std::holds_alternative<framework::MenuItem>(entry.value)) {
                    own_items.push_back(describe(entry));
                }
            }
        }
        EXPECT_EQ(titles, c.titles) << c.language;
        EXPECT_EQ(own_items, c.own_items) << c.language;
    }
}

TEST_F(AppMenu, NavigationItemsRunTheirScriptInTheMainWindowOnly) {
    auto app = start();
    auto main = app->window("main");
    auto popup = open_popup(app);
    const struct {
        const char* id;
        std::string script;
    } rows[] = {
        {"reload", "location.reload()"},
        // The console address as a JSON string literal: quoted, slashes kept.
        {"home", "location.assign(\"" + std::string(console_url) + "\")"},
        {"back", "history.back()"},
        {"forward", "history.forward()"},
    };
    // After each click, the last script evaluated in main must be that row's script.
    for (const auto& row : rows) {
        app->click_menu(row.id);
        ASSERT_FALSE(main->evaluated_scripts().empty()) << row.id;
        EXPECT_EQ(main->evaluated_scripts().back(), row.script) << row.id;
    }
    // Exactly four scripts, one per click, so no click evaluated a second script.
    EXPECT_EQ(main->evaluated_scripts().size(), std::size(rows));
    EXPECT_TRUE(popup->evaluated_scripts().empty()) << "a pop-up is never navigated from the menu";
    EXPECT_EQ(std::string(console_url).back(), '/') << "home is the console's root";

    // Every activation of "home" goes to the root again.
    app->click_menu("home");
    // Index 1 is the first home script, after reload at 0; a later click on home evaluates the
    // same text again.
    EXPECT_EQ(main->evaluated_scripts().back(), main->evaluated_scripts()[1]);
}

TEST_F(AppMenu, IdsMatchOnlyByteForByteAndOthersDoNothing) {
    auto app = start();
    auto main = app->window("main");
    // Near misses differ in case, surrounding whitespace, a trailing NUL byte (the five-byte
    // "back\0"), emptiness, or are names that are not own item ids; none of them evaluates a
    // script, shows a dialog or exits.
    const std::string near_misses[] = {
        "Reload", "RELOAD",    "reload ",       " reload",      "home\n",
        "Back",   "forward\t", "check-update ", "Check-Update", std::string("back\0", 5),
        "",       "quit",      "about",         "copy",         "popup-1",
    };
    for (const std::string& id : near_misses) {
        app->click_menu(id);
    }
    EXPECT_TRUE(main->evaluated_scripts().empty());
    EXPECT_TRUE(twin.dialogs().empty());
    EXPECT_FALSE(app->exit_code().has_value());
    // The framework still reports every activation as a run event.
    EXPECT_EQ(app->run_events().back().menu_id, "popup-1");
}

// Each activation of "check-update" starts one manual update check.
TEST_F(AppMenu, CheckUpdateStartsAManualCheckPerActivation) {
    auto app = start();
    // An offered version whose download is held keeps the check in progress while both clicks
    // arrive.
    app->updates().offer("1.1.0");
    app->updates().hold();
    app->click_menu("check-update");
    app->click_menu("check-update");
    twin.settle();
    // After two clicks and a settle, the updater reports one check and a single dialog is shown.
    EXPECT_EQ(app->updates().checks(), 1u);
    ASSERT_EQ(twin.dialogs().size(), 1u);
    EXPECT_EQ(twin.dialogs()[0].dialog.message,
              "A new version is downloading. You will be asked to restart when it is ready.");
    ASSERT_TRUE(twin.answer_dialog(0, framework::DialogOutcome::custom("OK")));
    // Releasing the download lets the install finish, and the closing dialog offers Restart Now
    // and Later.
    app->updates().release();
    twin.settle();
    EXPECT_EQ(app->updates().installed(), std::vector<std::string>{"1.1.0"});
    EXPECT_EQ(twin.dialogs().back().dialog.labels,
              (std::vector<std::string>{"Restart Now", "Later"}));
}

TEST_F(AppMenu, WithoutAMainWindowNavigationItemsDoNothingAndReportNothing) {
    auto app = start();
    auto popup = open_popup(app);
    // With main closed, the navigation items have no window to act on and never fall back to the
    // pop-up.
    ASSERT_TRUE(app->window("main")->close().has_value());
    for (const char* id : {"reload", "home", "back", "forward"}) {
        app->click_menu(id);
    }
    twin.settle();
    EXPECT_TRUE(popup->evaluated_scripts().empty());
    EXPECT_TRUE(twin.dialogs().empty());
    // The pop-up stays open, and no dialog reports the missing main window.
    EXPECT_FALSE(popup->closed());
}

}  // namespace
}  // namespace corvella_shell
