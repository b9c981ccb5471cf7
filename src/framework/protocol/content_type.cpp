/*
 * Maps an asset key to a content type by its extension: the text after the last dot of the last
 * path segment, lowercased, looked up linearly in a fixed table, with application/octet-stream as
 * the fallback. is_html_key runs the same lookup, so each extension mapped to text/html counts as
 * HTML.
 */
#include "framework/protocol/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace corvella_shell::framework {
namespace {

std::string lower_extension(std::string_view key) {
    std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    // Only the last segment is searched: "a.b/readme" has no extension, and "x/page.HTML" gives
    // "html".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        // An empty extension, also from a name ending in ".", matches no entry and gives
        // octet-stream.
        return {};
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The size must equal the entry count: more entries fail to compile, and fewer leave empty pairs
// that would match an extensionless key and return an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> CONTENT_TYPES{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"xml", "application/xml"},
}};

}  // namespace

std::string_view content_type_for(std::string_view key) {
    std::string extension = lower_extension(key);
    for (const auto& [known, type] : CONTENT_TYPES) {
        if (known == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

// Compares the looked-up type, so "htm" and any letter case count too.
bool is_html_key(std::string_view key) {
    return content_type_for(key) == "text/html";
}

}  // namespace corvella_shell::framework
