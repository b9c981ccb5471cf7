/*
 * Answers requests on the asset origin. asset_path checks the host and port and unescapes the
 * path, asset_key maps the path to the provider's key, and answer_asset_request fills an
 * AssetResponse with the bytes and a content type. For HTML it also applies the CSP to the body
 * and adds the policy and a preconnect link. An address off the origin, or a key with no asset,
 * gets a default AssetResponse.
 */
#include "framework/protocol/asset_request.hpp"

#include <optional>
#include <vector>

#include "framework/api/protocol.hpp"
#include "framework/glib/gobject_ptr.hpp"
#include "framework/protocol/content_type.hpp"
#include "framework/protocol/csp.hpp"
#include "framework/protocol/preconnect.hpp"

namespace corvella_shell::framework {
namespace {

// The unescaped path of an address on the asset origin, or nothing.
std::optional<std::string> asset_path(std::string_view address) {
    // GLib reads C strings: an address with a NUL in it would be read short.
    if (address.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string text(address);
    // A malformed address yields null, and so no path.
    GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) {
        return std::nullopt;
    }
    const char* host = g_uri_get_host(uri.get());
    // The host compares case-insensitively. g_uri_get_port gives -1 only when no port is written,
    // so an address with any explicit port is refused.
    if (host == nullptr || g_ascii_strcasecmp(host, std::string(ASSET_HOST).c_str()) != 0 ||
        g_uri_get_port(uri.get()) != -1) {
        return std::nullopt;
    }
    // NULL when the path holds an escaped NUL ("%00"), which names no file.
    GCharPtr path(g_uri_unescape_string(g_uri_get_path(uri.get()), nullptr));
    if (!path) {
        return std::nullopt;
    }
    return std::string(path.get());
}

}  // namespace

// "" and "/" become "/index.html", "app.js" becomes "/app.js", and "/css/a.css" stays as it is.
std::string asset_key(std::string_view path) {
    if (path.empty() || path == "/") {
        return "/index.html";
    }
    return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

AssetResponse answer_asset_request(std::string_view address, const AssetProvider& assets,
                                   std::string_view policy,
                                   const std::function<std::uint64_t()>& next_nonce) {
    const std::optional<std::string> path = asset_path(address);
    if (!path) {
        return {};
    }
    const std::string key = asset_key(*path);
    std::optional<std::vector<std::uint8_t>> bytes = assets.get(key);
    if (!bytes) {
        return {};
    }
    AssetResponse response;
    response.status = 200;
    response.content_type = std::string(content_type_for(key));
    response.body.assign(bytes->begin(), bytes->end());
    // HTML pages only: the body is rewritten by apply_csp using the page's known hashes and a
    // nonce drawn from next_nonce.
    if (is_html_key(key)) {
        const std::vector<CspHash> hashes = assets.page_hashes(key);
        ServedPage page = apply_csp(policy, response.body, hashes, next_nonce);
        response.body = std::move(page.html);
        response.policy = std::move(page.policy);
        response.preconnect = preconnect_link(assets.preconnect_addresses(key));
    }
    return response;
}

}  // namespace corvella_shell::framework
