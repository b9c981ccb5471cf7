#pragma once
// Base64 (RFC 4648, standard alphabet) as minisign files and update
// manifests write it.

#include <optional>
#include <string>
#include <string_view>

namespace corvella_shell::framework::self_update {

// The decoded bytes, or nothing when `text` is not Base64. Trailing "="
// padding is optional; nothing else (no white space) is allowed.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace corvella_shell::framework::self_update
