// Percent-encoding: the encode sets of the URL Standard, encoding and
// decoding.

#include "url/percent_encode.hpp"

#include "url/characters.hpp"

namespace corvella_shell::url {

namespace detail {

namespace {

// 0x7F and every byte of a multi-byte UTF-8 sequence are above '~', so all of them are encoded in
// every set.
bool is_c0_control_or_above_tilde(unsigned char byte) {
    return byte < 0x20 || byte > 0x7E;
}

bool in_query_set(unsigned char byte) {
    return is_c0_control_or_above_tilde(byte) || byte == ' ' || byte == '"' || byte == '#' ||
           byte == '<' || byte == '>';
}

// Each set below is built on the one before: query, then path, then userinfo, then component.
// Every byte encoded at one level is also encoded at the next.
bool in_path_set(unsigned char byte) {
    return in_query_set(byte) || byte == '?' || byte == '^' || byte == '`' || byte == '{' ||
           byte == '}';
}

bool in_userinfo_set(unsigned char byte) {
    // The range '[' to '^' covers '[', '\', ']' and '^'.
    return in_path_set(byte) || byte == '/' || byte == ':' || byte == ';' || byte == '=' ||
           byte == '@' || (byte >= '[' && byte <= '^') || byte == '|';
}

bool in_component_set(unsigned char byte) {
    // The range '$' to '&' covers '$', '%' and '&'.
    return in_userinfo_set(byte) || (byte >= '$' && byte <= '&') || byte == '+' || byte == ',';
}

}  // namespace

bool in_encode_set(unsigned char byte, PercentEncodeSet set) {
    switch (set) {
        case PercentEncodeSet::C0Control:
            return is_c0_control_or_above_tilde(byte);
        case PercentEncodeSet::Fragment:
            // Fragment is not built on the query set: it adds '`' but leaves '#' alone.
            return is_c0_control_or_above_tilde(byte) || byte == ' ' || byte == '"' ||
                   byte == '<' || byte == '>' || byte == '`';
        case PercentEncodeSet::Query:
            return in_query_set(byte);
        case PercentEncodeSet::SpecialQuery:
            return in_query_set(byte) || byte == '\'';
        case PercentEncodeSet::Path:
            return in_path_set(byte);
        case PercentEncodeSet::Userinfo:
            return in_userinfo_set(byte);
        case PercentEncodeSet::Component:
            return in_component_set(byte);
        case PercentEncodeSet::ApplicationXWwwFormUrlencoded:
            // The range '\'' to ')' covers '\'', '(' and ')'.
            return in_component_set(byte) || byte == '!' || (byte >= '\'' && byte <= ')') ||
                   byte == '~';
    }
    // This is reached only by a value outside the enumerators, and such a value encodes the byte.
    return true;
}

void append_percent_encoded(std::string& out, unsigned char byte, PercentEncodeSet set) {
    if (!in_encode_set(byte, set)) {
        out += static_cast<char>(byte);
        return;
    }
    // Upper-case hex; a space (0x20) gives 0x20 >> 4 = 2 and 0x20 & 0x0F = 0, so it is written as
    // "%20".
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace detail

std::string percent_encode(std::string_view input, PercentEncodeSet set, bool space_as_plus) {
    // The bytes pass through to_valid_utf8 before encoding, so the bytes above 0x7F that are
    // encoded come from that output.
    const std::string valid = detail::to_valid_utf8(input);
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
        // The '+' check comes before the set lookup, so with space_as_plus a space becomes '+'
        // even in sets that would encode it.
        if (space_as_plus && c == ' ') {
            out += '+';
        } else {
            detail::append_percent_encoded(out, static_cast<unsigned char>(c), set);
        }
    }
    return out;
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it: "%2f" becomes '/', while "%zz" and
        // a trailing "%4" are copied through as they are.
        if (input[i] == '%' && i + 2 < input.size() && detail::is_ascii_hex_digit(input[i + 1]) &&
            detail::is_ascii_hex_digit(input[i + 2])) {
            out += static_cast<char>(detail::hex_value(input[i + 1]) * 16 +
                                     detail::hex_value(input[i + 2]));
            i += 2;
        } else {
            out += input[i];
        }
    }
    return out;
}

}  // namespace corvella_shell::url
