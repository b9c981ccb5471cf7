/*
 * Builds a WebKitWebView with its user content manager and wires its GObject signals to static
 * callbacks that forward either to the GtkWebview (policy, load and crash signals) or to the
 * window's WebviewEvents (everything a page asks of its window). create assembles the scripts,
 * makes the view in a shared context or beside a related view, sets its settings and only then
 * connects the signals. Policy decisions send unsupported or attachment responses to download. The
 * webview also counts web-process crashes between finished loads and turns accelerated compositing
 * on when the first page that is not the program's own commits.
 */
#include "framework/gtk/gtk_webview.hpp"

#include <cstdio>

#include "framework/api/protocol.hpp"
#include "framework/gtk/bridge_script.hpp"

namespace corvella_shell::framework::gtk {
namespace {

GtkWebview* webview_of(gpointer data) {
    return static_cast<GtkWebview*>(data);
}

WebviewEvents* events_of(gpointer data) {
    return static_cast<WebviewEvents*>(data);
}

// The data pointer is the GtkWebview here and for the load and crash signals, but &events_ for the
// page-facing signals; disconnect() removes each group by its own pointer.
gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    return webview_of(data)->on_decide_policy(decision, type);
}

// Only commit and finish matter; started and redirected events are ignored.
void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        webview_of(data)->on_load_committed();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        webview_of(data)->on_load_finished();
    }
}

void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    webview_of(data)->on_web_process_terminated(reason);
}

GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    return events_of(data)->on_create(action);
}

void ready_to_show_cb(WebKitWebView*, gpointer data) {
    events_of(data)->on_ready_to_show();
}

gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return events_of(data)->on_script_dialog(dialog);
}

gboolean print_cb(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
    return events_of(data)->on_print(operation);
}

// A notify:: handler receives the GObject and the property spec; the title is read back from the
// view, and a null title is passed on as an empty string.
void title_cb(GObject* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    events_of(data)->on_title_changed(title != nullptr ? title : "");
}

void close_request_cb(WebKitWebView*, gpointer data) {
    events_of(data)->on_close_requested();
}

// True only for a Content-Disposition whose type is "attachment" in any letter case; a response
// with no headers, no such header or an "inline" disposition gives false.
bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (headers == nullptr) {
        return false;
    }
    char* disposition = nullptr;
    if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
        return false;
    }
    bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    // libsoup hands back an allocated copy of the disposition type, freed here after the
    // comparison.
    g_free(disposition);
    return attachment;
}

// The bridge first, in the page's world and in its own, then the window's
// scripts: all at document start, in the main frame only.
GObjectPtr<WebKitUserContentManager> user_content(const WebviewSetup& setup) {
    GObjectPtr<WebKitUserContentManager> manager = adopt(webkit_user_content_manager_new());
    // A null world puts the script in the page's own script world; a named world isolates it from
    // the page's scripts.
    auto add = [&manager](const std::string& source, const char* world) {
        WebKitUserScript* script =
            world == nullptr
                ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                         nullptr)
                : webkit_user_script_new_for_world(
                      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager.get(), script);
        // The manager keeps its own reference to each script it is given, so the local one is
        // dropped right after adding.
        webkit_user_script_unref(script);
    };
    add(page_bridge_script(), nullptr);
    // Only the relay copy, in BRIDGE_WORLD, is given the bridge secret; the script in the page's
    // world is built without it.
    add(relay_bridge_script(setup.bridge_secret), BRIDGE_WORLD);
    for (const std::string& source : setup.initialization_scripts) {
        add(source, nullptr);
    }
    return manager;
}

}  // namespace

std::unique_ptr<GtkWebview> GtkWebview::create(const WebviewSetup& setup, WebviewEvents& events) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<GtkWebview> webview(new GtkWebview(events));
    webview->content_manager_ = user_content(setup);
    WebKitUserContentManager* manager = webview->content_manager_.get();
    WebKitWebView* view = nullptr;
    // Both branches pass the same user content manager, so a pop-up gets the bridge and the
    // window's scripts as well.
    if (setup.related_view != nullptr) {
        view =
            WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", setup.related_view,
                                         "user-content-manager", manager, nullptr));
    } else {
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.web_context,
                                            "user-content-manager", manager, nullptr));
    }
    // On failure the content manager is released with the unique_ptr, and the caller gets null.
    if (view == nullptr) {
        return nullptr;
    }
    webview->view_ = retain(view);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Lets window.open run without a user gesture, so pages reach the "create" signal and the
    // window's on_create decides.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    if (setup.own_page) {
        // The program's own page (the boot page) is small but animated. Without a
        // GPU, accelerated compositing paints each of its frames in software, and
        // WebKit then held the commit of the next page for 100-200 ms behind those
        // frames; drawn directly, the page costs little and the next page commits
        // at once. Compositing comes on with the first page from elsewhere.
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webview->compositing_deferred_ = true;
    }
    // Connected last, once view_ and the flags are set, because the handlers read them.
    webview->connect_signals();
    return webview;
}

GtkWebview::~GtkWebview() {
    disconnect();
}

void GtkWebview::connect_signals() {
    WebKitWebView* view = view_.get();
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy_cb), this);
    g_signal_connect(view, "create", G_CALLBACK(create_cb), &events_);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(ready_to_show_cb), &events_);
    g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog_cb), &events_);
    g_signal_connect(view, "print", G_CALLBACK(print_cb), &events_);
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(title_cb), &events_);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
    g_signal_connect(view, "close", G_CALLBACK(close_request_cb), &events_);
}

void GtkWebview::disconnect() {
    if (view_) {
        // Matching connect_signals, handlers are removed by both data pointers; a second call, as
        // from the destructor after an explicit disconnect, finds nothing left to remove.
        g_signal_handlers_disconnect_by_data(view_.get(), this);
        g_signal_handlers_disconnect_by_data(view_.get(), &events_);
    }
}

void GtkWebview::load(const std::string& address) {
    webkit_web_view_load_uri(view_.get(), address.c_str());
}

gboolean GtkWebview::on_decide_policy(WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type) {
    // TRUE tells WebKit the decision is made here, whether the navigation is used or ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (events_.allows_navigation(navigation_address(action))) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(response_decision);
        // A type WebKit cannot show, or one the server marks as an attachment, becomes a download;
        // any other response falls through to WebKit's default handling.
        if (!webkit_response_policy_decision_is_mime_type_supported(response_decision) ||
            is_attachment(response)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
    }
    // New-window actions go on to the "create" signal, where they are decided.
    return FALSE;
}

void GtkWebview::on_load_finished() {
    // A load that finishes resets the crash count, so only crashes between two finished loads
    // count against the limit.
    crashes_while_loading_ = 0;
}

// A web process that crashed (or was ended for its memory use) leaves the
// view frozen on its last frame: nothing on the page runs any more, so a boot
// page would never enter the console. Reloading starts a fresh process.
void GtkWebview::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
    // WEBKIT_WEB_PROCESS_TERMINATED_BY_API is left alone; only a crash or an exceeded memory limit
    // leads to a reload.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;  // ended on purpose
    }
    const char* uri = webkit_web_view_get_uri(view_.get());
    const char* why =
        reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "exceeded its memory limit";
    constexpr int RELOADS_WHILE_LOADING = 3;
    // With a limit of 3, crashes one to three each reload; a fourth crash before any load finishes
    // logs and leaves the view as it is.
    if (++crashes_while_loading_ > RELOADS_WHILE_LOADING) {
        std::fprintf(stderr, "[webview] the web process %s again on %s; not reloading\n", why,
                     uri != nullptr ? uri : "(no page)");
        return;
    }
    std::fprintf(stderr, "[webview] the web process %s on %s; reloading\n", why,
                 uri != nullptr ? uri : "(no page)");
    webkit_web_view_reload(view_.get());
}

void GtkWebview::on_load_committed() {
    // Once compositing is on, the flag stays clear and every later commit returns here.
    if (!compositing_deferred_) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(view_.get());
    const std::string_view address = uri != nullptr ? uri : "";
    // The address must start with ASSET_SCHEME followed directly by a colon; a scheme that only
    // begins with those letters does not count as the program's own page.
    const bool own_page =
        address.starts_with(ASSET_SCHEME) && address.substr(ASSET_SCHEME.size()).starts_with(":");
    if (own_page) {
        return;
    }
    compositing_deferred_ = false;
    // Compositing is switched to ALWAYS and never back; returning to the program's own page later
    // keeps it on.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_.get()),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

const char* navigation_address(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    // Both a missing request and a request without a URI give the empty string, never null.
    return uri != nullptr ? uri : "";
}

}  // namespace corvella_shell::framework::gtk
