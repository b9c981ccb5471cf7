#pragma once
// Unicode-aware text helpers for texts that come from outside the program
// (panic messages, page titles). Invalid UTF-8 never stops them.

#include <string>
#include <string_view>

namespace corvella_shell {

// Full Unicode lower-casing (root locale), so that a marker is found in any
// capitalisation. Invalid UTF-8 sequences become U+FFFD in the result.
std::string unicode_lowercase(std::string_view text);

// `text` without its leading and trailing characters of the Unicode
// White_Space property (space, tab, line breaks, no-break space, ideographic
// space...). The bytes in between are kept as they are.
std::string_view trim_unicode_white_space(std::string_view text);

// True when `text` is empty or made only of White_Space characters.
inline bool is_unicode_blank(std::string_view text) {
    return trim_unicode_white_space(text).empty();
}

}  // namespace corvella_shell
