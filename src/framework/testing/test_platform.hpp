#pragma once
// The testing twin: the framework's platform in-process, for unit tests of
// the program's own logic. No display, no engine, no threads of its own:
// the main thread is the test's thread, the async runtime is a manual one
// with a virtual clock, and nothing happens until the test settles or
// advances time.
//
//   twin::TestPlatform twin;                 // platform() while it lives
//   auto app = AppBuilder()...build(context); // built on the twin
//   twin.app()->start(handle_run_event);
//   twin.settle();
//   twin.answer_dialog(0, DialogOutcome::custom("Close"));
//   twin.advance(std::chrono::hours(1));

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/platform.hpp"
#include "framework/runtime/main_thread.hpp"
#include "framework/runtime/runtime.hpp"
#include "framework/testing/test_app.hpp"
#include "framework/testing/test_secret_store.hpp"

namespace corvella_shell::framework::twin {

// One message dialog the program asked for.
struct DialogRequest {
    MessageDialog dialog;
    bool synchronous = false;
    // The label of the parent window whose native window was given (async
    // dialogs only); empty for a free-standing dialog.
    std::optional<std::string> parent_label;
    std::optional<DialogOutcome> outcome;  // once answered
};

// One modal alert the program ran.
struct AlertRequest {
    ModalAlert alert;
    // The label of the window it was shown over, when it had one.
    std::optional<std::string> over_label;
    ModalAlertResult result;
};

class TestPlatform final : public Platform {
  public:
    // Becomes the process's platform() until destroyed.
    TestPlatform();
    ~TestPlatform() override;
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Platform.
    Result<std::shared_ptr<AppCore>> build_app(AppSpec spec, Context context) override;
    bool is_main_thread() const override { return main_->is_main_thread(); }
    bool is_loop_running() const override;
    void post_to_main(std::function<void()> task) override;
    bool run_on_main_and_wait(const std::function<void()>& task) override;
    DialogOutcome show_message_dialog_sync(const MessageDialog& dialog) override;
    void show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                             std::function<void(DialogOutcome)> done) override;
    // Main thread only (elsewhere nothing shows and the result is empty):
    // answered at once from the queued results.
    ModalAlertResult run_modal_alert(const ModalAlert& alert, const WebviewWindow* over) override;
    PrintSettings shared_print_settings() const override;
    SecretStore& secret_store() override { return secrets_; }

    // The most recently built application.
    std::shared_ptr<TestApp> app() const;
    Runtime& runtime() { return *runtime_; }
    std::shared_ptr<Runtime> shared_runtime() const { return runtime_; }
    ManualMainThread& main_thread() { return *main_; }

    // Runs ready tasks and main-thread jobs until none is ready.
    std::size_t settle() { return runtime_->settle(); }
    // Moves virtual time forward, firing due timers in order.
    void advance(std::chrono::nanoseconds duration) { runtime_->advance(duration); }

    // Builds fail with this display text from now on (as with no display).
    void fail_builds_with(std::string text);
    void set_loop_running(bool running);

    // Dialogs, in the order asked for.
    std::vector<DialogRequest> dialogs() const;
    // Indexes of the asynchronous dialogs still waiting for an answer.
    std::vector<std::size_t> open_dialogs() const;
    // Answers async dialog `index` (its callback runs on the main thread,
    // then the runtime settles). False when there is no such open dialog.
    bool answer_dialog(std::size_t index, DialogOutcome outcome);
    // Drops async dialog `index` unanswered, its callback destroyed unrun, as
    // the real platform does when the event loop ends before the dialog
    // could be shown; then the runtime settles. False when it is not open.
    bool drop_dialog(std::size_t index);
    // The answers synchronous dialogs get, in order; Cancel once empty.
    void queue_sync_answer(DialogOutcome outcome);

    // Modal alerts, in the order run.
    std::vector<AlertRequest> alerts() const;
    // How the next alerts end, in order. Once none is queued, an alert is
    // closed without a button and its field keeps its initial text.
    void queue_alert_result(ModalAlertResult result);
    void set_shared_print_settings(PrintSettings settings);

    // The secret store, in memory, empty at first.
    TestSecretStore& secrets() { return secrets_; }

  private:
    struct PendingDialog {
        std::function<void(DialogOutcome)> done;
    };

    // Takes open dialog `index` off the open list, noting its outcome, and
    // hands out its callback; nothing when it is not open.
    std::optional<std::function<void(DialogOutcome)>> close_dialog(
        std::size_t index, std::optional<DialogOutcome> outcome);

    std::shared_ptr<ManualMainThread> main_ = std::make_shared<ManualMainThread>();
    std::shared_ptr<Runtime> runtime_ = Runtime::manual(main_);
    TestPlatform* previous_ = nullptr;

    mutable std::mutex mutex_;
    std::shared_ptr<TestApp> app_;
    std::optional<std::string> build_failure_;
    bool loop_running_ = false;
    std::vector<DialogRequest> dialogs_;
    std::vector<std::optional<PendingDialog>> pending_;
    std::deque<DialogOutcome> sync_answers_;
    std::vector<AlertRequest> alerts_;
    std::deque<ModalAlertResult> alert_results_;
    PrintSettings shared_print_settings_;
    TestSecretStore secrets_;
};

// The twin that platform() currently returns.
TestPlatform& current_platform();

}  // namespace corvella_shell::framework::twin
