#pragma once
// Code point helpers for pattern strings: patterns are read as sequences of
// Unicode code points (positions count code points, not bytes), while every
// string stored or returned stays UTF-8.

#include <string>
#include <string_view>

namespace corvella_shell::url::pattern {

// Decodes UTF-8; a byte sequence that is not valid UTF-8 becomes U+FFFD, so
// any byte string gives a well-formed sequence of scalar values.
std::u32string decode_utf8(std::string_view text);

std::string encode_utf8(std::u32string_view code_points);
void append_utf8(std::string& out, char32_t code_point);

// Whether a code point may start / continue a group name (JavaScript
// identifier rules: ID_Start, ID_Continue, '$', '_', ZWNJ, ZWJ).
bool is_name_start(char32_t code_point);
bool is_name_part(char32_t code_point);

constexpr bool is_ascii(char32_t code_point) {
    return code_point < 0x80;
}
constexpr bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_hex_digit(char32_t c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace corvella_shell::url::pattern
