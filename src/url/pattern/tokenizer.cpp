/*
 * Splits a pattern, given as code points, into tokens. index_ marks the start of the token being
 * read and next_index_ is the read cursor. Each loop reseeks to index_, reads one code point into
 * code_point_ and dispatches on it, and add_token records the token at index_ and moves index_
 * past it. Token values are re-encoded to UTF-8, while positions count code points, and the list
 * ends with an End token at the input length. In strict mode the first error fails the whole run;
 * lenient mode records an InvalidChar token and continues.
 */
#include "url/pattern/tokenizer.hpp"

#include <fmt/format.h>

#include "url/pattern/code_points.hpp"

namespace corvella_shell::url::pattern {

namespace {

class Tokenizer {
  public:
    Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    Result<std::vector<Token>> run() {
        while (index_ < input_.size()) {
            seek_and_get_next(index_);
            Status step = next_token();
            if (!step)
                return std::unexpected(step.error());
        }
        add_token(TokenType::End, index_, index_, 0);
        return std::move(tokens_);
    }

  private:
    std::u32string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;

    // Reads without a bounds check; every caller first makes sure next_index_ is inside the input.
    void get_next() { code_point_ = input_[next_index_++]; }
    void seek_and_get_next(std::size_t index) {
        next_index_ = index;
        get_next();
    }

    void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
        // The token's position is index_ before it is advanced. Its value may be a sub-range of
        // what it consumes, such as an escaped character, or a name without its ':'.
        tokens_.push_back(
            Token{type, index_, encode_utf8(input_.substr(value_position, value_length))});
        index_ = next_position;
    }
    void add_token_default_length(TokenType type, std::size_t next_position,
                                  std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    void add_token_default(TokenType type) { add_token_default_length(type, next_index_, index_); }

    // Strict parsing refuses the pattern; lenient parsing keeps the text as
    // an invalid-char token and goes on.
    Status tokenizing_error(std::size_t next_position, std::size_t value_position,
                            std::string_view what) {
        if (policy_ == TokenizePolicy::Strict) {
            // The reported position is the start of the failing token, counted in code points.
            return fail(fmt::format("invalid pattern: {} at position {}", what, index_));
        }
        // For a missing name, for example, the token is the ':' and scanning resumes right after
        // it.
        add_token_default_length(TokenType::InvalidChar, next_position, value_position);
        return {};
    }

    Status next_token() {
        switch (code_point_) {
            case '*':
                add_token_default(TokenType::Asterisk);
                return {};
            case '+':
            case '?':
                add_token_default(TokenType::OtherModifier);
                return {};
            case '\\':
                // A backslash as the last code point has nothing to escape.
                if (index_ == input_.size() - 1) {
                    return tokenizing_error(next_index_, index_, "trailing backslash");
                } else {
                    const std::size_t escaped_index = next_index_;
                    get_next();
                    // The token spans both code points but its value is only the escaped one, so
                    // "\:" gives the value ":".
                    add_token_default_length(TokenType::EscapedChar, next_index_, escaped_index);
                    return {};
                }
            case '{':
                add_token_default(TokenType::Open);
                return {};
            case '}':
                add_token_default(TokenType::Close);
                return {};
            case ':':
                return name_token();
            case '(':
                return regexp_token();
            default:
                // Modifiers and braces are classified here, but the parser decides whether they
                // act as such.
                add_token_default(TokenType::Char);
                return {};
        }
    }

    Status name_token() {
        std::size_t name_position = next_index_;
        const std::size_t name_start = name_position;
        while (name_position < input_.size()) {
            seek_and_get_next(name_position);
            // The first code point must be a name start and later ones name parts, so ":id/"
            // yields the name "id" and stops before '/'.
            const bool first = name_position == name_start;
            if (!(first ? is_name_start(code_point_) : is_name_part(code_point_)))
                break;
            name_position = next_index_;
        }
        // Nothing valid follows the ':', as in ":/" or a ':' at the end of the input.
        if (name_position <= name_start) {
            return tokenizing_error(name_start, index_, "missing group name after ':'");
        }
        add_token_default_length(TokenType::Name, name_position, name_start);
        return {};
    }

    Status regexp_token() {
        int depth = 1;
        std::size_t regexp_position = next_index_;
        const std::size_t regexp_start = regexp_position;
        const char* error = nullptr;
        while (regexp_position < input_.size()) {
            seek_and_get_next(regexp_position);
            // Only ASCII is allowed inside a regexp group, escaped characters included.
            if (!is_ascii(code_point_)) {
                error = "non-ASCII character in regular expression group";
                break;
            }
            // Any '?' right after the opening '(' is refused, so "(?:a)" or "(?=a)" fails as a
            // whole group.
            if (regexp_position == regexp_start && code_point_ == '?') {
                error = "regular expression group starts with '?'";
                break;
            }
            if (code_point_ == '\\') {
                if (regexp_position == input_.size() - 1) {
                    error = "trailing backslash in regular expression group";
                    break;
                }
                get_next();
                if (!is_ascii(code_point_)) {
                    error = "non-ASCII character in regular expression group";
                    break;
                }
                // Skips the escaped character, so an escaped parenthesis does not change the
                // depth.
                regexp_position = next_index_;
                continue;
            }
            if (code_point_ == ')') {
                --depth;
                if (depth == 0) {
                    regexp_position = next_index_;
                    break;
                }
            } else if (code_point_ == '(') {
                ++depth;
                // A nested group must be non-capturing, so "(a(b))" fails while "(a(?:b))" passes.
                // A '(' as the last code point has nothing after it to check.
                if (regexp_position == input_.size() - 1) {
                    error = "unterminated group in regular expression";
                    break;
                }
                const std::size_t temporary_position = next_index_;
                get_next();
                if (code_point_ != '?') {
                    error = "capturing group inside a regular expression group";
                    break;
                }
                // Rewinds so the '?' is read again as an ordinary character on the next pass.
                next_index_ = temporary_position;
            }
            regexp_position = next_index_;
        }
        if (error != nullptr)
            return tokenizing_error(regexp_start, index_, error);
        // Running out of input before the matching ')' leaves the depth above zero.
        if (depth != 0)
            return tokenizing_error(regexp_start, index_, "unbalanced parentheses");
        // regexp_position is past the closing ')', which is excluded. For "(\d+)" at position 0,
        // the start is 1 and the scan ends at 5, giving length 3 and the value "\d+".
        const std::size_t regexp_length = regexp_position - regexp_start - 1;
        if (regexp_length == 0) {
            // For example, "()".
            return tokenizing_error(regexp_start, index_, "empty regular expression group");
        }
        add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
        return {};
    }
};

}  // namespace

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

}  // namespace corvella_shell::url::pattern
