/*
 * Routes the framework's platform() to one GTK platform object and gives it main-thread checks,
 * task posting, blocking calls onto the main thread and dialog entry points. ensure_display runs
 * gtk_init_check once and caches the status. Other threads reach GTK by posting to the GLib
 * dispatcher built during static initialisation.
 */
#include "framework/gtk/gtk_platform.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdlib>

#include "framework/api/window.hpp"
#include "framework/gtk/message_dialog.hpp"
#include "framework/gtk/modal_alert.hpp"

namespace corvella_shell::framework {

Platform& platform() {
    return gtk::gtk_platform();
}

namespace gtk {
namespace {

// Static initialisation runs on the process's main thread, before main, so
// the dispatcher knows the main thread even when the platform is first used
// from another one (a panic on the context thread).
const std::shared_ptr<GlibMainThread> MAIN_THREAD = std::make_shared<GlibMainThread>();

}  // namespace

std::shared_ptr<GlibMainThread> main_thread_dispatcher() {
    return MAIN_THREAD;
}

GtkPlatform& gtk_platform() {
    static GtkPlatform instance;
    return instance;
}

bool GtkPlatform::is_main_thread() const {
    return MAIN_THREAD->is_main_thread();
}

Status GtkPlatform::ensure_display() {
    // Checked before call_once, so a call off the main thread neither initialises GTK nor uses up
    // the once flag.
    if (!is_main_thread()) {
        return fail("the GTK platform must be initialised on the main thread");
    }
    std::call_once(init_once_, [this] {
        if (!gtk_init_check(nullptr, nullptr)) {
            // Only the failure path reads DISPLAY; an unset or empty variable is reported as
            // "(DISPLAY is not set)".
            const char* display = std::getenv("DISPLAY");
            init_status_ = fail(fmt::format(
                "cannot open display: {}",
                display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)"));
        }
    });
    return init_status_;
}

void GtkPlatform::post_to_main(std::function<void()> task) {
    MAIN_THREAD->post(std::move(task));
}

bool GtkPlatform::run_on_main_and_wait(const std::function<void()>& task) {
    // On the main thread the task runs inline, because posting it and waiting would block the very
    // loop that has to run it.
    if (is_main_thread()) {
        task();
        return true;
    }
    // Off the main thread with no loop running, nothing would run a posted task, so false is
    // returned and the task never runs.
    if (!is_loop_running()) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The job captures these locals by reference; this thread waits below until the job has set
    // done, so they are still alive when it runs.
    post_to_main([&] {
        task();
        std::scoped_lock lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
    return true;
}

DialogOutcome GtkPlatform::show_message_dialog_sync(const MessageDialog& dialog) {
    // Without a display no dialog can appear, so the outcome is a cancel.
    if (!ensure_display()) {
        return DialogOutcome::cancel();
    }
    return run_message_dialog(dialog);
}

void GtkPlatform::show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                                      std::function<void(DialogOutcome)> done) {
    // Returns at once; the dialog is built on the main thread, and done receives the outcome
    // through present_message_dialog.
    post_to_main(
        [dialog = std::move(dialog), parent = std::move(parent), done = std::move(done)]() mutable {
            GtkWindow* native = nullptr;
            if (parent) {
                native = static_cast<GtkWindow*>(parent->native_window().handle);
            }
            present_message_dialog(dialog, native, std::move(done));
        });
}

ModalAlertResult GtkPlatform::run_modal_alert(const ModalAlert& alert, const WebviewWindow* over) {
    // Off the main thread or without a display the alert is not shown and a default-constructed
    // result is returned.
    if (!is_main_thread() || !ensure_display()) {
        return {};
    }
    GtkWindow* parent =
        over != nullptr ? static_cast<GtkWindow*>(over->native_window().handle) : nullptr;
    return gtk::run_modal_alert(alert, parent);
}

// GTK keeps no print settings of its own between prints, and the program
// never stores any: every print starts from the system's defaults.
PrintSettings GtkPlatform::shared_print_settings() const {
    return {};
}

}  // namespace gtk
}  // namespace corvella_shell::framework
