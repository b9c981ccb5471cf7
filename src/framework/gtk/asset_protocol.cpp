#include "framework/gtk/asset_protocol.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "framework/api/protocol.hpp"
#include "framework/glib/gobject_ptr.hpp"
#include "framework/protocol/content_type.hpp"
#include "framework/protocol/csp.hpp"
#include "framework/protocol/preconnect.hpp"

namespace corvella_shell::framework::gtk {
namespace {

struct AssetSource {
    std::shared_ptr<AssetProvider> assets;
    std::string policy;
};

// The headers that only pages get.
struct PageHeaders {
    std::string policy;
    std::string preconnect;
};

void finish(WebKitURISchemeRequest* request, GBytesPtr body, guint status,
            std::string_view content_type, const PageHeaders* page) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (page != nullptr && !page->policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy", page->policy.c_str());
    }
    if (page != nullptr && !page->preconnect.empty()) {
        soup_message_headers_append(headers, "Link", page->preconnect.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_not_found(WebKitURISchemeRequest* request) {
    finish(request, GBytesPtr(g_bytes_new(nullptr, 0)), 404, "text/plain", nullptr);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto* source = static_cast<const AssetSource*>(data);
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr || !source->assets) {
        if (uri != nullptr) {
            g_uri_unref(uri);
        }
        finish_not_found(request);
        return;
    }
    const char* uri_host = g_uri_get_host(uri);
    bool own_host = uri_host != nullptr && g_ascii_strcasecmp(uri_host, ASSET_HOST.data()) == 0 &&
                    g_uri_get_port(uri) == -1;
    GCharPtr path(g_uri_unescape_string(g_uri_get_path(uri), nullptr));
    g_uri_unref(uri);
    if (!own_host || path == nullptr) {
        finish_not_found(request);
        return;
    }
    std::string key = asset_key(path.get());
    std::optional<std::vector<std::uint8_t>> bytes = source->assets->get(key);
    if (!bytes) {
        finish_not_found(request);
        return;
    }
    std::string_view content_type = content_type_for(key);
    if (!is_html_key(key)) {
        finish(request, GBytesPtr(g_bytes_new(bytes->data(), bytes->size())), 200, content_type,
               nullptr);
        return;
    }
    std::vector<CspHash> hashes = source->assets->page_hashes(key);
    ServedPage page =
        apply_csp(source->policy,
                  std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                  hashes, random_nonce);
    PageHeaders headers{std::move(page.policy),
                        preconnect_link(source->assets->preconnect_addresses(key))};
    finish(request, GBytesPtr(g_bytes_new(page.html.data(), page.html.size())), 200, "text/html",
           &headers);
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
