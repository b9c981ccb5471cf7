#include "framework/gtk/ipc_scheme.hpp"

#include <string>

#include "framework/glib/gobject_ptr.hpp"
#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/gtk_platform.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/protocol/bridge_call.hpp"
#include "framework/protocol/page_call_request.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// The answer for a request that is not a call of the bridge's relay (a
// sub-frame or a page posting to the scheme itself).
constexpr const char* INVALID_CALL = "invalid command bridge call";

// The call in `request`, read as bridge_call.hpp says: the secret first,
// then at most MAX_CALL_BYTES in all.
std::optional<BridgeCall> read_call(WebKitURISchemeRequest* request, std::string_view secret) {
    if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) {
        return std::nullopt;
    }
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) {
        return std::nullopt;
    }
    return read_bridge_call(
        [&stream](char* buffer, std::size_t size) {
            return g_input_stream_read(stream.get(), buffer, size, nullptr, nullptr);
        },
        secret);
}

// Judges the call by the document that made it, which must still be the
// one the webview shows; then admission and the handler (the host).
void dispatch(GtkWindowCore& window, PageCallHost& host, BridgeCall call,
              WebKitURISchemeRequest* request) {
    Responder responder(call.command, std::make_shared<SchemeReplySink>(request));
    const char* current = webkit_web_view_get_uri(window.webview());
    Result<CommandRequest> command =
        page_call_request(std::move(call), current != nullptr ? current : "", window.label(),
                          WebviewWindow(window.shared_from_this()));
    if (!command) {
        responder.reject(command.error().display());
        return;
    }
    host.dispatch_page_call(std::move(*command), std::move(responder));
}

// `data` is the host the scheme was registered for.
void serve_ipc(WebKitURISchemeRequest* request, gpointer data) {
    GtkWindowCore* window = window_of(webkit_uri_scheme_request_get_web_view(request));
    std::shared_ptr<PageCallHost> host =
        window != nullptr ? static_cast<std::weak_ptr<PageCallHost>*>(data)->lock() : nullptr;
    std::optional<BridgeCall> call =
        host ? read_call(request, host->bridge_secret()) : std::nullopt;
    if (!call) {
        finish_ipc_request(request, false, nlohmann::json(INVALID_CALL).dump());
        return;
    }
    dispatch(*window, *host, std::move(*call), request);
}

// Releases the request's reference on the main thread, where WebKit
// objects live.
void release_on_main(WebKitURISchemeRequest* request) {
    gtk_platform().post_to_main([request] { g_object_unref(request); });
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context, std::weak_ptr<PageCallHost> host) {
    webkit_web_context_register_uri_scheme(
        context, IPC_SCHEME, serve_ipc, new std::weak_ptr<PageCallHost>(std::move(host)),
        [](gpointer data) { delete static_cast<std::weak_ptr<PageCallHost>*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, IPC_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, IPC_SCHEME);
}

void finish_ipc_request(WebKitURISchemeRequest* request, bool resolved,
                        std::string_view value_json) {
    std::string text = bridge_reply(resolved, value_json);
    GBytesPtr body(g_bytes_new(text.data(), text.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The calling page may be on any origin; what admits a call is the
    // secret and the webview, not CORS.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

SchemeReplySink::SchemeReplySink(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

SchemeReplySink::~SchemeReplySink() {
    if (request_ != nullptr) {
        release_on_main(request_);
    }
}

void SchemeReplySink::deliver(bool resolved, std::string json_text) {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (request == nullptr) {
        return;
    }
    gtk_platform().post_to_main([request, resolved, json_text = std::move(json_text)] {
        finish_ipc_request(request, resolved, json_text);
        g_object_unref(request);
    });
}

}  // namespace corvella_shell::framework::gtk
