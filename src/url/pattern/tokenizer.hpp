#pragma once
// Splits a pattern string into tokens. The strict policy rejects malformed
// syntax; the lenient one (used on whole constructor strings, where ':' or
// '(' may just be part of an address) turns it into invalid-char tokens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell::url::pattern {

enum class TokenType {
    Open,           // '{'
    Close,          // '}'
    Regexp,         // "(...)": value is the text between the parentheses
    Name,           // ":name": value is the name
    Char,           // a code point without special meaning
    EscapedChar,    // "\c": value is c
    OtherModifier,  // '?' or '+'
    Asterisk,       // '*'
    End,            // end of input
    InvalidChar     // only under the lenient policy
};

enum class TokenizePolicy { Strict, Lenient };

struct Token {
    TokenType type = TokenType::InvalidChar;
    std::size_t index = 0;  // position of the first code point, in code points
    std::string value;      // UTF-8
};

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

}  // namespace corvella_shell::url::pattern
