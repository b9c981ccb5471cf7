#pragma once
// The content type the asset protocol sends for an embedded file.

#include <string_view>

namespace corvella_shell::framework {

// By the key's extension (case-insensitive); "application/octet-stream" when
// the extension is unknown.
std::string_view content_type_for(std::string_view key);

// True for keys served as HTML, which get the security policy.
bool is_html_key(std::string_view key);

}  // namespace corvella_shell::framework
