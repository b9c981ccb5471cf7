#pragma once
// One GtkWindow with one WebKitWebView: the widgets, the webview's signals
// (navigation, new windows, title, panels and prints, zoom keys), the
// command bridge's scripts and the window operations, which hop to the main
// thread.

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "framework/api/window.hpp"
#include "framework/facilities/window_state.hpp"
#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::gtk {

class GtkApp;

class GtkWindowCore final : public WindowCore, public std::enable_shared_from_this<GtkWindowCore> {
  public:
    // Main thread. Creates the widgets and starts loading the content; the
    // window is not shown yet.
    static Result<std::shared_ptr<GtkWindowCore>> create(const std::shared_ptr<GtkApp>& app,
                                                         const WindowSpec& spec);
    ~GtkWindowCore() override;

    const std::string& label() const override { return spec_.label; }
    AppHandle app_handle() const override;
    Status show() override;
    Status hide() override;
    Status unminimize() override;
    Status set_focus() override;
    Status set_title(std::string title) override;
    Result<bool> is_visible() override;
    Status eval(std::string script) override;
    Result<std::string> url_text() override;
    Status close() override;
    NativeWindow native_window() override;
    Status with_webview(std::function<void(void* platform_webview)> action) override;
    Status set_ui_delegate(UiDelegate delegate) override;

    // Main thread: shows the window as its builder asked (for a pop-up, once its
    // page is ready to show).
    void start();
    WebKitWebView* webview() const { return webview_.get(); }
    // The application, while it exists.
    std::shared_ptr<GtkApp> app() const { return app_.lock(); }
    GtkWindow* gtk_window() const { return window_.get(); }
    // The download handler, for the application's download signals.
    bool handle_download(DownloadEvent& event);
    // Records this window's geometry in `store` when the store tracks it.
    void remember_state(facilities::WindowStateStore& store);

    // Signal handlers (main thread).
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    GtkWidget* on_create(WebKitNavigationAction* action);
    void on_ready_to_show();
    gboolean on_script_dialog(WebKitScriptDialog* dialog);
    gboolean on_print(WebKitPrintOperation* operation);
    void on_title_changed();
    void on_load_committed();
    void on_load_finished();
    void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
    gboolean on_key_press(GdkEventKey* event);
    gboolean on_delete();
    void on_configure();
    void on_destroyed();

  private:
    GtkWindowCore(std::shared_ptr<GtkApp> app, WindowSpec spec);
    Status create_webview();
    void install_user_scripts(WebKitUserContentManager* manager, const std::string& bridge_secret);
    void connect_webview_signals();
    void start_loading();
    // The window around the webview, with the menu bar above it.
    void create_window();
    void connect_window_signals();
    // Applies the geometry saved for this label before the first show.
    void restore_state();
    // Runs `operation` on the main thread while the window exists.
    Status on_main(const std::function<Status()>& operation);
    WebviewWindow handle();

    std::weak_ptr<GtkApp> app_;
    WindowSpec spec_;
    GObjectPtr<GtkWindow> window_;
    GObjectPtr<WebKitWebView> webview_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    std::atomic<bool> closed_{false};
    UiDelegate ui_delegate_;
    bool show_when_ready_ = false;
    // Set while the view draws the program's own page without accelerated
    // compositing; the first page from elsewhere turns compositing on.
    bool compositing_deferred_ = false;
    // Web process crashes since a page last finished loading: a page that
    // crashes its process while loading is not reloaded for ever.
    int crashes_while_loading_ = 0;
    int menu_height_ = 0;  // the menu bar above the webview, in logical pixels
    // Size and position while neither maximized nor full screen: what a
    // maximized window returns to, and what is saved.
    facilities::WindowGeometry normal_geometry_;
    bool has_normal_geometry_ = false;
};

// The window whose webview this is; null for a view the framework did not
// build or whose window is gone.
GtkWindowCore* window_of(WebKitWebView* view);

}  // namespace corvella_shell::framework::gtk
