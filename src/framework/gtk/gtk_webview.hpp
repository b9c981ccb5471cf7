#pragma once
// A window's WebKitWebView: created with the command bridge's scripts and
// the window's own, its signals wired, and looked after while it loads (the
// program's own page is drawn without accelerated compositing, a crashed web
// process is reloaded). What a page asks of its window goes to the window
// through WebviewEvents, so that the webview knows nothing of windows.

#include <webkit2/webkit2.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::gtk {

// What the window that shows a webview answers for it (main thread).
class WebviewEvents {
  public:
    virtual ~WebviewEvents() = default;

    // A navigation of the main frame or a sub-frame: true lets it proceed.
    virtual bool allows_navigation(std::string_view address) = 0;
    // A page asks for a new window: the pop-up's view, with a reference for
    // WebKit, or null to deny.
    virtual GtkWidget* on_create(WebKitNavigationAction* action) = 0;
    // A pop-up's page may be shown.
    virtual void on_ready_to_show() = 0;
    // "script-dialog" and "print" handlers' return values.
    virtual gboolean on_script_dialog(WebKitScriptDialog* dialog) = 0;
    virtual gboolean on_print(WebKitPrintOperation* operation) = 0;
    virtual void on_title_changed(std::string title) = 0;
    // The page called window.close().
    virtual void on_close_requested() = 0;
};

struct WebviewSetup {
    // The context of a view with a web process of its own; unused with a
    // related view.
    WebKitWebContext* web_context = nullptr;
    // A pop-up's opener, whose web process (and context) the pop-up shares.
    WebKitWebView* related_view = nullptr;
    std::string_view bridge_secret;
    // Injected after the bridge, in this order.
    std::span<const std::string> initialization_scripts;
    // Whether the first page is the program's own (an app asset).
    bool own_page = false;
};

class GtkWebview {
  public:
    // Main thread. Null when WebKit made no view. Signals reach `events`
    // until disconnect().
    static std::unique_ptr<GtkWebview> create(const WebviewSetup& setup, WebviewEvents& events);
    ~GtkWebview();
    GtkWebview(const GtkWebview&) = delete;
    GtkWebview& operator=(const GtkWebview&) = delete;

    WebKitWebView* view() const { return view_.get(); }
    void load(const std::string& address);
    // Stops every signal handler: the window is gone.
    void disconnect();

    // Signal handlers (main thread).
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void on_load_committed();
    void on_load_finished();
    void on_web_process_terminated(WebKitWebProcessTerminationReason reason);

  private:
    explicit GtkWebview(WebviewEvents& events) : events_(events) {}
    void connect_signals();

    WebviewEvents& events_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    GObjectPtr<WebKitWebView> view_;
    // Set while the view draws the program's own page without accelerated
    // compositing; the first page from elsewhere turns compositing on.
    bool compositing_deferred_ = false;
    // Web process crashes since a page last finished loading: a page that
    // crashes its process while loading is not reloaded for ever.
    int crashes_while_loading_ = 0;
};

// The address a navigation action asks for; empty when it names none.
const char* navigation_address(WebKitNavigationAction* action);

}  // namespace corvella_shell::framework::gtk
