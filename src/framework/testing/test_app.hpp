#pragma once
// The application of the testing twin. It initialises the registered
// facilities in order, builds the menu, keeps the windows the program
// builds, and lets a test drive what the real event loop would: the ready
// step, run events, menu clicks, second launches and page commands.

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/api/context.hpp"
#include "framework/testing/test_updates.hpp"
#include "framework/testing/test_window.hpp"

namespace corvella_shell::framework::twin {

class TestPlatform;

// One page command as the page sees it: answered once, resolved or rejected.
struct CommandCall {
    bool answered = false;
    bool resolved = false;
    nlohmann::json value;
    std::string text;  // the value's JSON text as the page receives it
};

// What the opener facility was asked to do: "url", "path" or "reveal".
struct OpenerCall {
    std::string kind;
    std::string target;
    friend bool operator==(const OpenerCall&, const OpenerCall&) = default;
};

class TestApp final : public AppCore, public std::enable_shared_from_this<TestApp> {
  public:
    TestApp(TestPlatform& platform, AppSpec spec, Context context);
    ~TestApp() override;
    // Initialises the facilities and builds the menu; errors are build errors.
    Status initialise();

    // AppCore.
    std::optional<WebviewWindow> get_webview_window(std::string_view label) override;
    std::vector<WebviewWindow> webview_windows() override;
    Result<WebviewWindow> build_window(const WindowSpec& spec) override;
    Runtime& runtime() override;
    Opener* opener() override;
    // Panics when the updater facility was not registered.
    Result<std::unique_ptr<UpdateChecker>> update_checker() override;
    // The folders a test set with set_user_folder; an error for the others.
    Result<std::filesystem::path> user_folder(UserFolder folder) override;
    void exit(int code) override;
    void restart() override;
    // Starts the loop (see start), then serves the runtime until exit was
    // requested, and ends the process with the exit code.
    [[noreturn]] void run(RunHandler handler) override;
    ManagedState& managed_state() override { return spec_.state; }

    AppHandle handle() { return AppHandle(shared_from_this()); }
    const Context& context() const override { return context_; }
    // The scripted update endpoint behind update_checker().
    TestUpdates& updates() { return updates_; }

    // The loop becomes ready: the setup step runs (an error panics with the
    // framework's "Failed to setup app: ..." message), then Ready is sent.
    void start(RunHandler handler);
    void send_run_event(const RunEvent& event);
    // The reopen event that a dock click sends on other systems.
    void reopen(bool has_visible_windows);
    // A click on one of the program's menu items.
    void click_menu(const std::string& id);
    // A second launch handing over its arguments: the single-instance
    // callback runs on the runtime (call settle to let it run).
    void second_launch(std::vector<std::string> argv, std::string cwd);
    // A page in `window_label` calls `command` from the document at
    // `document_address` (by default the window's current address). As on
    // the real bridge: refused when the window no longer shows that
    // document, then admission, then the command handler on the runtime.
    // The call's answer appears once settled.
    std::shared_ptr<const CommandCall> invoke(
        const std::string& window_label, std::string command, nlohmann::json args,
        std::optional<std::string> document_address = std::nullopt);

    // Window builds fail with this display text from now on (none: they
    // succeed again), as when the platform cannot create a window.
    void fail_window_builds_with(std::optional<std::string> text);
    // The home or Downloads folder the program is given; none makes it an
    // error, as when the desktop names no home.
    void set_user_folder(UserFolder folder, std::optional<std::filesystem::path> path);

    // What the program did.
    std::shared_ptr<TestWindow> window(std::string_view label);
    std::vector<WindowSpec> built_windows() const;
    // Facility kinds in initialisation order: "single-instance",
    // "window-state", "opener", "process", "updater".
    std::vector<std::string> facilities() const;
    std::optional<WindowStateFacility> window_state() const;
    const std::optional<Menu>& menu() const { return menu_; }
    std::vector<OpenerCall> opener_calls() const;
    // The opener facility's calls are still recorded but fail with this
    // text from now on (none: they succeed again).
    void fail_opens_with(std::optional<std::string> text);
    std::vector<RunEvent> run_events() const;
    std::optional<int> exit_code() const;
    int restarts() const;
    bool setup_ran() const;

    // For TestWindow.
    void window_closed(const std::string& label);
    // For TestPlatform, when it goes: drops the windows, handlers and state,
    // which may hold handles to this application.
    void tear_down();

  private:
    class RecordingOpener;

    TestPlatform& platform_;
    AppSpec spec_;
    Context context_;
    std::optional<Menu> menu_;
    std::unique_ptr<RecordingOpener> opener_;
    bool updater_registered_ = false;
    TestUpdates updates_;
    std::vector<std::string> facilities_;
    std::optional<WindowStateFacility> window_state_;
    std::function<void(AppHandle, std::vector<std::string>, std::string)> on_second_instance_;

    mutable std::mutex mutex_;
    RunHandler run_handler_;
    bool setup_ran_ = false;
    std::vector<RunEvent> run_events_;
    std::optional<int> exit_code_;
    int restarts_ = 0;
    std::vector<WindowSpec> built_;
    std::optional<std::string> window_build_failure_;
    std::map<std::string, std::shared_ptr<TestWindow>, std::less<>> windows_;
    std::map<UserFolder, std::filesystem::path> user_folders_;
};

}  // namespace corvella_shell::framework::twin
