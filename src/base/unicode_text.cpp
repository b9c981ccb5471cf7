/*
 * Text helpers built on ICU. Lower-casing decodes UTF-8 into UTF-16, turning each invalid sequence
 * into U+FFFD, lowers it with ICU and encodes the result back to UTF-8. Trimming instead steps
 * through the original UTF-8 from both ends with ICU's macros and returns a view into it.
 */
#include "base/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace corvella_shell {
namespace {

constexpr UChar32 replacement_character = 0xFFFD;

// ICU's UTF-8 and UTF-16 macros cast in the C way; keep them in one place.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"

// The code point at `offset` (negative for an invalid sequence), moving
// `offset` past it.
UChar32 next_code_point(std::string_view text, std::int32_t& offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 c = 0;
    // On an invalid or truncated sequence U8_NEXT stores a negative value and still advances
    // offset, so the callers' loops keep moving.
    U8_NEXT(bytes, offset, static_cast<std::int32_t>(text.size()), c);
    return c;
}

// The code point that ends at `end`, moving `end` before it; `start` bounds
// the search.
UChar32 previous_code_point(std::string_view text, std::int32_t start, std::int32_t& end) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 c = 0;
    // U8_PREV never steps below start, so the backward scan stays within what the front scan left.
    U8_PREV(bytes, start, end, c);
    return c;
}

void append_utf16(std::u16string& wide, UChar32 c) {
    UChar units[2];
    std::int32_t used = 0;
    U16_APPEND_UNSAFE(units, used, c);
    wide.append(units, units + used);
}

UChar32 next_utf16_code_point(std::u16string_view wide, std::int32_t& offset) {
    UChar32 c = 0;
    U16_NEXT(wide.data(), offset, static_cast<std::int32_t>(wide.size()), c);
    return c;
}

void append_utf8(std::string& text, UChar32 c) {
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t used = 0;
    U8_APPEND_UNSAFE(bytes, used, c);
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(used));
}

#pragma GCC diagnostic pop

std::u16string to_utf16(std::string_view text) {
    std::u16string wide;
    // A one-to-three-byte or invalid sequence yields one UTF-16 unit and a four-byte one yields
    // two, so the byte count bounds the result.
    wide.reserve(text.size());
    for (std::int32_t offset = 0; offset < static_cast<std::int32_t>(text.size());) {
        const UChar32 c = next_code_point(text, offset);
        append_utf16(wide, c < 0 ? replacement_character : c);
    }
    return wide;
}

std::string to_utf8(std::u16string_view wide) {
    std::string text;
    text.reserve(wide.size());
    for (std::int32_t offset = 0; offset < static_cast<std::int32_t>(wide.size());) {
        append_utf8(text, next_utf16_code_point(wide, offset));
    }
    return text;
}

bool is_white_space(UChar32 c) {
    // Invalid sequences come in negative; treating them as non-space stops trimming there and
    // keeps those bytes.
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string unicode_lowercase(std::string_view text) {
    const std::u16string source = to_utf16(text);
    const auto source_length = static_cast<std::int32_t>(source.size());
    // Lower-casing can grow a text (İ becomes i and a combining dot); ask for
    // the needed size when the first guess is too small.
    std::u16string lowered(source.size() + 16, u'\0');
    // On overflow ICU returns the full length it needs, and the second attempt uses exactly that
    // size.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t needed =
            u_strToLower(lowered.data(), static_cast<std::int32_t>(lowered.size()), source.data(),
                         source_length, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lowered.assign(static_cast<std::size_t>(needed), u'\0');
            continue;
        }
        // Other failures return the input unlowered but still with U+FFFD for invalid bytes; an
        // exact-size buffer has no room for a terminator, which ICU reports as a warning, not a
        // failure.
        if (U_FAILURE(status)) {
            return to_utf8(source);
        }
        lowered.resize(static_cast<std::size_t>(needed));
        return to_utf8(lowered);
    }
    // Reached only if the exact-size buffer overflowed again.
    return to_utf8(source);
}

std::string_view trim_unicode_white_space(std::string_view text) {
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        if (!is_white_space(next_code_point(text, next))) {
            break;
        }
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        if (!is_white_space(previous_code_point(text, begin, previous))) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace corvella_shell
