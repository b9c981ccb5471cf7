/*
 * Serves the asset URI scheme inside WebKit. register_asset_protocol installs serve_asset as the
 * scheme's handler, passing a heap AssetSource that WebKit frees through the destroy callback, and
 * marks the scheme secure and CORS-enabled. For each request, serve_asset takes status, type, body
 * and headers from answer_asset_request and wraps them in a WebKitURISchemeResponse.
 */
#include "framework/gtk/asset_protocol.hpp"

#include "framework/api/protocol.hpp"
#include "framework/glib/gobject_ptr.hpp"
#include "framework/protocol/asset_request.hpp"
#include "framework/protocol/csp.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// One instance shared by every request of the scheme; it lives until WebKit calls the destroy
// callback.
struct AssetSource {
    std::shared_ptr<AssetProvider> assets;
    std::string policy;
};

// Copies the answer into WebKit's response.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto* source = static_cast<const AssetSource*>(data);
    AssetResponse answer;
    // Without a provider, the default-constructed AssetResponse is sent as it is.
    if (source->assets) {
        answer = answer_asset_request(webkit_uri_scheme_request_get_uri(request), *source->assets,
                                      source->policy, random_nonce);
    }
    // g_bytes_new copies the body, so the stream does not depend on `answer` after this function
    // returns.
    GBytesPtr body(g_bytes_new(answer.body.data(), answer.body.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Each header is added only when the answer has a value for it.
    if (!answer.policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy", answer.policy.c_str());
    }
    if (!answer.preconnect.empty()) {
        soup_message_headers_append(headers, "Link", answer.preconnect.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_protocol(WebKitWebContext* context, std::shared_ptr<AssetProvider> assets,
                             std::string policy) {
    std::string scheme(ASSET_SCHEME);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_asset, new AssetSource{std::move(assets), std::move(policy)},
        [](gpointer data) { delete static_cast<AssetSource*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace corvella_shell::framework::gtk
