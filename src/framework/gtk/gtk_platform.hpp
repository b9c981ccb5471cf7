#pragma once
// The GTK platform: owns GTK initialisation, knows the main thread and the
// loop state, shows message dialogs and modal alerts, and hands out the
// secret store.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/api/platform.hpp"
#include "framework/runtime/glib_main_thread.hpp"
#include "framework/secret_service/secret_service_store.hpp"

namespace corvella_shell::framework::gtk {

class GtkPlatform final : public Platform {
  public:
    Result<std::shared_ptr<AppCore>> build_app(AppSpec spec, Context context) override;

    bool is_main_thread() const override;
    bool is_loop_running() const override { return loop_running_.load(); }
    void post_to_main(std::function<void()> task) override;
    bool run_on_main_and_wait(const std::function<void()>& task) override;

    DialogOutcome show_message_dialog_sync(const MessageDialog& dialog) override;
    void show_message_dialog(MessageDialog dialog, std::optional<WebviewWindow> parent,
                             std::function<void(DialogOutcome)> done) override;
    ModalAlertResult run_modal_alert(const ModalAlert& alert, const WebviewWindow* over) override;
    PrintSettings shared_print_settings() const override;
    SecretStore& secret_store() override { return secret_store_; }

    // Initialises GTK once (main thread). An error names the display that
    // could not be opened; later calls repeat the first answer.
    Status ensure_display();
    void set_loop_running(bool running) { loop_running_.store(running); }

  private:
    std::once_flag init_once_;
    Status init_status_;
    std::atomic<bool> loop_running_{false};
    secret_service::SecretServiceStore secret_store_;
};

GtkPlatform& gtk_platform();

// The main thread as the async runtime sees it (GLib idle sources; a panic
// in a posted job ends the process with 101 after the hook has run).
std::shared_ptr<GlibMainThread> main_thread_dispatcher();

}  // namespace corvella_shell::framework::gtk
