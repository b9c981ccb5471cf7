// Glob compilation and matching.

#include "url/glob.hpp"

#include <algorithm>

#include "url/characters.hpp"

namespace corvella_shell::url {

namespace {

std::u32string decode(std::string_view text) {
    const std::string valid = detail::to_valid_utf8(text);
    std::u32string out;
    std::size_t offset = 0;
    while (offset < valid.size()) {
        out += detail::next_code_point(valid, offset);
    }
    return out;
}

}  // namespace

bool Glob::Token::matches(char32_t c) const {
    switch (kind) {
        case Kind::Literal:
            return c == literal;
        case Kind::AnyOne:
            return true;
        case Kind::AnyRun:
            return false;  // handled by the matcher
        case Kind::Class: {
            const bool in_class = std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) {
                return c >= r.first && c <= r.last;
            });
            return in_class != negated;
        }
    }
    return false;
}

// Reads the class that opens at `open`. Returns the index just past its
// closing ']', or nothing when the class is not closed (the '[' is then a
// literal). `valid` turns false for a reversed range.
std::optional<std::size_t> Glob::parse_class(const std::u32string& text, std::size_t open,
                                             Token& token, bool& valid) {
    token = Token::of(Token::Kind::Class);
    std::size_t i = open + 1;
    if (i < text.size() && (text[i] == U'!' || text[i] == U'^')) {
        token.negated = true;
        ++i;
    }
    const std::size_t first_member = i;
    auto read_member = [&](std::size_t& at) {
        if (text[at] == U'\\' && at + 1 < text.size()) {
            ++at;
        }
        return text[at++];
    };
    while (i < text.size()) {
        // A ']' right after the opening (or the negation) is a member.
        if (text[i] == U']' && i != first_member) {
            return i + 1;
        }
        const char32_t first = read_member(i);
        char32_t last = first;
        if (i + 1 < text.size() && text[i] == U'-' && text[i + 1] != U']') {
            ++i;
            last = read_member(i);
            if (last < first) {
                valid = false;
            }
        }
        token.ranges.push_back({first, last});
    }
    return std::nullopt;
}

std::optional<Glob> Glob::compile(std::string_view pattern) {
    Glob glob;
    glob.pattern_ = std::string(pattern);
    const std::u32string text = decode(pattern);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        if (c == U'*') {
            // Consecutive stars mean the same as one.
            if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::Kind::AnyRun) {
                glob.tokens_.push_back(Token::of(Token::Kind::AnyRun));
            }
            ++i;
        } else if (c == U'?') {
            glob.tokens_.push_back(Token::of(Token::Kind::AnyOne));
            ++i;
        } else if (c == U'[') {
            Token token;
            bool valid = true;
            if (auto end = parse_class(text, i, token, valid)) {
                if (!valid) {
                    return std::nullopt;
                }
                glob.tokens_.push_back(std::move(token));
                i = *end;
            } else {
                glob.tokens_.push_back(Token::of(Token::Kind::Literal, U'['));
                ++i;
            }
        } else if (c == U'\\' && i + 1 < text.size()) {
            glob.tokens_.push_back(Token::of(Token::Kind::Literal, text[i + 1]));
            i += 2;
        } else {
            glob.tokens_.push_back(Token::of(Token::Kind::Literal, c));
            ++i;
        }
    }
    return glob;
}

// The usual wildcard walk: on a mismatch, go back to the last star and let it
// swallow one more character. Only the last star is ever revisited, so the
// cost is at most pattern length times label length.
bool Glob::matches(std::string_view label) const {
    const std::u32string text = decode(label);
    std::size_t token = 0;
    std::size_t at = 0;
    std::optional<std::size_t> star_token;
    std::size_t star_at = 0;
    while (at < text.size()) {
        if (token < tokens_.size() && tokens_[token].kind == Token::Kind::AnyRun) {
            star_token = token++;
            star_at = at;
        } else if (token < tokens_.size() && tokens_[token].matches(text[at])) {
            ++token;
            ++at;
        } else if (star_token) {
            token = *star_token + 1;
            at = ++star_at;
        } else {
            return false;
        }
    }
    while (token < tokens_.size() && tokens_[token].kind == Token::Kind::AnyRun) {
        ++token;
    }
    return token == tokens_.size();
}

}  // namespace corvella_shell::url
