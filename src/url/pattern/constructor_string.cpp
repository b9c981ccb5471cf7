/*
 * Splits a URL pattern written as one string into the separate fields of a UrlPatternInit. The
 * input is decoded to code points and tokenized leniently. ConstructorStringParser then walks the
 * tokens with a state machine whose states follow the URL's components. component_start_ marks the
 * token where the current component began, and change_state copies the text from there up to the
 * current token into the field of the state being left. When a later token settles what an earlier
 * stretch was, rewind returns to component_start_ and the same tokens are scanned again in the new
 * state.
 */
#include "url/pattern/constructor_string.hpp"

#include <algorithm>
#include <vector>

#include "url/pattern/canonicalize.hpp"
#include "url/pattern/code_points.hpp"
#include "url/pattern/component.hpp"
#include "url/pattern/tokenizer.hpp"

namespace corvella_shell::url::pattern {

namespace {

enum class State {
    Init,
    Protocol,
    Authority,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
    Done
};

class ConstructorStringParser {
  public:
    ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
        : input_(std::move(input)), tokens_(std::move(tokens)) {}

    Result<UrlPatternInit> run() {
        while (token_index_ < tokens_.size()) {
            // Each pass moves on one token unless change_state or rewind sets this to 0; that way
            // the token opening a new component, or the start being rescanned, is read again.
            token_increment_ = 1;
            if (tokens_[token_index_].type == TokenType::End) {
                // Reaching the end still in Init means no plain ':' appeared, so the whole text is
                // rescanned from the start as pathname, search or hash. For example, "?q=1" skips
                // the '?' and, at the next End, stores search "q=1".
                if (state_ == State::Init) {
                    // No protocol: the pattern is relative.
                    rewind();
                    if (is_hash_prefix()) {
                        change_state(State::Hash, 1);
                    } else if (is_search_prefix()) {
                        change_state(State::Search, 1);
                    } else {
                        change_state(State::Pathname, 0);
                    }
                    token_index_ += token_increment_;
                    continue;
                }
                // Reaching the end in Authority means no '@' was found, so the text after the
                // protocol is rescanned as the hostname, and the next End stores it.
                if (state_ == State::Authority) {
                    // No '@': there is no username or password.
                    rewind_and_set_state(State::Hostname);
                    token_index_ += token_increment_;
                    continue;
                }
                // Any other state stores its text up to the end through change_state and stops the
                // walk.
                change_state(State::Done, 0);
                break;
            }
            if (is_type(TokenType::Open)) {
                // Component boundaries never lie inside "{...}".
                ++group_depth_;
                token_index_ += token_increment_;
                continue;
            }
            if (group_depth_ > 0) {
                // After the depth drops, the Close token still goes through step_state like any
                // other token.
                if (is_type(TokenType::Close)) {
                    --group_depth_;
                } else {
                    token_index_ += token_increment_;
                    continue;
                }
            }
            if (Status step = step_state(); !step)
                return std::unexpected(step.error());
            token_index_ += token_increment_;
        }
        // A hostname given without any port pins the port to the empty value instead of leaving it
        // unset.
        if (result_.hostname && !result_.port)
            result_.port = "";
        return std::move(result_);
    }

  private:
    std::u32string input_;
    std::vector<Token> tokens_;
    UrlPatternInit result_;
    // Token index where the text of the current component begins.
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    std::size_t token_increment_ = 1;
    int group_depth_ = 0;
    // Counts the open '[' in the hostname, so that the colons of an IPv6 address do not start the
    // port.
    int ipv6_bracket_depth_ = 0;
    // Set when the protocol is compiled. It sends a protocol without "//" into Authority, and it
    // makes a skipped pathname default to "/".
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::Init;

    Status step_state() {
        switch (state_) {
            case State::Init:
                // On the first plain ':', the text is rescanned from its start in Protocol, which
                // finds the same ':' and ends the protocol there.
                if (is_non_special_char(token_index_, ":"))
                    rewind_and_set_state(State::Protocol);
                break;
            case State::Protocol:
                if (is_non_special_char(token_index_, ":"))
                    return leave_protocol();
                break;
            case State::Authority:
                // An '@' shows that user info leads the authority, so the text is rescanned as a
                // username. Without one, the first '/', '?' or '#' ends a hostname, which is
                // rescanned from its start.
                if (is_non_special_char(token_index_, "@")) {
                    rewind_and_set_state(State::Username);
                } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
                    rewind_and_set_state(State::Hostname);
                }
                break;
            case State::Username:
                // The first ':' splits the username from the password; a later ':' in Password is
                // plain text.
                if (is_non_special_char(token_index_, ":")) {
                    change_state(State::Password, 1);
                } else if (is_non_special_char(token_index_, "@")) {
                    change_state(State::Hostname, 1);
                }
                break;
            case State::Password:
                if (is_non_special_char(token_index_, "@"))
                    change_state(State::Hostname, 1);
                break;
            case State::Hostname:
                step_hostname();
                break;
            case State::Port:
                if (is_pathname_start()) {
                    change_state(State::Pathname, 0);
                } else if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                }
                break;
            case State::Pathname:
                if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                }
                break;
            case State::Search:
                if (is_hash_prefix())
                    change_state(State::Hash, 1);
                break;
            case State::Hash:
            case State::Done:
                break;
        }
        return {};
    }

    Status leave_protocol() {
        // The protocol decides whether an authority follows and whether the
        // path defaults to "/", so it is compiled right away.
        auto protocol =
            Component::compile(make_component_string(), canonicalize_protocol, default_options());
        if (!protocol)
            return std::unexpected(protocol.error());
        protocol_matches_special_scheme_ = matches_special_scheme(*protocol);
        State next = State::Pathname;
        std::size_t skip = 1;
        // With "//" after the ':', three tokens are skipped. A special scheme enters Authority
        // even without them. Any other protocol continues as a path after skipping only the ':'.
        if (next_is_authority_slashes()) {
            next = State::Authority;
            skip = 3;
        } else if (protocol_matches_special_scheme_) {
            next = State::Authority;
        }
        change_state(next, skip);
        return {};
    }

    void step_hostname() {
        // A ':' inside brackets belongs to an IPv6 address: "[::1]:8080" stores hostname "[::1]"
        // and port "8080".
        if (is_non_special_char(token_index_, "[")) {
            ++ipv6_bracket_depth_;
        } else if (is_non_special_char(token_index_, "]")) {
            --ipv6_bracket_depth_;
        } else if (is_non_special_char(token_index_, ":") && ipv6_bracket_depth_ == 0) {
            change_state(State::Port, 1);
        } else if (is_pathname_start()) {
            change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
            change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
            change_state(State::Hash, 1);
        }
    }

    // Init, Authority and Done own no field, so leaving them stores nothing.
    std::optional<std::string>* field_for(State state) {
        switch (state) {
            case State::Protocol:
                return &result_.protocol;
            case State::Username:
                return &result_.username;
            case State::Password:
                return &result_.password;
            case State::Hostname:
                return &result_.hostname;
            case State::Port:
                return &result_.port;
            case State::Pathname:
                return &result_.pathname;
            case State::Search:
                return &result_.search;
            case State::Hash:
                return &result_.hash;
            default:
                return nullptr;
        }
    }

    static bool in(State state, std::initializer_list<State> states) {
        for (State s : states) {
            if (s == state)
                return true;
        }
        return false;
    }

    void change_state(State new_state, std::size_t skip) {
        // The text from component_start_ up to the current token, with that token left out,
        // becomes the field of the state being left.
        if (auto* field = field_for(state_))
            *field = make_component_string();
        if (state_ != State::Init && new_state != State::Done) {
            // Components skipped over between two given ones are empty.
            using enum State;
            // For example, "foo:/x" goes from Protocol straight to Pathname, so hostname becomes
            // "" rather than staying absent.
            if (in(state_, {Protocol, Authority, Username, Password}) &&
                in(new_state, {Port, Pathname, Search, Hash}) && !result_.hostname) {
                result_.hostname = "";
            }
            if (in(state_, {Protocol, Authority, Username, Password, Hostname, Port}) &&
                in(new_state, {Search, Hash}) && !result_.pathname) {
                result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
            }
            if (in(state_, {Protocol, Authority, Username, Password, Hostname, Port, Pathname}) &&
                new_state == Hash && !result_.search) {
                result_.search = "";
            }
        }
        state_ = new_state;
        token_index_ += skip;
        // Resetting component_start_ and the increment makes the next pass read the first token of
        // the new component.
        component_start_ = token_index_;
        token_increment_ = 0;
    }

    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }

    const Token& safe_token(std::size_t index) const {
        if (index < tokens_.size())
            return tokens_[index];
        // Lookahead past the end reads the last token instead of indexing out of the vector.
        return tokens_.back();
    }
    bool is_type(TokenType type) const { return tokens_[token_index_].type == type; }

    bool is_non_special_char(std::size_t index, std::string_view value) const {
        const Token& token = safe_token(index);
        if (token.value != value)
            return false;
        // Only literal tokens count. Pattern syntax such as a name, a regexp, a group or a
        // wildcard never ends a component, whatever its value.
        return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
               token.type == TokenType::InvalidChar;
    }
    bool next_is_authority_slashes() const {
        return is_non_special_char(token_index_ + 1, "/") &&
               is_non_special_char(token_index_ + 2, "/");
    }
    bool is_pathname_start() const { return is_non_special_char(token_index_, "/"); }
    bool is_hash_prefix() const { return is_non_special_char(token_index_, "#"); }
    bool is_search_prefix() const {
        if (is_non_special_char(token_index_, "?"))
            return true;
        // A '?' of another token type counts as the search prefix only when it does not follow a
        // name, a regexp, a group close or a wildcard. After those it is that part's optional
        // modifier, so in "/:id?" it stays in the pathname.
        if (tokens_[token_index_].value != "?")
            return false;
        // A '?' right after a group is that group's modifier.
        if (token_index_ == 0)
            return true;
        const TokenType previous = safe_token(token_index_ - 1).type;
        return previous != TokenType::Name && previous != TokenType::Regexp &&
               previous != TokenType::Close && previous != TokenType::Asterisk;
    }

    std::string make_component_string() const {
        const std::size_t start = safe_token(component_start_).index;
        // std::max keeps the length at zero, rather than letting it wrap, when the current token
        // lies before the start.
        const std::size_t end = std::max(start, tokens_[token_index_].index);
        // Token indexes count code points, so the slice is taken from the decoded input and then
        // encoded back to UTF-8.
        return encode_utf8(std::u32string_view(input_).substr(start, end - start));
    }
};

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
    // Malformed UTF-8 turns into U+FFFD here, so the tokenizer never sees invalid bytes.
    std::u32string code_points = decode_utf8(input);
    auto tokens = tokenize(code_points, TokenizePolicy::Lenient);
    if (!tokens)
        return std::unexpected(tokens.error());
    return ConstructorStringParser(std::move(code_points), std::move(*tokens)).run();
}

}  // namespace corvella_shell::url::pattern
