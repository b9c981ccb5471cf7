/*
 * Turns embedded-file paths into asset addresses and lookup keys.
 */
#include "framework/api/protocol.hpp"

#include <fmt/format.h>

namespace corvella_shell::framework {

std::string asset_url(std::string_view path) {
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return fmt::format("{}://{}/{}", ASSET_SCHEME, ASSET_HOST, path);
}

std::string asset_key(std::string_view path) {
    // An empty path or "/" gives the index page; "a.js" becomes "/a.js".
    if (path.empty() || path == "/") {
        return "/index.html";
    }
    return path.starts_with('/') ? std::string(path) : fmt::format("/{}", path);
}

}  // namespace corvella_shell::framework
