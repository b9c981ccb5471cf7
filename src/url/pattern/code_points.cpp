/*
 * Converts between UTF-8 text and sequences of code points, and tells which code points may form
 * group names. decode_utf8 checks each multi-byte sequence with sequence_length and second_byte_ok
 * before assembling it, so malformed input yields U+FFFD instead of an error. append_utf8 is its
 * inverse, and encode_utf8 only loops over it. The name tests add a few fixed characters to ICU's
 * identifier properties.
 */
#include "url/pattern/code_points.hpp"

#include <unicode/uchar.h>

namespace corvella_shell::url::pattern {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts, or 0 when it cannot start one.
int sequence_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 fall through to 0 because they could only begin overlong two-byte forms; leads
    // above 0xF4 could only give values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Bounds of the second byte: they exclude overlong forms, surrogates and
// code points above U+10FFFF.
bool second_byte_ok(unsigned char lead, unsigned char second) {
    if (lead == 0xE0)
        return second >= 0xA0 && second <= 0xBF;
    if (lead == 0xED)
        return second >= 0x80 && second <= 0x9F;
    if (lead == 0xF0)
        return second >= 0x90 && second <= 0xBF;
    if (lead == 0xF4)
        return second >= 0x80 && second <= 0x8F;
    return second >= 0x80 && second <= 0xBF;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = sequence_length(lead);
        if (length == 1) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // A stray continuation byte, a lead at the very end, or a bad second byte each become one
        // U+FFFD with only one byte consumed, so the next byte is tried as a new lead.
        if (length == 0 || i + 1 >= text.size() ||
            !second_byte_ok(lead, static_cast<unsigned char>(text[i + 1]))) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // 0x7F >> length masks off the lead's length marker. For lead 0xE2 it keeps 0xE2 & 0x0F =
        // 0x2, and with 0x82 0xAC the loop gives ((0x2 << 6) | 0x02) << 6 | 0x2C = 0x20AC.
        char32_t value = lead & (0x7F >> length);
        int consumed = 1;
        bool complete = true;
        for (; consumed < length; ++consumed) {
            if (i + static_cast<std::size_t>(consumed) >= text.size()) {
                complete = false;
                break;
            }
            const auto next =
                static_cast<unsigned char>(text[i + static_cast<std::size_t>(consumed)]);
            if ((next & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            value = (value << 6) | (next & 0x3F);
        }
        out.push_back(complete ? value : kReplacement);
        // On a truncated sequence, consumed stops before the byte that broke it, so that byte is
        // read again: E2 82 41 gives U+FFFD and then 'A'.
        i += static_cast<std::size_t>(consumed);
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    // Expects a scalar value no larger than U+10FFFF. Its range picks one to four bytes: the lead
    // carries the length marker, and each later byte carries six bits.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode_utf8(std::u32string_view code_points) {
    std::string out;
    // One byte per code point is the least the output can take, so this reserve never
    // over-allocates.
    out.reserve(code_points.size());
    for (char32_t c : code_points)
        append_utf8(out, c);
    return out;
}

bool is_name_start(char32_t c) {
    if (c == '$' || c == '_')
        return true;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START) != 0;
}

bool is_name_part(char32_t c) {
    if (c == '$' || c == 0x200C || c == 0x200D)
        return true;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE) != 0;
}

}  // namespace corvella_shell::url::pattern
