#pragma once
// One GtkWindow around one webview (gtk_webview.hpp), with the menu bar
// above it: the widgets, the window operations, which hop to the main
// thread, and the answers to what the page asks of its window, each handed
// to the unit that owns it (pop-ups, the UI delegate, zoom keys, the saved
// geometry).

#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/api/menu.hpp"
#include "framework/api/window.hpp"
#include "framework/facilities/window_state.hpp"
#include "framework/gtk/gtk_webview.hpp"
#include "framework/gtk/window_geometry.hpp"
#include "framework/gtk/windowing_system.hpp"

namespace corvella_shell::framework::gtk {

class MenuHost;

// What a window asks of the application that built it, while the
// application exists (main thread).
class WindowHost {
  public:
    virtual ~WindowHost() = default;

    virtual AppHandle handle() = 0;
    // The window-state store when that facility is registered.
    virtual facilities::WindowStateStore* window_state() const = 0;
    // The token of the later launch being handled, for the window it brings
    // forward.
    virtual LaunchActivation& launch_activation() = 0;
    // The window is gone: the application forgets it (and may end).
    virtual void window_destroyed(const std::string& label) = 0;
};

// What every window of the application is built with besides its spec.
struct WindowEnvironment {
    WebKitWebContext* web_context = nullptr;
    std::string_view bridge_secret;
    const Menu* menu = nullptr;  // null: no menu bar
    MenuHost* menu_host = nullptr;
};

class GtkWindowCore final : public WindowCore,
                            public WebviewEvents,
                            public std::enable_shared_from_this<GtkWindowCore> {
  public:
    // Main thread. Creates the widgets and starts loading the content; the
    // window is not shown yet.
    static Result<std::shared_ptr<GtkWindowCore>> create(std::weak_ptr<WindowHost> host,
                                                         const WindowSpec& spec,
                                                         const WindowEnvironment& environment);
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
    WebKitWebView* webview() const { return webview_->view(); }
    GtkWindow* gtk_window() const { return window_.get(); }
    // The download handler bound to this window, for a download to keep
    // until it ends: a download outlives the window that started it (its
    // notices then stand free). Empty when the window has no handler.
    std::function<bool(DownloadEvent&)> download_handler();
    // Records this window's geometry in `store` when the store tracks it.
    void remember_state(facilities::WindowStateStore& store);

    // What the page asks of its window (main thread).
    bool allows_navigation(std::string_view address) override;
    GtkWidget* on_create(WebKitNavigationAction* action) override;
    void on_ready_to_show() override;
    gboolean on_script_dialog(WebKitScriptDialog* dialog) override;
    gboolean on_print(WebKitPrintOperation* operation) override;
    void on_title_changed(std::string title) override;
    void on_close_requested() override;

    // The window's own signals (main thread).
    gboolean on_key_press(const GdkEventKey& event);
    gboolean on_delete();
    void on_configure();
    void on_destroyed();

  private:
    GtkWindowCore(std::weak_ptr<WindowHost> host, WindowSpec spec);
    Status create_webview(const WindowEnvironment& environment);
    void start_loading();
    // The window around the webview, with the menu bar above it.
    void create_window(const WindowEnvironment& environment);
    void connect_window_signals();
    // Applies the geometry saved for this label before the first show.
    void restore_state();
    // Runs `operation` on the main thread while the window exists.
    Status on_main(const std::function<Status()>& operation);
    WebviewWindow handle();

    std::weak_ptr<WindowHost> host_;
    WindowSpec spec_;
    GObjectPtr<GtkWindow> window_;
    std::unique_ptr<GtkWebview> webview_;
    std::atomic<bool> closed_{false};
    UiDelegate ui_delegate_;
    bool show_when_ready_ = false;
    int menu_height_ = 0;  // the menu bar above the webview, in logical pixels
    WindowGeometryTracker geometry_;
};

// The window whose webview this is; null for a view the framework did not
// build or whose window is gone.
GtkWindowCore* window_of(WebKitWebView* view);

}  // namespace corvella_shell::framework::gtk
