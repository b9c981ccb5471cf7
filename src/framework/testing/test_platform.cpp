/*
 * Stands in for the platform in tests. Each TestPlatform makes itself the process's platform()
 * when constructed and hands that role back when destroyed. It builds and keeps one TestApp, and
 * it routes main-thread work through a manual main thread and runtime. Dialogs and alerts are
 * recorded, not shown. Asynchronous dialogs wait in a pending list until the test answers or drops
 * them, while synchronous dialogs and alerts take their results at once from queues the test
 * fills.
 */
#include "framework/testing/test_platform.hpp"

#include "framework/api/window.hpp"

namespace corvella_shell::framework {
namespace twin {
namespace {

// The twin that platform() returns: the most recent live one, else a
// default one made on first use.
TestPlatform* current = nullptr;

}  // namespace

// The previous twin is remembered so twins can nest: with A live, constructing B makes B current,
// and destroying B makes A current again.
TestPlatform::TestPlatform() : previous_(current) {
    current = this;
}

TestPlatform::~TestPlatform() {
    // Only the current twin hands the role back; a twin destroyed out of order leaves current
    // untouched.
    if (current == this) {
        current = previous_;
    }
    // Windows and handlers often hold handles to their application; break
    // those cycles, then let the runtime destroy the tasks it still holds.
    if (std::shared_ptr<TestApp> app = this->app()) {
        app->tear_down();
    }
}

TestPlatform& current_platform() {
    // The fallback's constructor sets current to itself, so the return below never dereferences
    // null; it is made once and lives until the process ends.
    if (current == nullptr) {
        static TestPlatform fallback;
    }
    return *current;
}

Result<std::shared_ptr<AppCore>> TestPlatform::build_app(AppSpec spec, Context context) {
    {
        std::scoped_lock lock(mutex_);
        // A failure set with fail_builds_with fails this build before any application is made.
        if (build_failure_) {
            return fail(*build_failure_);
        }
    }
    auto app = std::make_shared<TestApp>(*this, std::move(spec), std::move(context));
    // Initialise runs with mutex_ released, since it is not recursive; on failure app_ keeps the
    // previous application, if any.
    if (Status ready = app->initialise(); !ready) {
        return std::unexpected(ready.error());
    }
    std::scoped_lock lock(mutex_);
    app_ = app;
    return app;
}

bool TestPlatform::is_loop_running() const {
    std::scoped_lock lock(mutex_);
    return loop_running_;
}

void TestPlatform::set_loop_running(bool running) {
    std::scoped_lock lock(mutex_);
    loop_running_ = running;
}

void TestPlatform::post_to_main(std::function<void()> task) {
    main_->post(std::move(task));
}

bool TestPlatform::run_on_main_and_wait(const std::function<void()>& task) {
    if (is_main_thread()) {
        task();
        return true;
    }
    // Off the main thread with the loop stopped, the task is not run, and false tells the caller
    // so.
    if (!is_loop_running()) {
        return false;
    }
    runtime_->run_on_main_and_wait([&task] { task(); });
    return true;
}

DialogOutcome TestPlatform::show_message_dialog_sync(const MessageDialog& dialog) {
    std::scoped_lock lock(mutex_);
    DialogOutcome outcome = DialogOutcome::cancel();
    // Queued answers are used in order; with two queued, the third synchronous dialog gets Cancel.
    if (!sync_answers_.empty()) {
        outcome = std::move(sync_answers_.front());
        sync_answers_.pop_front();
    }
    dialogs_.push_back({dialog, true, std::nullopt, outcome});
    // An empty pending slot keeps pending_ aligned with dialogs_, so one index names the same
    // dialog in both, and a synchronous dialog never counts as open.
    pending_.emplace_back(std::nullopt);
    return outcome;
}

void TestPlatform::show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                                       std::function<void(DialogOutcome)> done) {
    std::optional<std::string> parent_label;
    // A parent whose native handle is null is recorded as free-standing.
    if (parent && parent->native_window().handle != nullptr) {
        parent_label = parent->label();
    }
    std::scoped_lock lock(mutex_);
    dialogs_.push_back({std::move(dialog), false, std::move(parent_label), std::nullopt});
    pending_.emplace_back(PendingDialog{std::move(done)});
}

std::shared_ptr<TestApp> TestPlatform::app() const {
    std::scoped_lock lock(mutex_);
    return app_;
}

void TestPlatform::fail_builds_with(std::string text) {
    std::scoped_lock lock(mutex_);
    build_failure_ = std::move(text);
}

std::vector<DialogRequest> TestPlatform::dialogs() const {
    std::scoped_lock lock(mutex_);
    return dialogs_;
}

std::vector<std::size_t> TestPlatform::open_dialogs() const {
    std::scoped_lock lock(mutex_);
    std::vector<std::size_t> open;
    // Example: a synchronous dialog at 0 and an unanswered asynchronous one at 1 give {1}.
    for (std::size_t index = 0; index < pending_.size(); ++index) {
        if (pending_[index]) {
            open.push_back(index);
        }
    }
    return open;
}

std::optional<std::function<void(DialogOutcome)>> TestPlatform::close_dialog(
    std::size_t index, std::optional<DialogOutcome> outcome) {
    std::scoped_lock lock(mutex_);
    // Out-of-range indexes and dialogs already answered or dropped give nothing, so closing one
    // twice returns nothing the second time.
    if (index >= pending_.size() || !pending_[index]) {
        return std::nullopt;
    }
    std::function<void(DialogOutcome)> done = std::move(pending_[index]->done);
    pending_[index].reset();
    // A dropped dialog records no outcome.
    dialogs_[index].outcome = std::move(outcome);
    return done;
}

bool TestPlatform::answer_dialog(std::size_t index, DialogOutcome outcome) {
    std::optional<std::function<void(DialogOutcome)>> done = close_dialog(index, outcome);
    if (!done) {
        return false;
    }
    // The callback runs only when the main-thread queue is drained by the settle below; an empty
    // callback is skipped.
    main_->post([done = std::move(*done), outcome = std::move(outcome)] {
        if (done) {
            done(outcome);
        }
    });
    settle();
    return true;
}

bool TestPlatform::drop_dialog(std::size_t index) {
    std::optional<std::function<void(DialogOutcome)>> done = close_dialog(index, std::nullopt);
    if (!done) {
        return false;
    }
    done.reset();  // outside the lock: destroying it may wake a waiting task
    settle();
    return true;
}

void TestPlatform::queue_sync_answer(DialogOutcome outcome) {
    std::scoped_lock lock(mutex_);
    sync_answers_.push_back(std::move(outcome));
}

ModalAlertResult TestPlatform::run_modal_alert(const ModalAlert& alert, const WebviewWindow* over) {
    // Off the main thread the alert is neither shown nor recorded.
    if (!is_main_thread()) {
        return {};
    }
    std::optional<std::string> over_label;
    if (over != nullptr && over->native_window().handle != nullptr) {
        over_label = over->label();
    }
    std::scoped_lock lock(mutex_);
    ModalAlertResult result;
    if (!alert_results_.empty()) {
        result = std::move(alert_results_.front());
        alert_results_.pop_front();
    } else if (alert.text_field) {
        result.text = alert.text_field->text;
    }
    alerts_.push_back({alert, std::move(over_label), result});
    return result;
}

PrintSettings TestPlatform::shared_print_settings() const {
    std::scoped_lock lock(mutex_);
    return shared_print_settings_;
}

std::vector<AlertRequest> TestPlatform::alerts() const {
    std::scoped_lock lock(mutex_);
    return alerts_;
}

void TestPlatform::queue_alert_result(ModalAlertResult result) {
    std::scoped_lock lock(mutex_);
    alert_results_.push_back(std::move(result));
}

void TestPlatform::set_shared_print_settings(PrintSettings settings) {
    std::scoped_lock lock(mutex_);
    shared_print_settings_ = std::move(settings);
}

}  // namespace twin

Platform& platform() {
    return twin::current_platform();
}

}  // namespace corvella_shell::framework
