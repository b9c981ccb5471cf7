// The shell's start-up pieces on the testing twin: the main window, the
// activation paths, the title rule and the start-up failure dialog.
#include <gtest/gtest.h>

#include <thread>

#include "assembled_app.hpp"
#include "bootstrap/boot_assets.hpp"
#include "config/app_context.hpp"
#include "config/default_remote.hpp"
#include "config/service_settings.hpp"
#include "downloads/pending.hpp"
#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "main_window/main_window.hpp"
#include "shell/startup/run.hpp"
#include "shell/startup/startup_error.hpp"
#include "shell/windows/setup_app.hpp"
#include "shell/windows/window_config.hpp"

namespace corvella_shell {
namespace {

using framework::DialogOutcome;
using framework::RunEvent;
using framework::twin::TestPlatform;

class ShellApp : public ::testing::Test {
  protected:
    // Every test pins the interface language to English so the texts checked below come out in
    // English; a test may set LANGUAGE again to pick another.
    void SetUp() override { ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0); }

    // The application as run() assembles it, built on the twin and started.
    std::shared_ptr<framework::twin::TestApp> start() { return start_assembled_app(twin); }

    TestPlatform twin;
};

TEST_F(ShellApp, RunRegistersTheFacilitiesInOrderAndSavesOnlyTheMainWindowsWholeGeometry) {
    auto app = start();
    // The order of registration is itself checked: single-instance first, updater last.
    EXPECT_EQ(app->facilities(), (std::vector<std::string>{"single-instance", "window-state",
                                                           "opener", "process", "updater"}));
    const std::optional<framework::WindowStateFacility> state = app->window_state();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->file_name, ".window-state.json");
    // Position, size, maximized, visible, decorations and full screen.
    EXPECT_EQ(state->flags, 63u);
    // The filter decides which windows have their geometry saved; the comparison is exact, so a
    // change of case or a pop-up label fails it.
    ASSERT_TRUE(state->filter);
    EXPECT_TRUE(state->filter("main"));
    for (const char* label : {"popup-1", "Main", ""}) {
        EXPECT_FALSE(state->filter(label)) << label;
    }
}

TEST_F(ShellApp, SetupBuildsTheMainWindowHiddenWithItsExtrasThenShowsIt) {
    auto app = start();
    // Setup builds exactly one window; pop-ups come only later, from new-window requests.
    ASSERT_EQ(app->built_windows().size(), 1u);
    const framework::WindowSpec spec = app->built_windows()[0];
    EXPECT_EQ(spec.label, "main");
    EXPECT_TRUE(spec.content.is_app_asset());
    EXPECT_EQ(spec.content.target(), "index.html");
    EXPECT_EQ(spec.title, "Corvella");
    EXPECT_EQ(spec.inner_size, (framework::LogicalSize{1440, 900}));
    EXPECT_EQ(spec.min_inner_size, (framework::LogicalSize{1180, 700}));
    EXPECT_TRUE(spec.center);
    // Built hidden and centred; it is shown only after the extras below are attached, so it does
    // not appear before they are in place.
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.position.has_value());
    EXPECT_TRUE(spec.zoom_hotkeys_enabled);
    // All four page handlers must be attached, since the navigation policy, pop-ups, titles and
    // downloads run through them.
    EXPECT_TRUE(spec.on_navigation && spec.on_new_window && spec.on_document_title_changed &&
                spec.on_download);
    // Setup also registers the pending-downloads state on the app handle.
    EXPECT_NE(app->handle().try_state<downloads::Pending>(), nullptr);
    ASSERT_EQ(spec.initialization_scripts.size(), 1u);
    const std::string& script = spec.initialization_scripts[0];
    // The start script arrives with its placeholder replaced: no __REMOTE__ remains, REMOTE holds
    // the console address and PLATFORM is set for this build.
    EXPECT_EQ(script.find("__REMOTE__"), std::string::npos);
    EXPECT_NE(script.find("var REMOTE = \"" + std::string(console_url) + "\";"), std::string::npos);
    EXPECT_NE(script.find("var PLATFORM = \"linux\";"), std::string::npos);

    // Given its panels once built, and shown only then, with everything above
    // already in place.
    EXPECT_EQ(app->window("main")->operations(), (std::vector<std::string>{"ui-delegate", "show"}));
}

TEST_F(ShellApp, ConfigureWindowAddsItsScriptAfterTheCallersAndKeepsTheRest) {
    auto app = start();
    framework::WebviewWindowBuilder builder(app->handle(), "popup-1",
                                            framework::WindowContent::external("about:blank"));
    // The caller's settings and script are set first so the test can see that configure_window
    // keeps them and appends its own script after.
    builder.title("Pop-up").position(10, 20).initialization_script_for_main_frame("first()");
    builder = configure_window(std::move(builder), app->handle(), default_remote());
    const framework::WindowSpec& spec = builder.spec();
    ASSERT_EQ(spec.initialization_scripts.size(), 2u);
    EXPECT_EQ(spec.initialization_scripts[0], "first()");
    // The same launch id in every window of the process.
    EXPECT_EQ(spec.initialization_scripts[1], app->built_windows()[0].initialization_scripts[0]);
    EXPECT_EQ(spec.title, "Pop-up");
    EXPECT_EQ(spec.position, (framework::LogicalPosition{10, 20}));
    // configure_window sets no size, so the caller's choice, here none, stands.
    EXPECT_FALSE(spec.inner_size.has_value());
    EXPECT_TRUE(spec.zoom_hotkeys_enabled);
}

TEST_F(ShellApp, ShowMainWindowPostsUnminimizeShowAndFocusToTheMainThreadAndReturns) {
    auto app = start();
    auto window = app->window("main");
    // Minimised first so that unminimize has a visible effect.
    window->set_minimized(true);
    // From a runtime thread, as the single-instance listener calls it: it
    // returns while the main thread is busy elsewhere and has done nothing.
    std::thread listener([&app] { main_window::show_main_window(app->handle()); });
    listener.join();
    // Right after the thread returns only setup's operations are recorded: the requests wait in
    // the main-thread queue.
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"ui-delegate", "show"}));

    // Settling runs the queued work in the order unminimize, show, focus.
    twin.settle();
    EXPECT_EQ(window->operations(),
              (std::vector<std::string>{"ui-delegate", "show", "unminimize", "show", "focus"}));
    EXPECT_FALSE(window->minimized());

    ASSERT_TRUE(main_window::find_main_window(app->handle()).has_value());
    EXPECT_EQ(main_window::find_main_window(app->handle())->label(), "main");

    // Without a main window nothing happens.
    ASSERT_TRUE(window->close().has_value());
    main_window::show_main_window(app->handle());
    twin.settle();
    EXPECT_FALSE(main_window::find_main_window(app->handle()).has_value());
}

TEST_F(ShellApp, SecondLaunchBringsTheMainWindowForward) {
    auto app = start();
    app->window("main")->set_minimized(true);
    // The arguments and working directory of the second launch play no part in the effect checked
    // here; the existing window is restored and focused exactly once.
    app->second_launch({"corvella", "--ignored"}, "/tmp");
    twin.settle();
    EXPECT_FALSE(app->window("main")->minimized());
    EXPECT_EQ(app->window("main")->focus_count(), 1);
}

TEST_F(ShellApp, OnlyAReopenWithoutVisibleWindowsBringsTheMainWindowForward) {
    auto app = start();
    auto window = app->window("main");
    const std::size_t after_setup = window->operations().size();
    // reopen(true) reports visible windows, so it does nothing; neither do the other run events
    // sent next, and none of them sets an exit code.
    app->reopen(true);
    for (RunEvent::Kind kind : {RunEvent::Kind::Ready, RunEvent::Kind::ExitRequested,
                                RunEvent::Kind::WindowDestroyed, RunEvent::Kind::MenuEvent}) {
        RunEvent event;
        event.kind = kind;
        app->send_run_event(event);
    }
    // The unchanged operation count shows that the events above did not touch the main window.
    EXPECT_EQ(window->operations().size(), after_setup);
    EXPECT_FALSE(app->exit_code().has_value());

    // With no visible windows the reopen focuses the main window once, after settling.
    app->reopen(false);
    twin.settle();
    EXPECT_EQ(window->focus_count(), 1);
}

// The assembled application takes the saved login's commands, behind the
// built-in permission table: the console's login page in the main window
// saves and loads; the boot page passes the table but not the command; a
// pop-up does not pass the table.
TEST_F(ShellApp, RunRegistersTheSavedLoginCommandsBehindTheBuiltInPermissions) {
    // Unlike start(), this test builds with the real application context from the embedded boot
    // assets, which carries the permission table the commands are checked against.
    config::AppContext record;
    config::build_app_context(
        record, std::make_unique<bootstrap::BootAssets>(bootstrap::embedded_boot_assets()));
    ASSERT_TRUE(assemble_application().build(config::framework_context(record)));
    auto app = twin.app();
    app->start([](framework::AppHandle handle, const RunEvent& event) {
        handle_run_event(handle, event);
    });
    twin.settle();

    // Invoked before any navigation, so the window is still on its first page; the command's
    // refusal text is checked below.
    auto on_boot_page = app->invoke("main", "credentials_load", {});
    // Navigating to the console's login page is what lets the save and load commands succeed in
    // the main window.
    ASSERT_TRUE(app->window("main")->request_navigation("https://corvella.example.com/login"));
    auto saved =
        app->invoke("main", "credentials_save", {{"phone", "13800138000"}, {"password", "secret"}});
    // Settling after each invoke lets the asynchronous command finish before its result is read.
    twin.settle();
    auto loaded = app->invoke("main", "credentials_load", {});
    twin.settle();
    EXPECT_EQ(on_boot_page->value, "only available on the login page");
    EXPECT_TRUE(saved->resolved);
    EXPECT_TRUE(loaded->resolved);
    // The load returns exactly what was saved, as the text of a JSON object.
    EXPECT_EQ(loaded->text, R"({"phone":"13800138000","password":"secret"})");

    // A pop-up on the same login page is not the main window.
    ASSERT_TRUE(framework::WebviewWindowBuilder(
                    app->handle(), "popup-1",
                    framework::WindowContent::external("https://corvella.example.com/login"))
                    .build());
    // Same page, different window: the pop-up is stopped at the permission table, before the
    // command runs.
    auto from_popup =
        app->invoke("popup-1", "credentials_save", {{"phone", "13900139000"}, {"password", "x"}});
    twin.settle();
    EXPECT_EQ(from_popup->value, "Command credentials_save not allowed by ACL");
    // The secret store still holds the main window's values, so the refused call wrote nothing.
    EXPECT_EQ(twin.secrets().item({"org.example.corvella-shell", "corvella-login"}),
              R"({"phone":"13800138000","password":"secret"})");
}

TEST(MainWindowFilter, TracksOnlyTheWindowLabelledMain) {
    // The comparison is exact: case, surrounding spaces and prefixes all fail.
    EXPECT_TRUE(main_window_filter("main"));
    for (const char* label : {"Main", "main ", " main", "MAIN", "popup-1", "", "mai"}) {
        EXPECT_FALSE(main_window_filter(label)) << label;
    }
}

TEST_F(ShellApp, TitleFollowsEveryNonBlankPageTitleUntrimmed) {
    auto app = start();
    auto window = app->window("main");
    const struct {
        const char* page_title;
        const char* window_title;
    } steps[] = {
        {"", "Corvella"},
        {"   ", "Corvella"},
        {"\t\n", "Corvella"},
        {"\u3000\u00a0\u2029", "Corvella"},
        {"  Orders  ", "  Orders  "},
        {" ", "  Orders  "},
        {"\u200b", "\u200b"},
    };
    // The window title is the page title verbatim whenever it has a non-white-space character; a
    // blank one, Unicode spaces included, keeps the previous title, which at first is the product
    // name. A zero-width space is not white space, so it is taken as a title.
    for (const auto& step : steps) {
        window->change_document_title(step.page_title);
        EXPECT_EQ(window->title(), step.window_title) << step.page_title;
    }
}

TEST_F(ShellApp, StartupErrorShowsTheErrorDialogAndOpensTheLinkOnlyFromTheFirstButton) {
    const struct {
        DialogOutcome answer;
        bool opens;
    } cases[] = {
        {DialogOutcome::custom("Open Download Page"), true},
        {DialogOutcome::ok(), true},
        {DialogOutcome::custom("Close"), false},
        {DialogOutcome::cancel(), false},
    };
    // Only the first button's label or a plain OK opens the link; Close or cancel open nothing.
    for (const auto& c : cases) {
        std::vector<std::string> opened;
        twin.queue_sync_answer(c.answer);
        // The message is trimmed before it goes into the dialog text, as the check of the message
        // below shows.
        show_startup_error("  disk full\n",
                           [&](const std::string& link) { opened.push_back(link); });
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{std::string(DOWNLOAD_PAGE_URL)}
                                  : std::vector<std::string>{});
    }
    const framework::twin::DialogRequest shown = twin.dialogs().back();
    EXPECT_TRUE(shown.synchronous);
    EXPECT_FALSE(shown.parent_label.has_value());
    EXPECT_EQ(shown.dialog.level, framework::DialogLevel::Error);
    EXPECT_EQ(shown.dialog.title, "Corvella");
    EXPECT_EQ(shown.dialog.message,
              "Corvella could not start.\n\ndisk full\n\nPlease send us a screenshot, or "
              "download it again from the download page.");
    EXPECT_EQ(shown.dialog.labels, (std::vector<std::string>{"Open Download Page", "Close"}));

    std::vector<std::string> opened;
    // A message mentioning CoreWebView2 selects the WebView2 variant, whose first button opens the
    // runtime's download page instead.
    twin.queue_sync_answer(DialogOutcome::custom("Download WebView2"));
    show_startup_error("CoreWebView2 failed",
                       [&](const std::string& link) { opened.push_back(link); });
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://developer.microsoft.com/microsoft-edge/webview2/"});
}

TEST_F(ShellApp, StartupErrorUsesTheLanguageOfItsOwnMoment) {
    // The language is read at each call, not once: two calls under different LANGUAGE values yield
    // Simplified and then Traditional Chinese labels.
    ASSERT_EQ(setenv("LANGUAGE", "zh_CN", 1), 0);
    show_startup_error("x", [](const std::string&) {});
    ASSERT_EQ(setenv("LANGUAGE", "zh_TW", 1), 0);
    show_startup_error("x", [](const std::string&) {});
    ASSERT_EQ(twin.dialogs().size(), 2u);
    EXPECT_EQ(twin.dialogs()[0].dialog.labels, (std::vector<std::string>{"打开下载页", "关闭"}));
    EXPECT_EQ(twin.dialogs()[1].dialog.labels, (std::vector<std::string>{"開啟下載頁", "關閉"}));
}

TEST_F(ShellApp, StartupErrorFromAnotherThreadWaitsForTheMainThreadOrShowsNothing) {
    // No loop yet: the call returns at once without a dialog.
    std::thread([] { show_startup_error("early", [](const std::string&) {}); }).join();
    // Without a running loop there is no main thread to show it on, so nothing is shown.
    EXPECT_TRUE(twin.dialogs().empty());

    // With the loop running the dialog is handed to the main thread, and the
    // caller waits until it has been shown and answered there.
    twin.set_loop_running(true);
    // The test thread acts as the main thread: it keeps settling the twin until the caller reports
    // it has returned, which happens only after the dialog has been handled there.
    std::atomic<bool> returned = false;
    std::thread caller([&] {
        show_startup_error("late", [](const std::string&) {});
        returned = true;
    });
    while (!returned) {
        twin.settle();
        std::this_thread::yield();
    }
    caller.join();
    ASSERT_EQ(twin.dialogs().size(), 1u);
    EXPECT_NE(twin.dialogs()[0].dialog.message.find("late"), std::string::npos);
}

}  // namespace
}  // namespace corvella_shell
