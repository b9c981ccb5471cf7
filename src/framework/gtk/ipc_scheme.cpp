#include "framework/gtk/ipc_scheme.hpp"

#include <string>

#include "base/bounded_read.hpp"
#include "framework/glib/gobject_ptr.hpp"
#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/gtk_platform.hpp"
#include "framework/gtk/gtk_window.hpp"

namespace corvella_shell::framework::gtk {
namespace {

void serve_ipc(WebKitURISchemeRequest* request, gpointer) {
    GtkWindowCore* window = window_of(webkit_uri_scheme_request_get_web_view(request));
    if (window == nullptr) {
        finish_ipc_request(request, false, "invalid command bridge call");
        return;
    }
    window->on_bridge_request(request);
}

// Releases the request's reference on the main thread, where WebKit
// objects live.
void release_on_main(WebKitURISchemeRequest* request) {
    gtk_platform().post_to_main([request] { g_object_unref(request); });
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, IPC_SCHEME, serve_ipc, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, IPC_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, IPC_SCHEME);
}

void finish_ipc_request(WebKitURISchemeRequest* request, bool resolved,
                        const nlohmann::json& value) {
    std::string text = bridge_reply(resolved, value);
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

std::optional<std::string> read_ipc_body(WebKitURISchemeRequest* request, std::size_t limit) {
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) {
        return std::nullopt;
    }
    return read_to_end(limit, [&stream](char* buffer, std::size_t size) {
        return g_input_stream_read(stream.get(), buffer, size, nullptr, nullptr);
    });
}

SchemeReplySink::SchemeReplySink(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

SchemeReplySink::~SchemeReplySink() {
    if (request_ != nullptr) {
        release_on_main(request_);
    }
}

void SchemeReplySink::deliver(bool resolved, nlohmann::json value) {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (request == nullptr) {
        return;
    }
    gtk_platform().post_to_main([request, resolved, value = std::move(value)] {
        finish_ipc_request(request, resolved, value);
        g_object_unref(request);
    });
}

}  // namespace corvella_shell::framework::gtk
