#pragma once
// The application on GTK: the window registry, the WebKit context that
// every webview shares (asset protocol, downloads), the menu, the command
// dispatch and the run loop.

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/api/app.hpp"
#include "framework/api/context.hpp"
#include "framework/facilities/single_instance.hpp"
#include "framework/facilities/window_state.hpp"
#include "framework/glib/gobject_ptr.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/gtk/ipc_scheme.hpp"
#include "framework/gtk/menu_bar.hpp"
#include "framework/gtk/windowing_system.hpp"
#include "framework/runtime/runtime.hpp"
#include "framework/self_update/updater_settings.hpp"

namespace corvella_shell::framework::gtk {

// Its windows, their menu bars and the bridge's scheme reach it only through
// the interfaces that they own (WindowHost, MenuHost, PageCallHost), so that
// none of them includes this header.
class GtkApp final : public AppCore,
                     public WindowHost,
                     public MenuHost,
                     public PageCallHost,
                     public std::enable_shared_from_this<GtkApp> {
  public:
    // Main thread; GTK must be initialised. `instance_listener` is the
    // claimed single instance when that facility is registered.
    static Result<std::shared_ptr<GtkApp>> create(
        AppSpec spec, Context context,
        std::unique_ptr<facilities::InstanceListener> instance_listener);
    ~GtkApp() override;

    std::optional<WebviewWindow> get_webview_window(std::string_view label) override;
    std::vector<WebviewWindow> webview_windows() override;
    Result<WebviewWindow> build_window(const WindowSpec& spec) override;
    Runtime& runtime() override;
    Opener* opener() override;
    Result<std::unique_ptr<UpdateChecker>> update_checker() override;
    Result<std::filesystem::path> user_folder(UserFolder folder) override;
    void exit(int code) override;
    void restart() override;
    [[noreturn]] void run(RunHandler handler) override;
    ManagedState& managed_state() override { return spec_.state; }

    const Context& context() const override { return context_; }

    // WindowHost
    AppHandle handle() override { return AppHandle(shared_from_this()); }
    facilities::WindowStateStore* window_state() const override { return window_state_.get(); }
    LaunchActivation& launch_activation() override { return launch_activation_; }
    void window_destroyed(const std::string& label) override;
    // MenuHost (with exit and webview_windows above)
    void menu_item_activated(const std::string& id) override;
    // PageCallHost. A page call that passed the bridge's secret check:
    // admission, then the command handler off the main thread.
    const std::string& bridge_secret() const override { return bridge_secret_; }
    void dispatch_page_call(CommandRequest request, Responder responder) override;

  private:
    GtkApp(AppSpec spec, Context context,
           std::unique_ptr<facilities::InstanceListener> instance_listener);
    Status initialise();
    Status initialise_facility(const Facility& facility);
    void serve_later_launches(const SingleInstanceFacility& settings);
    // Remembers every tracked window's geometry and writes the file.
    void save_window_state();
    void send(const RunEvent& event);
    void request_exit(std::optional<int> code);
    void run_off_main(std::function<void()> job);
    std::shared_ptr<GtkWindowCore> find_window(std::string_view label);

    AppSpec spec_;
    Context context_;
    GObjectPtr<WebKitWebContext> web_context_;
    std::optional<Menu> menu_;
    std::string bridge_secret_;
    std::unique_ptr<facilities::InstanceListener> instance_listener_;
    std::unique_ptr<facilities::WindowStateStore> window_state_;
    LaunchActivation launch_activation_;
    std::unique_ptr<Opener> opener_;
    bool process_facility_ = false;
    std::optional<self_update::UpdaterSettings> updater_settings_;
    std::shared_ptr<Runtime> runtime_;
    RunHandler run_handler_;
    int exit_code_ = 0;
    bool exiting_ = false;

    std::mutex windows_mutex_;
    std::map<std::string, std::shared_ptr<GtkWindowCore>, std::less<>> windows_;
};

}  // namespace corvella_shell::framework::gtk
