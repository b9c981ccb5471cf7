#pragma once
// ASCII and UTF-8 helpers shared by the parser, the host parser and the
// percent-encoder.
// Internal to the URL library.

#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace corvella_shell::url::detail {

inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_ascii_alphanumeric(char c) {
    return is_ascii_digit(c) || is_ascii_alpha(c);
}
inline bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// The value of a hex digit; the caller has checked is_ascii_hex_digit.
inline unsigned hex_value(char c) {
    if (is_ascii_digit(c)) {
        return static_cast<unsigned>(c - '0');
    }
    return static_cast<unsigned>(ascii_lower(c) - 'a' + 10);
}

// The Encoding Standard's UTF-8 decoding with U+FFFD for invalid sequences.
using corvella_shell::to_valid_utf8;

// Reads the code point at `offset` of valid UTF-8 and moves past it.
char32_t next_code_point(std::string_view valid_utf8, std::size_t& offset);

}  // namespace corvella_shell::url::detail
