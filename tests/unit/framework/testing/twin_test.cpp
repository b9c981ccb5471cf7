// The testing twin drives the flows the shell relies on: building the app
// and its main window, run events, page commands, dialogs awaited through a
// FIFO lock, page events and virtual time.

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "framework/api/app.hpp"
#include "framework/api/command.hpp"
#include "framework/api/dialog.hpp"
#include "framework/runtime/async_mutex.hpp"
#include "framework/runtime/one_shot.hpp"
#include "framework/testing/test_platform.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework {
namespace {

using namespace std::chrono_literals;
using twin::TestPlatform;

// Stored with manage(); the first test reads it back through handle().state<Counter>() and finds
// the zero it was registered with.
struct Counter {
    int value = 0;
};

// Context passed to AppBuilder::build; its admit predicate decides, for each call site, which page
// commands may go on to the handlers.
Context test_context() {
    Context context;
    context.identifier = "com.corvella.twin";
    // Local pages may call anything; remote pages only "ping".
    context.admit = [](const CallSite& site) {
        return site.origin.local || site.command == "ping";
    };
    return context;
}

// Setup handler that the app runs once the loop reports Ready, since the first test sees no window
// before start and one after it. It builds the hidden main window and wires the page-event
// handlers that PageEventsRunTheWindowHandlers drives.
Status build_main_window(AppHandle app) {
    // Both initialization scripts are kept in the order given, first() then second(), as the first
    // test checks.
    Result<WebviewWindow> window =
        WebviewWindowBuilder(app, "main", WindowContent::app_asset("index.html"))
            .title("Corvella")
            .inner_size(1280, 800)
            .min_inner_size(800, 600)
            .center()
            .visible(false)
            .initialization_script_for_main_frame("first()")
            .initialization_script_for_main_frame("second()")
            .zoom_hotkeys_enabled(true)
            .on_navigation([](const url::Url& target) {
                return std::string(target.href()).starts_with("https://corvella.test/");
            })
            .on_new_window([app](const url::Url& target, NewWindowFeatures features) {
                // Only about:blank pop-ups are created; any other target is denied, which reaches
                // the caller as a response with a null window.
                if (target.href() != "about:blank") {
                    return NewWindowResponse::deny();
                }
                WebviewWindowBuilder popup(app, "popup-1", WindowContent::external("about:blank"));
                // The pop-up is tied to the page that opened it and takes the size the page asked
                // for when one was given, such as 400 by 300.
                popup.related_webview(features.opener);
                if (features.size) {
                    popup.inner_size(features.size->width, features.size->height);
                }
                Result<WebviewWindow> built = popup.build();
                // A failed pop-up build turns into a denial, not an error for the page.
                return built ? NewWindowResponse::create(*built) : NewWindowResponse::deny();
            })
            .on_document_title_changed(
                [](WebviewWindow titled, std::string title) { (void)titled.set_title(title); })
            .on_download([](WebviewWindow, DownloadEvent& event) {
                // Only a DownloadRequested event is redirected; the handler returns true for every
                // event kind, and main->download reports that back.
                if (auto* requested = std::get_if<DownloadRequested>(&event)) {
                    requested->destination = "/downloads/renamed.bin";
                }
                return true;
            })
            .build();
    // A build failure becomes the setup's error, and the twin then panics with the setup failure
    // text, as the second test shows.
    if (!window) {
        return std::unexpected(window.error());
    }
    return {};
}

// Fixture holding one TestPlatform and recorders for panics, second launches, menu clicks and run
// events; each test builds an app with build() and then runs the loop with start().
class TwinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Panics are recorded rather than ending the process, so a test can check their text; a
        // panic with no payload is stored as an empty string.
        set_panic_hook(
            [this](const PanicInfo& info) { panics.push_back(info.payload.value_or("")); });
    }
    // The hook is cleared so that no later panic writes into this fixture's destroyed vector.
    void TearDown() override { set_panic_hook(nullptr); }

    // Facilities are registered in call order, and the twin lists them in that same order; the
    // window-state filter keeps only the window labelled main.
    Result<App> build(SetupHandler setup = build_main_window) {
        return AppBuilder()
            .single_instance([this](AppHandle, std::vector<std::string> argv, std::string cwd) {
                launches.push_back({argv, cwd});
            })
            .window_state({".window-state.json", STATE_ALL,
                           [](std::string_view label) { return label == "main"; }})
            .opener()
            .process()
            .updater()
            .manage(Counter{})
            .menu([](AppHandle) {
                return Result<Menu>(Menu{{Submenu{"File", true, {}}}});
            })
            .on_menu_event([this](AppHandle, std::string id) { menu_clicks.push_back(id); })
            .on_page_command([](const CommandRequest& request, Responder& responder) {
                if (request.command != "ping") {
                    return false;
                }
                responder.resolve({{"pong", request.args.value("n", 0)}});
                return true;
            })
            .setup(std::move(setup))
            .build(test_context());
    }

    // Runs the loop on the twin's app with a handler that records every run event; the setup
    // handler runs from here, on Ready.
    void start(App& app) {
        twin.app()->start([this](AppHandle, const RunEvent& event) { events.push_back(event); });
        (void)app;
    }

    TestPlatform twin;
    // Payload texts of the panics caught by the hook, in order.
    std::vector<std::string> panics;
    std::vector<std::pair<std::vector<std::string>, std::string>> launches;
    std::vector<std::string> menu_clicks;
    std::vector<RunEvent> events;
};

TEST_F(TwinTest, BuildsFacilitiesInOrderAndTheMainWindowOnReady) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value()) << app.error().display();
    auto built = twin.app();
    EXPECT_EQ(built->facilities(), (std::vector<std::string>{"single-instance", "window-state",
                                                             "opener", "process", "updater"}));
    ASSERT_TRUE(built->window_state().has_value());
    EXPECT_EQ(built->window_state()->flags, 63U);
    EXPECT_TRUE(built->window_state()->filter("main"));
    EXPECT_FALSE(built->window_state()->filter("popup-1"));
    EXPECT_EQ(built->menu()->submenus.at(0).title, "File");
    EXPECT_TRUE(built->built_windows().empty()) << "no window before the loop is ready";

    // Starting the loop sends Ready, which runs the setup and so builds the main window.
    start(*app);
    ASSERT_EQ(built->built_windows().size(), 1U);
    const WindowSpec main = built->built_windows().front();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "Corvella");
    EXPECT_EQ(main.inner_size, (LogicalSize{1280, 800}));
    EXPECT_EQ(main.min_inner_size, (LogicalSize{800, 600}));
    EXPECT_TRUE(main.center);
    EXPECT_FALSE(main.visible);
    EXPECT_EQ(main.initialization_scripts, (std::vector<std::string>{"first()", "second()"}));
    EXPECT_EQ(*built->window("main")->url_text(), "corvella://localhost/index.html");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, RunEvent::Kind::Ready);
    EXPECT_EQ(app->handle().state<Counter>().value, 0);
}

TEST_F(TwinTest, FailedSetupAndFailedBuildsReportTheirTexts) {
    // A failing setup makes start panic with the setup text wrapped in two prefixes; catch_panic
    // reports false for the panicking call, and no Ready event is recorded.
    Result<App> app = build([](AppHandle) -> Status { return fail("no console"); });
    ASSERT_TRUE(app.has_value());
    EXPECT_FALSE(catch_panic([&] { start(*app); }));
    EXPECT_EQ(panics, std::vector<std::string>{
                          "Failed to setup app: error encountered during setup hook: no console"});
    EXPECT_TRUE(events.empty()) << "Ready never comes";

    // After fail_builds_with, AppBuilder::build itself fails, and its error display is exactly the
    // given text.
    twin.fail_builds_with("Failed to initialize GTK: cannot open display");
    Result<App> failed = build();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(), "Failed to initialize GTK: cannot open display");
}

TEST_F(TwinTest, RunEventsMenuClicksAndSecondLaunchesReachTheirHandlers) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    auto built = twin.app();

    // reopen and click_menu play platform events whose handlers run at once, so the last recorded
    // event already shows them.
    built->reopen(/*has_visible_windows=*/false);
    ASSERT_EQ(events.back().kind, RunEvent::Kind::Reopen);
    EXPECT_FALSE(events.back().has_visible_windows);

    built->click_menu("reload");
    EXPECT_EQ(menu_clicks, std::vector<std::string>{"reload"});
    EXPECT_EQ(events.back().menu_id, "reload");

    // The second launch is queued on the runtime; nothing is recorded until settle runs it.
    built->second_launch({"corvella", "--flag"}, "/home/user");
    EXPECT_TRUE(launches.empty()) << "the callback runs on the runtime";
    twin.settle();
    ASSERT_EQ(launches.size(), 1U);
    EXPECT_EQ(launches[0].first, (std::vector<std::string>{"corvella", "--flag"}));
    EXPECT_EQ(launches[0].second, "/home/user");

    // exit(7) first raises ExitRequested carrying 7 and then Exit, so after settle the request is
    // the second-last event and the platform's exit code is 7.
    app->handle().exit(7);
    twin.settle();
    ASSERT_EQ(built->exit_code(), 7);
    const auto& requested = events[events.size() - 2];
    EXPECT_EQ(requested.kind, RunEvent::Kind::ExitRequested);
    EXPECT_EQ(requested.exit_code, 7);
    EXPECT_EQ(events.back().kind, RunEvent::Kind::Exit);
}

TEST_F(TwinTest, PageCommandsPassAdmissionThenTheHandlerOffTheMainThread) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    auto built = twin.app();
    auto window = built->window("main");

    // On the boot page (local): admitted, but no handler takes the command.
    auto unknown = built->invoke("main", "credentials_load", {});
    // Once the window is on the remote console, only ping is admitted.
    ASSERT_TRUE(window->request_navigation("https://corvella.test/console"));
    auto refused = built->invoke("main", "credentials_load", {});
    EXPECT_TRUE(refused->answered) << "refusals answer at once";
    EXPECT_FALSE(refused->resolved);
    EXPECT_EQ(refused->value, "Command credentials_load not allowed by ACL");

    // Ping is admitted, but its handler runs on the runtime, so the call stays unanswered until
    // settle.
    auto ping = built->invoke("main", "ping", {{"n", 3}});
    EXPECT_FALSE(ping->answered);
    twin.settle();
    EXPECT_TRUE(ping->resolved);
    EXPECT_EQ(ping->value, (nlohmann::json{{"pong", 3}}));
    EXPECT_FALSE(unknown->resolved);
    EXPECT_EQ(unknown->value, unhandled_command_text("credentials_load"));
}

TEST_F(TwinTest, ACallFromADocumentTheWindowNoLongerShowsIsRefusedBeforeAdmission) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    auto built = twin.app();
    // The window has moved on to the console while the boot page, which
    // would be admitted as local, still calls.
    ASSERT_TRUE(built->window("main")->request_navigation("https://corvella.test/console"));
    // The fourth argument is the address of the calling document. It no longer matches the
    // window's, so the call is refused at once without consulting admit, even though that document
    // was local.
    auto stale = built->invoke("main", "credentials_load", {}, "corvella://localhost/index.html");
    EXPECT_TRUE(stale->answered);
    EXPECT_FALSE(stale->resolved);
    EXPECT_EQ(stale->value, stale_page_refusal_text("credentials_load"));
    // Settling adds nothing for this call; the refusal text stays as it was.
    twin.settle();
    EXPECT_EQ(stale->value, stale_page_refusal_text("credentials_load")) << "answered once";
}

// A dialog shown the way the shell's show_dialog does it: one process-wide
// FIFO lock, the native dialog asked for, the outcome awaited.
constinit AsyncMutex dialog_lock;

// Coroutine that takes the lock, shows one message dialog offering OK and Later, and appends
// "<title>: <label>" to answers, or "dropped" when the channel closes without an outcome.
Task<void> ask(std::string title, std::optional<WebviewWindow> parent,
               std::vector<std::string>& answers) {
    // The guard lives until the coroutine ends, so the next ask cannot show its dialog until this
    // one's answer has been recorded.
    auto guard = co_await dialog_lock.lock();
    auto channel = make_one_shot<DialogOutcome>();  // no structured binding in a coroutine
    // The sender lives in a shared_ptr captured by the callback, so it stays alive however long
    // the dialog takes, after channel.first has been moved from.
    auto shared_sender = std::make_shared<OneShotSender<DialogOutcome>>(std::move(channel.first));
    show_message_dialog(MessageDialog{DialogLevel::Info, title, "message", {"OK", "Later"}},
                        std::move(parent),
                        [shared_sender](DialogOutcome outcome) { shared_sender->send(outcome); });
    // Yields nullopt if the sender is destroyed without sending.
    std::optional<DialogOutcome> outcome = co_await channel.second.wait();
    answers.push_back(title + ": " + (outcome ? outcome->label : "dropped"));
}

TEST_F(TwinTest, DialogsQueueBehindOneLockAndAreAnsweredByTheTest) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    auto main = app->handle().get_webview_window("main");
    std::vector<std::string> answers;
    // Both tasks start; the first takes the lock and shows its dialog over main, while the second
    // waits.
    twin.runtime().spawn(ask("first", main, answers));
    twin.runtime().spawn(ask("second", std::nullopt, answers));
    twin.settle();

    ASSERT_EQ(twin.dialogs().size(), 1U) << "the second waits for the lock";
    EXPECT_EQ(twin.dialogs()[0].parent_label, "main");
    // Answering the first dialog releases the lock; by the time answer_dialog returns, the second
    // dialog is already shown, with no settle in between.
    EXPECT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("Later")));
    ASSERT_EQ(twin.dialogs().size(), 2U);
    EXPECT_EQ(twin.dialogs()[1].parent_label, std::nullopt) << "no parent: free-standing";
    // Only index 1 is still open, so answering index 0 again returns false.
    EXPECT_EQ(twin.open_dialogs(), std::vector<std::size_t>{1});
    EXPECT_FALSE(twin.answer_dialog(0, DialogOutcome::ok())) << "answered already";
    EXPECT_TRUE(twin.answer_dialog(1, DialogOutcome::cancel()));
    // A cancel outcome carries an empty label, so the second line ends right after the colon.
    EXPECT_EQ(answers, (std::vector<std::string>{"first: Later", "second: "}));

    // A parent whose native window cannot be had gives a free-standing dialog.
    twin.app()->window("main")->drop_native_window();
    twin.runtime().spawn(ask("third", main, answers));
    twin.settle();
    EXPECT_EQ(twin.dialogs().back().parent_label, std::nullopt);

    // The one queued answer is used by the next synchronous dialog. The second call has no queued
    // answer and no buttons, and it comes back as cancel.
    twin.queue_sync_answer(DialogOutcome::custom("Quit"));
    EXPECT_EQ(show_message_dialog_sync({DialogLevel::Error, "t", "m", {"Quit"}}),
              DialogOutcome::custom("Quit"));
    EXPECT_EQ(show_message_dialog_sync({DialogLevel::Error, "t", "m", {}}),
              DialogOutcome::cancel());
    EXPECT_TRUE(twin.dialogs().back().synchronous);
}

TEST_F(TwinTest, PageEventsRunTheWindowHandlers) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    auto main = twin.app()->window("main");

    EXPECT_TRUE(main->request_navigation("https://corvella.test/login"));
    EXPECT_EQ(*main->url_text(), "https://corvella.test/login");
    EXPECT_FALSE(main->request_navigation("https://elsewhere.test/"));
    EXPECT_EQ(*main->url_text(), "https://corvella.test/login");
    // The handler could not judge it: refused without asking.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(main->request_navigation("http://[not a url"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[navigation] refused http://[not a url: not an address the program can read\n");
    EXPECT_EQ(*main->url_text(), "https://corvella.test/login");

    // A target other than about:blank is denied by the builder's on_new_window, which gives a null
    // window.
    EXPECT_EQ(main->request_new_window("https://elsewhere.test/").window, nullptr);
    NewWindowFeatures features;
    features.size = LogicalSize{400, 300};
    // With no target the handler still builds popup-1, so the target it received was about:blank;
    // the requested 400 by 300 reaches the spec of the built window.
    NewWindowResponse popup = main->request_new_window(std::nullopt, features);
    ASSERT_NE(popup.window, nullptr);
    EXPECT_EQ(popup.window->label(), "popup-1");
    EXPECT_EQ(twin.app()->built_windows().back().inner_size, (LogicalSize{400, 300}));

    // The title handler copies the page's title to the window.
    main->change_document_title("Orders");
    EXPECT_EQ(main->title(), "Orders");

    // The download handler rewrites the proposed destination in place, which shows through the
    // event passed by reference.
    DownloadEvent download = DownloadRequested{"https://corvella.test/f", "/proposed/f.bin"};
    EXPECT_TRUE(main->download(download));
    EXPECT_EQ(std::get<DownloadRequested>(download).destination, "/downloads/renamed.bin");

    // Closing every window asks the loop to exit.
    (void)popup.window->close();
    (void)main->close();
    // Closing the last of the two windows raises ExitRequested.
    EXPECT_EQ(events.back().kind, RunEvent::Kind::ExitRequested);
    EXPECT_FALSE(main->show().has_value()) << "a closed window refuses work";
}

// Waits one hour on the runtime's clock; then, if the main window still exists, it evaluates a
// script there and opens a URL through the opener facility.
Task<void> remind_later(AppHandle app) {
    co_await sleep_for(1h);
    if (auto main = app.get_webview_window("main")) {
        (void)main->eval("reminder()");
        (void)app.opener().open_url("https://corvella.test/download");
    }
}

TEST_F(TwinTest, TasksRunOnVirtualTime) {
    Result<App> app = build();
    ASSERT_TRUE(app.has_value());
    start(*app);
    twin.runtime().spawn(remind_later(app->handle()));
    // After 59 minutes the sleep is one minute short; the next minute brings the total to 60, and
    // the task runs within that advance.
    twin.advance(59min);
    EXPECT_TRUE(twin.app()->window("main")->evaluated_scripts().empty());
    twin.advance(1min);
    EXPECT_EQ(twin.app()->window("main")->evaluated_scripts(),
              std::vector<std::string>{"reminder()"});
    EXPECT_EQ(twin.app()->opener_calls(),
              (std::vector<twin::OpenerCall>{{"url", "https://corvella.test/download"}}));
}

}  // namespace
}  // namespace corvella_shell::framework
