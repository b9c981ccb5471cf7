#pragma once
// How the asset protocol answers one request: from the address the webview
// asks for, through the asset provider's lookup, to the status, content type,
// body and security policy of the response. Everything but the nonces is
// decided here, so that the GTK scheme handler only copies the answer into
// WebKit's response and the path handling can be tested and fuzzed without a
// webview.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/api/assets.hpp"

namespace corvella_shell::framework {

struct AssetResponse {
    unsigned status = 404;  // 200 or 404
    std::string content_type = "text/plain";
    std::string body;
    std::string policy;      // the Content-Security-Policy header; empty: none
    std::string preconnect;  // the Link header naming servers to connect to; empty: none
};

// The asset-provider key for an address on the asset origin: the path with
// a leading "/", percent-escapes left as they are; "/" maps to "/index.html".
std::string asset_key(std::string_view path);

// 200 with the stored file for an address on the asset origin (its host, in
// any letter case, and no port) whose unescaped path names a stored key;
// HTML files get `policy` with fresh nonces from `next_nonce` and the page's
// hash sources (see apply_csp), and a Link header naming the servers the
// page connects to at once (see preconnect_link). Everything else, an address that does not
// parse or whose path unescapes to a NUL included, is 404 with an empty body.
AssetResponse answer_asset_request(std::string_view address, const AssetProvider& assets,
                                   std::string_view policy,
                                   const std::function<std::uint64_t()>& next_nonce);

}  // namespace corvella_shell::framework
