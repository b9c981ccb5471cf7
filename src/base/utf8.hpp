#pragma once
// UTF-8 checks shared by every layer: texts from the system and from pages
// arrive as bytes and are only trusted once they decode.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvella_shell {

// The number of Unicode scalar values in `text`, or nothing when `text` is
// not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF are
// invalid).
std::optional<std::size_t> utf8_scalar_count(std::string_view text);

inline bool is_valid_utf8(std::string_view text) {
    return utf8_scalar_count(text).has_value();
}

// Reads bytes as UTF-8 the way the Encoding Standard's decoder does: every
// invalid sequence (maximal subpart) becomes U+FFFD. Valid input comes back
// unchanged.
std::string to_valid_utf8(std::string_view input);

}  // namespace corvella_shell
