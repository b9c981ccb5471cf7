/*
 * An in-process app for tests that records what the framework asks of it and lets a test trigger
 * events. initialise registers the facilities in the spec and builds the menu. start runs the
 * setup hook and sends Ready. invoke checks a page call, admits it and posts it to the runtime.
 * exit, window_closed, reopen and click_menu all go through send_run_event, which records each
 * event and calls the run handler outside the lock. One mutex guards the windows, events, exit
 * code, folders and counters, while the facility fields are set in initialise and read without it.
 */
#include "framework/testing/test_app.hpp"

#include <thread>

#include "base/panic.hpp"
#include "framework/api/command.hpp"
#include "framework/api/facilities.hpp"
#include "framework/facilities/process.hpp"
#include "framework/protocol/page_call_request.hpp"
#include "framework/testing/test_platform.hpp"

namespace corvella_shell::framework::twin {

// Records every opener call, and can be set to fail them all with a given message.
class TestApp::RecordingOpener final : public Opener {
  public:
    Status open_url(std::string_view address) override { return note("url", std::string(address)); }
    Status open_path(const std::filesystem::path& path) override { return note("path", path); }
    Status reveal_item_in_dir(const std::filesystem::path& path) override {
        return note("reveal", path);
    }

    std::vector<OpenerCall> calls() const {
        std::scoped_lock lock(mutex_);
        return calls_;
    }

    void fail_with(std::optional<std::string> text) {
        std::scoped_lock lock(mutex_);
        failure_ = std::move(text);
    }

  private:
    // The call is recorded even when it then fails, so a test also sees attempts that were
    // refused.
    Status note(std::string kind, std::string target) {
        std::scoped_lock lock(mutex_);
        calls_.push_back({std::move(kind), std::move(target)});
        if (failure_) {
            return fail(*failure_);
        }
        return {};
    }

    // mutable so that the const calls() can lock it.
    mutable std::mutex mutex_;
    std::vector<OpenerCall> calls_;
    std::optional<std::string> failure_;
};

namespace {

// The answers of one page call, kept for the test to read.
class RecordingSink final : public ResponseSink {
  public:
    explicit RecordingSink(std::shared_ptr<CommandCall> call) : call_(std::move(call)) {}
    void deliver(bool resolved, std::string json_text) override {
        call_->answered = true;
        call_->resolved = resolved;
        // The text is parsed before it is moved into the call, because a moved-from string is left
        // without its content.
        call_->value = nlohmann::json::parse(json_text);
        call_->text = std::move(json_text);
    }

  private:
    std::shared_ptr<CommandCall> call_;
};

}  // namespace

TestApp::TestApp(TestPlatform& platform, AppSpec spec, Context context)
    : platform_(platform), spec_(std::move(spec)), context_(std::move(context)) {}

TestApp::~TestApp() = default;

Status TestApp::initialise() {
    if (context_.assets) {
        context_.assets->setup();
    }
    // Each facility is recorded by name in spec order. A facility listed twice is recorded twice,
    // and the later settings win.
    for (Facility& facility : spec_.facilities) {
        std::visit(
            [this](auto& settings) {
                using Kind = std::decay_t<decltype(settings)>;
                if constexpr (std::is_same_v<Kind, SingleInstanceFacility>) {
                    facilities_.push_back("single-instance");
                    on_second_instance_ = settings.on_second_instance;
                } else if constexpr (std::is_same_v<Kind, WindowStateFacility>) {
                    facilities_.push_back("window-state");
                    window_state_ = settings;
                } else if constexpr (std::is_same_v<Kind, OpenerFacility>) {
                    facilities_.push_back("opener");
                    opener_ = std::make_unique<RecordingOpener>();
                } else if constexpr (std::is_same_v<Kind, ProcessFacility>) {
                    facilities_.push_back("process");
                } else {
                    facilities_.push_back("updater");
                    updater_registered_ = true;
                }
            },
            facility);
    }
    if (spec_.menu) {
        // A menu builder that fails stops initialise before menu_ is set, but the facilities stay
        // registered.
        Result<Menu> built = spec_.menu(handle());
        if (!built) {
            return std::unexpected(built.error());
        }
        menu_ = std::move(*built);
    }
    return {};
}

std::optional<WebviewWindow> TestApp::get_webview_window(std::string_view label) {
    std::scoped_lock lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    return WebviewWindow(found->second);
}

std::vector<WebviewWindow> TestApp::webview_windows() {
    std::scoped_lock lock(mutex_);
    std::vector<WebviewWindow> windows;
    for (const auto& [label, window] : windows_) {
        windows.emplace_back(window);
    }
    return windows;
}

Result<WebviewWindow> TestApp::build_window(const WindowSpec& spec) {
    // The thread check comes before the lock, and the forced failure comes before the duplicate
    // check, so a failure set by a test hides a duplicate label.
    if (!platform_.is_main_thread()) {
        return fail("webview windows are built on the main thread");
    }
    std::scoped_lock lock(mutex_);
    if (window_build_failure_) {
        return fail(*window_build_failure_);
    }
    if (windows_.contains(spec.label)) {
        return fail("a webview with label `" + spec.label + "` already exists");
    }
    built_.push_back(spec);
    // The window keeps only a weak pointer back, so windows do not keep the app alive.
    auto window = std::make_shared<TestWindow>(weak_from_this(), spec);
    windows_.emplace(spec.label, window);
    return WebviewWindow(window);
}

Runtime& TestApp::runtime() {
    return platform_.runtime();
}

Opener* TestApp::opener() {
    return opener_.get();
}

Result<std::unique_ptr<UpdateChecker>> TestApp::update_checker() {
    if (!updater_registered_) {
        // Panics rather than returning an error when the spec lists no updater facility.
        panic("the updater facility is not registered");
    }
    return updates_.make_checker();
}

Result<std::filesystem::path> TestApp::user_folder(UserFolder folder) {
    std::scoped_lock lock(mutex_);
    auto found = user_folders_.find(folder);
    if (found == user_folders_.end()) {
        return fail("no such folder on this desktop");
    }
    return found->second;
}

void TestApp::set_user_folder(UserFolder folder, std::optional<std::filesystem::path> path) {
    std::scoped_lock lock(mutex_);
    if (path) {
        user_folders_[folder] = std::move(*path);
    } else {
        user_folders_.erase(folder);
    }
}

void TestApp::exit(int code) {
    // The exit is posted to the main thread. shared_from_this keeps the app alive until the task
    // runs, which requires the app to be owned by a shared_ptr.
    platform_.post_to_main([self = shared_from_this(), code] {
        {
            std::scoped_lock lock(self->mutex_);
            // Only the first exit counts: a later exit, even with another code, sends no further
            // events.
            if (self->exit_code_) {
                return;
            }
            self->exit_code_ = code;
        }
        RunEvent requested{RunEvent::Kind::ExitRequested};
        requested.exit_code = code;
        self->send_run_event(requested);
        self->send_run_event(RunEvent{RunEvent::Kind::Exit});
        // Runs after the lock is released, because send_run_event takes the same lock.
        self->platform_.set_loop_running(false);
    });
}

void TestApp::restart() {
    std::scoped_lock lock(mutex_);
    // Only counts the restarts; nothing is relaunched.
    ++restarts_;
}

void TestApp::run(RunHandler handler) {
    start(std::move(handler));
    // When settle() returns 0 the loop sleeps 1 ms before trying again, rather than spinning.
    while (!exit_code()) {
        if (platform_.settle() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    facilities::exit_process(*exit_code());
}

void TestApp::start(RunHandler handler) {
    {
        std::scoped_lock lock(mutex_);
        // The handler is stored before setup runs, so events sent during setup already reach it.
        run_handler_ = std::move(handler);
    }
    // Marked running before setup; exit clears it again.
    platform_.set_loop_running(true);
    if (spec_.setup) {
        Status ready = spec_.setup(handle());
        {
            std::scoped_lock lock(mutex_);
            // Recorded whether setup succeeded or not, before a failure panics.
            setup_ran_ = true;
        }
        if (!ready) {
            panic("Failed to setup app: error encountered during setup hook: " +
                  ready.error().display());
        }
    }
    send_run_event(RunEvent{RunEvent::Kind::Ready});
}

void TestApp::send_run_event(const RunEvent& event) {
    // The handler is copied under the lock and called outside it, so a handler can call back into
    // the app, for example exit or run_events, without deadlocking on mutex_.
    RunHandler handler;
    {
        std::scoped_lock lock(mutex_);
        run_events_.push_back(event);
        handler = run_handler_;
    }
    if (handler) {
        handler(handle(), event);
    }
}

void TestApp::reopen(bool has_visible_windows) {
    RunEvent event{RunEvent::Kind::Reopen};
    event.has_visible_windows = has_visible_windows;
    send_run_event(event);
}

void TestApp::click_menu(const std::string& id) {
    // The spec's menu callback runs first; then the MenuEvent goes to the run handler.
    if (spec_.on_menu_event) {
        spec_.on_menu_event(handle(), id);
    }
    RunEvent event{RunEvent::Kind::MenuEvent};
    event.menu_id = id;
    send_run_event(event);
}

void TestApp::second_launch(std::vector<std::string> argv, std::string cwd) {
    // Without a single-instance callback, a second launch does nothing.
    if (!on_second_instance_) {
        return;
    }
    // The callback runs later on the runtime, with its own copies of the app handle, the arguments
    // and the folder.
    runtime().post(
        [callback = on_second_instance_, app = handle(), argv = std::move(argv),
         cwd = std::move(cwd)]() mutable { callback(app, std::move(argv), std::move(cwd)); });
}

std::shared_ptr<const CommandCall> TestApp::invoke(const std::string& window_label,
                                                   std::string command, nlohmann::json args,
                                                   std::optional<std::string> document_address) {
    auto call = std::make_shared<CommandCall>();
    std::optional<WebviewWindow> webview = get_webview_window(window_label);
    // An unknown window, or a url that cannot be read, gives an empty shown address.
    Result<std::string> current = webview ? webview->core().url_text() : fail("no such window");
    const std::string shown = current ? *current : std::string();
    // A given document address overrides the shown one; page_call_request receives both.
    const std::string address = document_address.value_or(shown);
    Responder responder(command, std::make_shared<RecordingSink>(call));
    Result<CommandRequest> checked = page_call_request(
        BridgeCall{.address = address, .command = std::move(command), .args = std::move(args)},
        shown, window_label, std::move(webview));
    // A request that page_call_request refuses is rejected with its message and never reaches the
    // handler.
    if (!checked) {
        responder.reject(checked.error().display());
        return call;
    }
    CommandRequest request = std::move(*checked);
    const CallSite site{request.command, request.window_label, request.webview_label,
                        request.origin};
    // With no admit function every call is refused.
    if (!context_.admit || !context_.admit(site)) {
        responder.reject(acl_refusal_text(request.command));
        return call;
    }
    // Posted to the runtime, so the returned call is answered only once the runtime runs the task.
    runtime().post([handler = spec_.on_page_command, request = std::move(request),
                    responder = std::move(responder)]() mutable {
        const bool taken = handler && handler(request, responder);
        // A handler that neither takes nor answers the call gets the standard rejection; a handler
        // that declined but did answer is left alone.
        if (!taken && !responder.answered()) {
            responder.reject(unhandled_command_text(request.command));
        }
    });
    return call;
}

std::shared_ptr<TestWindow> TestApp::window(std::string_view label) {
    std::scoped_lock lock(mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

void TestApp::fail_window_builds_with(std::optional<std::string> text) {
    std::scoped_lock lock(mutex_);
    window_build_failure_ = std::move(text);
}

std::vector<WindowSpec> TestApp::built_windows() const {
    std::scoped_lock lock(mutex_);
    return built_;
}

std::vector<std::string> TestApp::facilities() const {
    return facilities_;
}

std::optional<WindowStateFacility> TestApp::window_state() const {
    return window_state_;
}

std::vector<OpenerCall> TestApp::opener_calls() const {
    return opener_ ? opener_->calls() : std::vector<OpenerCall>{};
}

void TestApp::fail_opens_with(std::optional<std::string> text) {
    if (opener_) {
        opener_->fail_with(std::move(text));
    }
}

std::vector<RunEvent> TestApp::run_events() const {
    std::scoped_lock lock(mutex_);
    return run_events_;
}

std::optional<int> TestApp::exit_code() const {
    std::scoped_lock lock(mutex_);
    return exit_code_;
}

int TestApp::restarts() const {
    std::scoped_lock lock(mutex_);
    return restarts_;
}

bool TestApp::setup_ran() const {
    std::scoped_lock lock(mutex_);
    return setup_ran_;
}

void TestApp::tear_down() {
    // State is swapped into locals under the lock and destroyed when this function returns, after
    // the lock has been released.
    std::map<std::string, std::shared_ptr<TestWindow>, std::less<>> windows;
    std::vector<WindowSpec> built;
    RunHandler handler;
    {
        std::scoped_lock lock(mutex_);
        windows.swap(windows_);
        built.swap(built_);
        handler = std::move(run_handler_);
    }
    AppSpec spec = std::move(spec_);
    auto second_instance = std::move(on_second_instance_);
}

void TestApp::window_closed(const std::string& label) {
    bool none_left = false;
    {
        std::scoped_lock lock(mutex_);
        // Erasing an unknown label still sends both events, and counts as the last window when
        // none remain.
        windows_.erase(label);
        none_left = windows_.empty();
    }
    RunEvent destroyed{RunEvent::Kind::WindowDestroyed};
    destroyed.window_label = label;
    send_run_event(destroyed);
    // Only ExitRequested is sent, without an exit code; the app exits only if the handler or the
    // test then calls exit.
    if (none_left) {
        // The last window closed: the loop asks to exit, as the real one does.
        RunEvent requested{RunEvent::Kind::ExitRequested};
        send_run_event(requested);
    }
}

}  // namespace corvella_shell::framework::twin
