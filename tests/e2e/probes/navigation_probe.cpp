// A probe that an end-to-end test preloads into the program under test
// (LD_PRELOAD). A page of the program's windows may post an address to the
// script message handler "corvellaE2eLoad":
//   window.webkit.messageHandlers.corvellaE2eLoad.postMessage(address)
// and the probe has that page's webview load the address the way the program
// loads a window's first page (webkit_web_view_load_uri, on the main thread).
// Such a navigation starts on the program's side: the webview reports the new
// address at once. The program's own navigation policy still decides it, but
// the probe carries out an allowing answer HOLD_MS late, as a busy main thread
// would: until then the page that asked still runs, and the calls it made
// right after asking reach the program, and get their answers, while the
// webview already shows the new address.

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

namespace {

using MakeManager = WebKitUserContentManager* (*)();
using LoadUri = void (*)(WebKitWebView*, const gchar*);
using UseDecision = void (*)(WebKitPolicyDecision*);

constexpr const char* HANDLER = "corvellaE2eLoad";
// Where a manager keeps the webview that uses it, once that webview loads.
constexpr const char* VIEW_KEY = "corvella-e2e-view";
constexpr guint HOLD_MS = 1000;

// The address the probe loads and whose allowing answer it holds; main thread.
std::string held_address;

LoadUri real_load_uri() {
    static const auto load =
        reinterpret_cast<LoadUri>(dlsym(RTLD_NEXT, "webkit_web_view_load_uri"));
    return load;
}

UseDecision real_use() {
    static const auto use =
        reinterpret_cast<UseDecision>(dlsym(RTLD_NEXT, "webkit_policy_decision_use"));
    return use;
}

[[gnu::constructor]] void keep_the_probe_to_this_process() {
    unsetenv("LD_PRELOAD");
}

void on_load_asked(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer) {
    auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(manager), VIEW_KEY));
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    if (view == nullptr || !jsc_value_is_string(value)) {
        return;
    }
    gchar* address = jsc_value_to_string(value);
    held_address = address;
    real_load_uri()(view, address);
    g_free(address);
}

// Whether `decision` is about the navigation the probe started (once).
bool is_held(WebKitPolicyDecision* decision) {
    if (held_address.empty() || !WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision)) {
        return false;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (target == nullptr || held_address != target) {
        return false;
    }
    held_address.clear();
    return true;
}

gboolean use_late(gpointer decision) {
    real_use()(static_cast<WebKitPolicyDecision*>(decision));
    g_object_unref(decision);
    return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" WebKitUserContentManager* webkit_user_content_manager_new() {
    static const auto make =
        reinterpret_cast<MakeManager>(dlsym(RTLD_NEXT, "webkit_user_content_manager_new"));
    WebKitUserContentManager* manager = make();
    if (manager != nullptr) {
        g_signal_connect(manager, "script-message-received::corvellaE2eLoad",
                         G_CALLBACK(on_load_asked), nullptr);
        webkit_user_content_manager_register_script_message_handler(manager, HANDLER);
    }
    return manager;
}

extern "C" void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (manager != nullptr) {
        g_object_set_data(G_OBJECT(manager), VIEW_KEY, view);
    }
    real_load_uri()(view, uri);
}

extern "C" void webkit_policy_decision_use(WebKitPolicyDecision* decision) {
    if (is_held(decision)) {
        g_timeout_add(HOLD_MS, use_late, g_object_ref(decision));
        return;
    }
    real_use()(decision);
}
