#pragma once
// Shell-style glob patterns over window and webview labels: `*` (any run of
// characters), `?` (one character), bracket classes (`[abc]`, ranges `[a-z]`,
// negation `[!a]` or `[^a]`) and backslash escapes. A `[` without a closing
// `]` stands for itself. Matching walks the label once per star position
// tried, so it stays polynomial whatever the pattern.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella_shell::url {

class Glob {
  public:
    // Fails only for a bracket range whose end comes before its start
    // ("[z-a]"), which can match nothing and is surely a mistake.
    static std::optional<Glob> compile(std::string_view pattern);

    bool matches(std::string_view label) const;

    const std::string& pattern() const { return pattern_; }

  private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind { Literal, AnyOne, AnyRun, Class } kind = Kind::Literal;
        char32_t literal = 0;
        std::vector<Range> ranges;  // for Class
        bool negated = false;       // for Class

        static Token of(Kind kind, char32_t literal = 0) {
            Token token;
            token.kind = kind;
            token.literal = literal;
            return token;
        }
        bool matches(char32_t c) const;
    };

    std::string pattern_;
    std::vector<Token> tokens_;

    static std::optional<std::size_t> parse_class(const std::u32string& text, std::size_t open,
                                                  Token& token, bool& valid);
};

}  // namespace corvella_shell::url
