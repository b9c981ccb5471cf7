#include "framework/gtk/gtk_platform.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "framework/api/window.hpp"
#include "framework/core/panic.hpp"
#include "framework/gtk/message_dialog.hpp"

namespace corvella_shell::framework {

Platform& platform() {
    return gtk::gtk_platform();
}

namespace gtk {
namespace {

// Static initialisation runs on the process's main thread, before main.
const std::thread::id MAIN_THREAD_ID = std::this_thread::get_id();

// A panic in a main-thread task ends the process once the hook has run: it
// must not unwind through the event loop's C frames.
gboolean run_posted_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    if (!catch_panic(*task)) {
        std::exit(101);
    }
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

GtkPlatform& gtk_platform() {
    static GtkPlatform instance;
    return instance;
}

bool GtkPlatform::is_main_thread() const {
    return std::this_thread::get_id() == MAIN_THREAD_ID;
}

Status GtkPlatform::ensure_display() {
    if (!is_main_thread()) {
        return fail("the GTK platform must be initialised on the main thread");
    }
    std::call_once(init_once_, [this] {
        if (!gtk_init_check(nullptr, nullptr)) {
            const char* display = std::getenv("DISPLAY");
            init_status_ = fail(fmt::format(
                "cannot open display: {}",
                display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)"));
        }
    });
    return init_status_;
}

void GtkPlatform::post_to_main(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, new std::function<void()>(std::move(task)),
                    delete_posted_task);
}

bool GtkPlatform::run_on_main_and_wait(const std::function<void()>& task) {
    if (is_main_thread()) {
        task();
        return true;
    }
    if (!is_loop_running()) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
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
    if (!ensure_display()) {
        return DialogOutcome::cancel();
    }
    return run_message_dialog(dialog);
}

void GtkPlatform::show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                                      std::function<void(DialogOutcome)> done) {
    post_to_main(
        [dialog = std::move(dialog), parent = std::move(parent), done = std::move(done)]() mutable {
            GtkWindow* native = nullptr;
            if (parent) {
                native = static_cast<GtkWindow*>(parent->native_window().handle);
            }
            present_message_dialog(dialog, native, std::move(done));
        });
}

}  // namespace gtk
}  // namespace corvella_shell::framework
