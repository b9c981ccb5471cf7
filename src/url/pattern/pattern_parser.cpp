/*
 * Parses one component's pattern string into parts. The input is decoded to code points and
 * tokenized strictly, and a PatternParser walks the tokens from left to right. Literal characters
 * collect in a pending buffer, which is encoded through the caller's callback and flushed as a
 * single FixedText part before each group is added and at the end. Each group gets its explicit
 * name or the next number from a counter, and a name repeated within the pattern fails the parse.
 * The token list ends with an End token, which the last step must consume.
 */
#include "url/pattern/pattern_parser.hpp"

#include <optional>
#include <unordered_set>

#include "url/pattern/code_points.hpp"
#include "url/pattern/regex_generation.hpp"
#include "url/pattern/tokenizer.hpp"

namespace corvella_shell::url::pattern {

// With delimiter "/" this gives "[^\/]+?", since escape_regexp_string escapes '/'.
std::string segment_wildcard_regexp(const Options& options) {
    return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

namespace {

class PatternParser {
  public:
    // options and encode are kept by reference, so they must outlive the parser;
    // parse_pattern_string builds the parser and runs it in one expression.
    PatternParser(std::vector<Token> tokens, const Options& options, const EncodingCallback& encode)
        : tokens_(std::move(tokens)),
          options_(options),
          encode_(encode),
          segment_wildcard_(segment_wildcard_regexp(options)) {}

    Result<std::vector<Part>> run() {
        while (index_ < tokens_.size()) {
            Status step = parse_next();
            if (!step)
                return std::unexpected(step.error());
        }
        return std::move(parts_);
    }

  private:
    std::vector<Token> tokens_;
    const Options& options_;
    const EncodingCallback& encode_;
    std::string segment_wildcard_;
    std::vector<Part> parts_;
    std::string pending_fixed_;
    // Position of the next unconsumed token; it only ever moves forward.
    std::size_t index_ = 0;
    // Counter for unnamed groups, giving "0", "1" and so on in the order the groups appear.
    int next_numeric_name_ = 0;
    // Every group name used so far, kept to reject duplicates.
    std::unordered_set<std::string> names_;

    // Returned pointers stay valid because tokens_ is never changed after construction.
    const Token* try_consume(TokenType type) {
        if (index_ >= tokens_.size() || tokens_[index_].type != type)
            return nullptr;
        return &tokens_[index_++];
    }
    const Token* try_consume_modifier() {
        if (const Token* token = try_consume(TokenType::OtherModifier))
            return token;
        return try_consume(TokenType::Asterisk);
    }
    // An asterisk is a full wildcard only when no name precedes it. After ":name" it is left to be
    // read as the modifier, so ":id*" is a segment named id repeated zero or more times.
    const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
        const Token* token = try_consume(TokenType::Regexp);
        if (name_token == nullptr && token == nullptr)
            token = try_consume(TokenType::Asterisk);
        return token;
    }
    Status consume_required(TokenType type) {
        if (try_consume(type) != nullptr)
            return {};
        // Past the end of the tokens, the reported position is 0.
        const std::size_t at = index_ < tokens_.size() ? tokens_[index_].index : 0;
        return fail("invalid pattern: unexpected token at position " + std::to_string(at));
    }
    // Gathers a run of plain and escaped characters; an escaped token's value is only the
    // character after the backslash.
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_consume(TokenType::Char);
            if (token == nullptr)
                token = try_consume(TokenType::EscapedChar);
            if (token == nullptr)
                break;
            result += token->value;
        }
        return result;
    }

    // One step: "<prefix char><name><regexp><modifier>", plain text, or a
    // "{...}" group, or the end.
    Status parse_next() {
        // All three are tried before deciding, so a single character directly before a name or
        // regexp can become that group's prefix.
        const Token* char_token = try_consume(TokenType::Char);
        const Token* name_token = try_consume(TokenType::Name);
        const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        if (name_token != nullptr || regexp_or_wildcard != nullptr) {
            std::string prefix = char_token != nullptr ? char_token->value : std::string();
            // Only the component's prefix character becomes the group's prefix. In a pathname,
            // "/:id" yields prefix "/", while "a:id" sends 'a' to the fixed text.
            if (!prefix.empty() && prefix != options_.prefix) {
                pending_fixed_ += prefix;
                prefix.clear();
            }
            // Fixed text before the group, including a rejected prefix character, is flushed first
            // so the parts stay in source order.
            if (Status flushed = flush_pending_fixed(); !flushed)
                return flushed;
            const Token* modifier = try_consume_modifier();
            return add_part(prefix, name_token, regexp_or_wildcard, "", modifier);
        }
        // A character not followed by a group is fixed text. It is only buffered here, so adjacent
        // characters form one part.
        const Token* fixed = char_token;
        if (fixed == nullptr)
            fixed = try_consume(TokenType::EscapedChar);
        if (fixed != nullptr) {
            pending_fixed_ += fixed->value;
            return {};
        }
        if (try_consume(TokenType::Open) != nullptr) {
            // Inside braces, all text before the name is the prefix and all text after the regexp
            // is the suffix.
            std::string prefix = consume_text();
            name_token = try_consume(TokenType::Name);
            regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
            std::string suffix = consume_text();
            if (Status closed = consume_required(TokenType::Close); !closed)
                return closed;
            const Token* modifier = try_consume_modifier();
            return add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier);
        }
        // Any other token here, such as a stray modifier, a '}' or an invalid char, makes the
        // required End fail with that token's position.
        if (Status flushed = flush_pending_fixed(); !flushed)
            return flushed;
        return consume_required(TokenType::End);
    }

    Status flush_pending_fixed() {
        if (pending_fixed_.empty())
            return {};
        // On an encoding failure the buffer is left as it is, and the error ends the parse.
        auto encoded = encode_(pending_fixed_);
        if (!encoded)
            return std::unexpected(encoded.error());
        pending_fixed_.clear();
        parts_.push_back(
            Part{PartType::FixedText, std::move(*encoded), Modifier::None, "", "", ""});
        return {};
    }

    static Modifier modifier_of(const Token* token) {
        if (token == nullptr)
            return Modifier::None;
        if (token->value == "?")
            return Modifier::Optional;
        if (token->value == "*")
            return Modifier::ZeroOrMore;
        // Any other modifier token here is "+".
        return Modifier::OneOrMore;
    }

    Status add_part(const std::string& prefix, const Token* name_token,
                    const Token* regexp_or_wildcard, const std::string& suffix,
                    const Token* modifier_token) {
        const Modifier modifier = modifier_of(modifier_token);
        // With neither a name nor a regexp, consume_text has already taken all the text in the
        // braces, so the suffix is empty and the prefix is the whole content.
        if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == Modifier::None) {
            // A plain "{text}" group joins the surrounding fixed text.
            pending_fixed_ += prefix;
            return {};
        }
        if (Status flushed = flush_pending_fixed(); !flushed)
            return flushed;
        if (name_token == nullptr && regexp_or_wildcard == nullptr) {
            // "{text}?": modified fixed text is a part of its own.
            if (prefix.empty())
                return {};
            // A modified "{text}" is encoded on its own, so "{s}?" becomes an optional FixedText
            // "s", while "{}?" adds nothing.
            auto encoded = encode_(prefix);
            if (!encoded)
                return std::unexpected(encoded.error());
            parts_.push_back(Part{PartType::FixedText, std::move(*encoded), modifier, "", "", ""});
            return {};
        }
        std::string regexp_value;
        // A name alone matches one segment and a lone asterisk matches everything; otherwise the
        // custom regexp text is used.
        if (regexp_or_wildcard == nullptr) {
            regexp_value = segment_wildcard_;
        } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
            regexp_value = kFullWildcardRegexp;
        } else {
            regexp_value = regexp_or_wildcard->value;
        }
        PartType type = PartType::Regexp;
        // A custom regexp spelled the same as a wildcard is stored as that wildcard, so "(.*)"
        // becomes a FullWildcard. Wildcard parts keep an empty value, and their regexp is rebuilt
        // from the options.
        if (regexp_value == segment_wildcard_) {
            type = PartType::SegmentWildcard;
            regexp_value.clear();
        } else if (regexp_value == kFullWildcardRegexp) {
            type = PartType::FullWildcard;
            regexp_value.clear();
        }
        std::string name;
        if (name_token != nullptr) {
            name = name_token->value;
        } else {
            // Unnamed groups take numeric names, which generate_pattern_string relies on to leave
            // them out when writing the pattern back.
            name = std::to_string(next_numeric_name_++);
        }
        // A name used twice, as in ":a/:a", fails the parse.
        if (!names_.insert(name).second)
            return fail("invalid pattern: duplicate group name '" + name + "'");
        // The prefix and suffix are encoded separately from the fixed text around them.
        auto encoded_prefix = encode_(prefix);
        if (!encoded_prefix)
            return std::unexpected(encoded_prefix.error());
        auto encoded_suffix = encode_(suffix);
        if (!encoded_suffix)
            return std::unexpected(encoded_suffix.error());
        parts_.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                              std::move(*encoded_prefix), std::move(*encoded_suffix)});
        return {};
    }
};

}  // namespace

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const Options& options,
                                               const EncodingCallback& encode) {
    // The tokenizer works on code points, so the input is decoded from UTF-8 first. Strict
    // tokenizing turns malformed syntax into an error instead of invalid-char tokens.
    auto tokens = tokenize(decode_utf8(input), TokenizePolicy::Strict);
    if (!tokens)
        return std::unexpected(tokens.error());
    return PatternParser(std::move(*tokens), options, encode).run();
}

}  // namespace corvella_shell::url::pattern
