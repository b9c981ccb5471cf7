#pragma once
// The platform behind the framework interfaces. Exactly one implementation
// is linked into a program: the GTK one (corvella_framework_gtk) into the
// executable, the in-process twin (corvella_framework_testing) into unit
// tests. Code above the framework uses the interfaces in app.hpp, window.hpp,
// dialog.hpp and ui_delegate.hpp; the main-thread queries below serve the runtime and the
// start-up failure dialog.

#include <functional>
#include <memory>

#include "base/error.hpp"
#include "framework/api/app.hpp"
#include "framework/api/context.hpp"
#include "framework/api/dialog.hpp"
#include "framework/api/secret_store.hpp"
#include "framework/api/ui_delegate.hpp"

namespace corvella_shell::framework {

class Platform {
  public:
    virtual ~Platform() = default;

    // Builds the application (see AppBuilder::build).
    virtual Result<std::shared_ptr<AppCore>> build_app(AppSpec spec, Context context) = 0;

    // True on the thread that owns the windows (the thread that initialised
    // the platform, the process's main thread).
    virtual bool is_main_thread() const = 0;
    // True while the event loop runs (from App::run until it ends).
    virtual bool is_loop_running() const = 0;
    // Queues `task` to run on the main thread; runs once the loop runs.
    virtual void post_to_main(std::function<void()> task) = 0;
    // Runs `task` on the main thread and waits for it: at once on the main
    // thread; from another thread only while the loop runs. Returns false
    // (without running it) when it cannot run there.
    virtual bool run_on_main_and_wait(const std::function<void()>& task) = 0;

    virtual DialogOutcome show_message_dialog_sync(const MessageDialog& dialog) = 0;
    virtual void show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                                     std::function<void(DialogOutcome)> done) = 0;

    // See run_modal_alert and shared_print_settings (ui_delegate.hpp).
    virtual ModalAlertResult run_modal_alert(const ModalAlert& alert,
                                             const WebviewWindow* over) = 0;
    virtual PrintSettings shared_print_settings() const = 0;

    // The system's secret store; any thread.
    virtual SecretStore& secret_store() = 0;
};

// The linked implementation's platform; created on first use.
Platform& platform();

}  // namespace corvella_shell::framework
