// The basic URL parser: a state machine over the input's bytes.
//
// The input is first made valid UTF-8. Every state compares only ASCII
// characters, and every byte of a multi-byte sequence belongs to every
// percent-encode set, so walking bytes instead of code points gives the same
// result as the code-point walk of the URL Standard.

#include <algorithm>
#include <utility>

#include "url/characters.hpp"
#include "url/host.hpp"
#include "url/percent_encode.hpp"
#include "url/url.hpp"

namespace corvella_shell::url {

namespace {

// Lies outside the 0 to 255 range that `c_` takes for a byte, because bytes are read as unsigned
// char.
constexpr int kEof = -1;

// Covers every byte up to 0x20, so all C0 controls and space, but not DEL.
bool is_c0_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// Accepts both ':' and '|' as the second character, so "C|" counts as a drive letter.
bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && detail::is_ascii_alpha(text[0]) &&
           (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

// Counts only when the drive is alone or is followed by a slash, backslash, '?' or '#': "C:/x"
// starts with a drive, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view text) {
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) {
        return false;
    }
    if (text.size() == 2) {
        return true;
    }
    const char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return detail::ascii_lower(x) == detail::ascii_lower(y);
           });
}

// Percent-encoded dots count in any case, so "%2E" is a single-dot segment and "%2e%2E" is a
// double-dot segment.
bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
           equals_ignoring_ascii_case(segment, "%2e.") ||
           equals_ignoring_ascii_case(segment, "%2e%2e");
}

// Removes what the parser ignores: leading and trailing C0 controls and spaces
// (only for a fresh parse) and every tab and newline; then repairs UTF-8.
std::string prepare_input(std::string_view input, bool trim) {
    // The constructor trims only when there is no state override, so a setter's value keeps its
    // edge spaces.
    if (trim) {
        while (!input.empty() && is_c0_control_or_space(input.front())) {
            input.remove_prefix(1);
        }
        while (!input.empty() && is_c0_control_or_space(input.back())) {
            input.remove_suffix(1);
        }
    }
    std::string cleaned;
    cleaned.reserve(input.size());
    for (const char c : input) {
        if (!is_tab_or_newline(c)) {
            cleaned += c;
        }
    }
    return detail::to_valid_utf8(cleaned);
}

}  // namespace

// Runs the state machine on one input. Each state is a member function that
// looks at the current byte `c_` and says whether to go on, stop with
// success or fail.
class Parser {
  public:
    // `special_` starts from the URL passed in, because an override run may never pass through a
    // scheme state.
    Parser(std::string_view input, const Url* base, Url& url, std::optional<ParseState> override)
        : input_(prepare_input(input, !override)),
          base_(base),
          url_(url),
          override_(override),
          state_(override.value_or(ParseState::SchemeStart)),
          special_(url.is_special()) {
        // Gives the path one empty segment, which opaque_path() then appends to through
        // path_.front().
        if (override == ParseState::OpaquePath && !url_.opaque_path_) {
            // Starting in the opaque-path state means the path is opaque text.
            url_.opaque_path_ = true;
            url_.path_.assign(1, std::string());
        }
    }

    // For example, reserving 40 segments for "a/../b/.." and keeping none exceeds 2*0+16, so the
    // spare capacity is released.
    bool run() {
        const bool parsed = run_states();
        // Dot segments can leave the reserved segment list mostly empty.
        if (url_.path_.capacity() > 2 * url_.path_.size() + 16) {
            url_.path_.shrink_to_fit();
        }
        return parsed;
    }

  private:
    enum class Step { Continue, Stop, Fail };

    // `pointer_` runs one past the end, so each run shows kEof to some state at least once.
    bool run_states() {
        for (pointer_ = 0;; ++pointer_) {
            c_ = pointer_ < input_.size() ? static_cast<unsigned char>(input_[pointer_]) : kEof;
            const Step step = run_state();
            if (step == Step::Fail) {
                return false;
            }
            if (step == Step::Stop) {
                return true;
            }
            // A state that reconsumes at kEof leaves `pointer_` at size-1. The increment brings it
            // back to size, so the new state sees kEof too before the loop ends.
            if (pointer_ == input_.size()) {
                return true;
            }
        }
    }

    std::string input_;
    const Url* base_;
    Url& url_;
    std::optional<ParseState> override_;
    ParseState state_;
    std::string buffer_;
    // Set by the first '@'. A later '@' marks the earlier buffered text as userinfo, joined with
    // "%40".
    bool at_sign_seen_ = false;
    // A ':' inside "[...]" belongs to an IPv6 address, not to a port.
    bool inside_brackets_ = false;
    // After the first ':' in the userinfo, every further byte, including later colons, goes to the
    // password.
    bool password_token_seen_ = false;
    std::size_t pointer_ = 0;
    // Holds the current byte as 0 to 255, or kEof past the end.
    int c_ = kEof;
    bool special_ = false;

    bool is(char expected) const { return c_ == static_cast<unsigned char>(expected); }
    bool is_eof() const { return c_ == kEof; }
    char ch() const { return static_cast<char>(c_); }
    // The bytes after the current one, or empty at the last byte and at kEof.
    std::string_view remaining() const {
        return pointer_ + 1 < input_.size() ? std::string_view(input_).substr(pointer_ + 1)
                                            : std::string_view();
    }
    std::string_view from_pointer() const {
        return pointer_ < input_.size() ? std::string_view(input_).substr(pointer_)
                                        : std::string_view();
    }
    // Looks one byte ahead without moving the pointer.
    bool remaining_starts_with(char expected) const {
        return pointer_ + 1 < input_.size() && input_[pointer_ + 1] == expected;
    }
    // Steps back one byte so that the next round reads the same byte again,
    // in the new state. Wraps below zero on purpose: the loop increments.
    void reconsume() { --pointer_; }
    bool is_special() const { return special_; }
    // Every scheme change goes through here so that is_special() stays a
    // plain read in the per-byte states.
    void set_scheme(std::string scheme) {
        url_.scheme_ = std::move(scheme);
        special_ = is_special_scheme(url_.scheme_);
    }
    // The characters that end an authority, a host or a path segment.
    bool is_slash() const { return is('/') || (is_special() && is('\\')); }
    bool ends_authority() const { return is_eof() || is_slash() || is('?') || is('#'); }

    Step run_state();
    Step scheme_start();
    Step scheme();
    Step no_scheme();
    Step special_relative_or_authority();
    Step path_or_authority();
    Step relative();
    Step relative_slash();
    Step special_authority_slashes();
    Step special_authority_ignore_slashes();
    Step authority();
    Step host();
    Step port();
    Step file();
    Step file_slash();
    Step file_host();
    Step path_start();
    Step path();
    Step opaque_path();
    Step query();
    Step fragment();

    Step enter_query() {
        url_.query_ = std::string();
        state_ = ParseState::Query;
        return Step::Continue;
    }
    Step enter_fragment() {
        url_.fragment_ = std::string();
        state_ = ParseState::Fragment;
        return Step::Continue;
    }
    // Parses the buffer as the URL's host and moves on to `next`; false
    // (nothing changed) when the buffer holds no valid host.
    bool take_host_from_buffer(ParseState next) {
        // Hosts of non-special schemes are parsed as opaque.
        auto parsed = detail::parse_host(buffer_, !is_special());
        if (!parsed) {
            return false;
        }
        url_.host_ = std::move(parsed);
        buffer_.clear();
        state_ = next;
        return true;
    }
    void copy_authority_from_base() {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
    }
    void shorten_path() {
        auto& path = url_.path_;
        if (url_.scheme_ == "file" && path.size() == 1 &&
            is_normalized_windows_drive_letter(path.front())) {
            return;
        }
        if (!path.empty()) {
            path.pop_back();
        }
    }
    // A reference with neither an authority nor an absolute path starts from
    // the base's path and query: a query or fragment of its own replaces
    // theirs, anything else is a path relative to the base's path.
    Step continue_from_base_path() {
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        if (is('?')) {
            return enter_query();
        }
        if (is('#')) {
            return enter_fragment();
        }
        if (!is_eof()) {
            url_.query_.reset();
            // A file path that names a drive replaces the base's path.
            if (url_.scheme_ == "file" && starts_with_windows_drive_letter(from_pointer())) {
                url_.path_.clear();
            } else {
                shorten_path();
            }
            state_ = ParseState::Path;
            reconsume();
        }
        return Step::Continue;
    }
    // One allocation for the segment list instead of a growing series: every
    // segment ends at a slash before the query, so their count bounds it.
    void reserve_path_segments() {
        // "a/b\c?x/y" has two separators before the '?', so three more segments are reserved.
        // Backslashes are counted for non-special schemes too, which can only reserve too many.
        const std::string_view rest = from_pointer();
        const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
        const auto slashes = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/') +
                                                      std::count(path.begin(), path.end(), '\\'));
        url_.path_.reserve(url_.path_.size() + slashes + 1);
    }
    bool base_is_file() const { return base_ != nullptr && base_->scheme_ == "file"; }
};

Parser::Step Parser::run_state() {
    // Host and Hostname share one function, which differs only in refusing a port colon when the
    // override is Hostname.
    switch (state_) {
        case ParseState::SchemeStart:
            return scheme_start();
        case ParseState::Scheme:
            return scheme();
        case ParseState::NoScheme:
            return no_scheme();
        case ParseState::SpecialRelativeOrAuthority:
            return special_relative_or_authority();
        case ParseState::PathOrAuthority:
            return path_or_authority();
        case ParseState::Relative:
            return relative();
        case ParseState::RelativeSlash:
            return relative_slash();
        case ParseState::SpecialAuthoritySlashes:
            return special_authority_slashes();
        case ParseState::SpecialAuthorityIgnoreSlashes:
            return special_authority_ignore_slashes();
        case ParseState::Authority:
            return authority();
        case ParseState::Host:
        case ParseState::Hostname:
            return host();
        case ParseState::Port:
            return port();
        case ParseState::File:
            return file();
        case ParseState::FileSlash:
            return file_slash();
        case ParseState::FileHost:
            return file_host();
        case ParseState::PathStart:
            return path_start();
        case ParseState::Path:
            return path();
        case ParseState::OpaquePath:
            return opaque_path();
        case ParseState::Query:
            return query();
        case ParseState::Fragment:
            return fragment();
    }
    // Reached only for a value outside the listed states.
    return Step::Fail;
}

Parser::Step Parser::scheme_start() {
    // The scheme is lower-cased as it is read, so "HTTP:" gives "http".
    if (!is_eof() && detail::is_ascii_alpha(ch())) {
        buffer_ += detail::ascii_lower(ch());
        state_ = ParseState::Scheme;
    } else if (!override_) {
        state_ = ParseState::NoScheme;
        reconsume();
    } else {
        // With an override, a scheme must begin with a letter.
        return Step::Fail;
    }
    return Step::Continue;
}

Parser::Step Parser::scheme() {
    if (!is_eof() && (detail::is_ascii_alphanumeric(ch()) || is('+') || is('-') || is('.'))) {
        buffer_ += detail::ascii_lower(ch());
        return Step::Continue;
    }
    if (!is(':')) {
        if (override_) {
            return Step::Fail;
        }
        // Not a scheme after all: read the whole input again as relative.
        buffer_.clear();
        state_ = ParseState::NoScheme;
        // Set to the largest value so that the loop's increment wraps it to 0 and the whole input
        // is read again, from its first byte, in NoScheme.
        pointer_ = static_cast<std::size_t>(-1);
        return Step::Continue;
    }
    if (override_) {
        // A scheme change may not move a URL between special and not special,
        // nor give credentials or a port to a file URL.
        if (url_.is_special() != is_special_scheme(buffer_)) {
            return Step::Stop;
        }
        if ((url_.has_credentials() || url_.port_) && buffer_ == "file") {
            return Step::Stop;
        }
        if (url_.scheme_ == "file" && url_.host_ && url_.host_->empty()) {
            return Step::Stop;
        }
    }
    set_scheme(std::move(buffer_));
    buffer_.clear();
    if (override_) {
        if (url_.port_ && url_.port_ == default_port(url_.scheme_)) {
            url_.port_.reset();
        }
        return Step::Stop;
    }
    if (url_.scheme_ == "file") {
        state_ = ParseState::File;
    } else if (is_special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
        state_ = ParseState::SpecialRelativeOrAuthority;
    } else if (is_special()) {
        state_ = ParseState::SpecialAuthoritySlashes;
    } else if (remaining_starts_with('/')) {
        state_ = ParseState::PathOrAuthority;
        ++pointer_;
    } else {
        // Any other non-special URL, such as "mailto:x", gets an opaque path that starts as one
        // empty segment.
        url_.opaque_path_ = true;
        url_.path_.assign(1, std::string());
        state_ = ParseState::OpaquePath;
    }
    return Step::Continue;
}

Parser::Step Parser::no_scheme() {
    // Without a base nothing relative can be resolved. Against an opaque-path base only a fragment
    // works: "#x" against "mailto:a" keeps its path and query.
    if (base_ == nullptr || (base_->opaque_path_ && !is('#'))) {
        return Step::Fail;
    }
    if (base_->opaque_path_) {
        set_scheme(base_->scheme_);
        url_.opaque_path_ = true;
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        return enter_fragment();
    }
    state_ = base_->scheme_ == "file" ? ParseState::File : ParseState::Relative;
    reconsume();
    return Step::Continue;
}

Parser::Step Parser::special_relative_or_authority() {
    // Against a base of the same special scheme, only "//" begins an authority. "http:foo" against
    // an http base is a relative reference.
    if (is('/') && remaining_starts_with('/')) {
        state_ = ParseState::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        state_ = ParseState::Relative;
        reconsume();
    }
    return Step::Continue;
}

Parser::Step Parser::path_or_authority() {
    if (is('/')) {
        state_ = ParseState::Authority;
    } else {
        state_ = ParseState::Path;
        reconsume();
    }
    return Step::Continue;
}

Parser::Step Parser::relative() {
    set_scheme(base_->scheme_);
    if (is_slash()) {
        state_ = ParseState::RelativeSlash;
        return Step::Continue;
    }
    copy_authority_from_base();
    return continue_from_base_path();
}

Parser::Step Parser::relative_slash() {
    // In special schemes a backslash counts as a slash, so "\\h" begins an authority like "//h".
    if (is_special() && (is('/') || is('\\'))) {
        state_ = ParseState::SpecialAuthorityIgnoreSlashes;
    } else if (is('/')) {
        state_ = ParseState::Authority;
    } else {
        copy_authority_from_base();
        state_ = ParseState::Path;
        reconsume();
    }
    return Step::Continue;
}

Parser::Step Parser::special_authority_slashes() {
    state_ = ParseState::SpecialAuthorityIgnoreSlashes;
    // Consumes "//" when present. Otherwise the byte is reread by the next state, which skips any
    // mix of slashes and backslashes, so "http:h" and "http:\\\h" both reach the host "h".
    if (is('/') && remaining_starts_with('/')) {
        ++pointer_;
    } else {
        reconsume();
    }
    return Step::Continue;
}

Parser::Step Parser::special_authority_ignore_slashes() {
    if (!is('/') && !is('\\')) {
        state_ = ParseState::Authority;
        reconsume();
    }
    return Step::Continue;
}

Parser::Step Parser::authority() {
    if (is('@')) {
        if (at_sign_seen_) {
            // For "a@b@c", the first '@' makes "a" the username. At the second, the buffer "b"
            // becomes "%40b" and is appended, encoded, to the same field, and "c" becomes the
            // host.
            buffer_.insert(0, "%40");
        }
        at_sign_seen_ = true;
        for (const char c : buffer_) {
            if (c == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            std::string& target = password_token_seen_ ? url_.password_ : url_.username_;
            detail::append_percent_encoded(target, static_cast<unsigned char>(c),
                                           PercentEncodeSet::Userinfo);
        }
        buffer_.clear();
        return Step::Continue;
    }
    if (ends_authority()) {
        if (at_sign_seen_ && buffer_.empty()) {
            return Step::Fail;  // credentials without a host
        }
        pointer_ -= buffer_.size() + 1;
        buffer_.clear();
        state_ = ParseState::Host;
        return Step::Continue;
    }
    buffer_ += ch();
    return Step::Continue;
}

Parser::Step Parser::host() {
    // Host setters on file URLs follow the file host rules, which turn "localhost" into an empty
    // host.
    if (override_ && url_.scheme_ == "file") {
        reconsume();
        state_ = ParseState::FileHost;
        return Step::Continue;
    }
    if (is(':') && !inside_brackets_) {
        if (buffer_.empty() || override_ == ParseState::Hostname) {
            return Step::Fail;
        }
        return take_host_from_buffer(ParseState::Port) ? Step::Continue : Step::Fail;
    }
    if (ends_authority()) {
        reconsume();
        if (is_special() && buffer_.empty()) {
            return Step::Fail;
        }
        // A setter may not empty the host of a URL that still has credentials or a port.
        if (override_ && buffer_.empty() && (url_.has_credentials() || url_.port_)) {
            return Step::Fail;
        }
        if (!take_host_from_buffer(ParseState::PathStart)) {
            return Step::Fail;
        }
        return override_ ? Step::Stop : Step::Continue;
    }
    if (is('[')) {
        inside_brackets_ = true;
    } else if (is(']')) {
        inside_brackets_ = false;
    }
    buffer_ += ch();
    return Step::Continue;
}

Parser::Step Parser::port() {
    if (!is_eof() && detail::is_ascii_digit(ch())) {
        // Leading zeros are allowed; anything above 65535 fails below, so the
        // value saturates instead of overflowing.
        buffer_ += ch();
        return Step::Continue;
    }
    // "h:8a" fails in a fresh parse. For a setter, a non-digit just ends the port, so "8a" sets 8.
    if (!(ends_authority() || override_)) {
        return Step::Fail;
    }
    if (!buffer_.empty()) {
        // Leading zeros are dropped before the length check: "0080" is port 80, and "000" reads as
        // "0".
        const auto first_digit = buffer_.find_first_not_of('0');
        const std::string_view digits = first_digit == std::string::npos
                                            ? std::string_view("0")
                                            : std::string_view(buffer_).substr(first_digit);
        if (digits.size() > 5) {
            return Step::Fail;
        }
        unsigned value = 0;
        for (const char digit : digits) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        if (value > 65535) {
            return Step::Fail;
        }
        const auto port = static_cast<std::uint16_t>(value);
        if (default_port(url_.scheme_) == port) {
            url_.port_.reset();
        } else {
            url_.port_ = port;
        }
        buffer_.clear();
        if (override_) {
            return Step::Stop;
        }
    }
    // A setter given no digits fails.
    if (override_) {
        return Step::Fail;
    }
    state_ = ParseState::PathStart;
    reconsume();
    return Step::Continue;
}

Parser::Step Parser::file() {
    set_scheme("file");
    // File URLs always have a host, empty until something sets it.
    url_.host_ = std::string();
    if (is('/') || is('\\')) {
        state_ = ParseState::FileSlash;
        return Step::Continue;
    }
    // A file reference without a leading slash resolves against a file base, taking its host and
    // path.
    if (base_is_file()) {
        url_.host_ = base_->host_;
        return continue_from_base_path();
    }
    state_ = ParseState::Path;
    reconsume();
    return Step::Continue;
}

Parser::Step Parser::file_slash() {
    if (is('/') || is('\\')) {
        state_ = ParseState::FileHost;
        return Step::Continue;
    }
    if (base_is_file()) {
        url_.host_ = base_->host_;
        if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
            is_normalized_windows_drive_letter(base_->path_.front())) {
            url_.path_.push_back(base_->path_.front());
        }
    }
    state_ = ParseState::Path;
    reconsume();
    return Step::Continue;
}

Parser::Step Parser::file_host() {
    if (!(is_eof() || is('/') || is('\\') || is('?') || is('#'))) {
        buffer_ += ch();
        return Step::Continue;
    }
    reconsume();
    if (!override_ && is_windows_drive_letter(buffer_)) {
        // "file://C:/" names a drive, not a host: the buffer becomes the
        // first path segment.
        state_ = ParseState::Path;
        return Step::Continue;
    }
    if (buffer_.empty()) {
        url_.host_ = std::string();
        if (override_) {
            return Step::Stop;
        }
        state_ = ParseState::PathStart;
        return Step::Continue;
    }
    // File hosts go through domain and address parsing, never the opaque host rules.
    auto parsed = detail::parse_host(buffer_, false);
    if (!parsed) {
        return Step::Fail;
    }
    if (*parsed == "localhost") {
        parsed->clear();
    }
    url_.host_ = std::move(parsed);
    if (override_) {
        return Step::Stop;
    }
    buffer_.clear();
    state_ = ParseState::PathStart;
    return Step::Continue;
}

Parser::Step Parser::path_start() {
    // Reserves for the segments before the first '?' or '#'.
    reserve_path_segments();
    if (is_special()) {
        state_ = ParseState::Path;
        // In special URLs a leading slash or backslash is consumed here, so the path state does
        // not begin with an empty segment.
        if (!is('/') && !is('\\')) {
            reconsume();
        }
    } else if (!override_ && is('?')) {
        return enter_query();
    } else if (!override_ && is('#')) {
        return enter_fragment();
    } else if (!is_eof()) {
        state_ = ParseState::Path;
        if (!is('/')) {
            reconsume();
        }
    } else if (override_ && !url_.host_) {
        url_.path_.emplace_back();
    }
    return Step::Continue;
}

Parser::Step Parser::path() {
    // With an override, '?' and '#' are ordinary path bytes that are encoded.
    const bool segment_ends = is_eof() || is_slash() || (!override_ && (is('?') || is('#')));
    if (!segment_ends) {
        detail::append_percent_encoded(buffer_, static_cast<unsigned char>(c_),
                                       PercentEncodeSet::Path);
        return Step::Continue;
    }
    auto& path = url_.path_;
    // ".." removes the last segment. When it does not end in a slash, an empty segment is added so
    // the path ends with "/": "/a/b/.." gives /a/.
    if (is_double_dot_segment(buffer_)) {
        shorten_path();
        if (!is_slash()) {
            path.emplace_back();
        }
    } else if (is_single_dot_segment(buffer_)) {
        if (!is_slash()) {
            path.emplace_back();
        }
    } else {
        // Only the first segment of a file path is normalised, so "C|" becomes "C:".
        if (url_.scheme_ == "file" && path.empty() && is_windows_drive_letter(buffer_)) {
            buffer_[1] = ':';
        }
        path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (is('?')) {
        return enter_query();
    }
    if (is('#')) {
        return enter_fragment();
    }
    return Step::Continue;
}

Parser::Step Parser::opaque_path() {
    if (is('?')) {
        return enter_query();
    }
    if (is('#')) {
        return enter_fragment();
    }
    if (url_.path_.empty()) {
        url_.path_.emplace_back();
    }
    std::string& path = url_.path_.front();
    if (is(' ')) {
        // A space before the query or fragment is encoded so that it survives
        // a round trip through the serialiser.
        path += (remaining_starts_with('?') || remaining_starts_with('#')) ? "%20" : " ";
    } else if (!is_eof()) {
        detail::append_percent_encoded(path, static_cast<unsigned char>(c_),
                                       PercentEncodeSet::C0Control);
    }
    return Step::Continue;
}

Parser::Step Parser::query() {
    // Query bytes are buffered until the end and then encoded all at once, with the special set
    // for special schemes. With an override, '#' stays in the query.
    if (is_eof() || (!override_ && is('#'))) {
        const auto set = is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
        // Covers a query state entered directly by an override, where enter_query() did not run.
        if (!url_.query_) {
            url_.query_.emplace();
        }
        std::string& target = *url_.query_;
        for (const char c : buffer_) {
            detail::append_percent_encoded(target, static_cast<unsigned char>(c), set);
        }
        buffer_.clear();
        if (is('#')) {
            return enter_fragment();
        }
        return Step::Continue;
    }
    buffer_ += ch();
    return Step::Continue;
}

Parser::Step Parser::fragment() {
    // Fragment bytes are encoded one by one as they are read, with no buffering.
    if (!is_eof()) {
        if (!url_.fragment_) {
            url_.fragment_.emplace();
        }
        std::string& target = *url_.fragment_;
        detail::append_percent_encoded(target, static_cast<unsigned char>(c_),
                                       PercentEncodeSet::Fragment);
    }
    return Step::Continue;
}

std::optional<Url> parse(std::string_view input, const Url* base) {
    // A fresh parse starts from an empty Url and trims the input.
    Url url;
    Parser parser(input, base, url, std::nullopt);
    if (!parser.run()) {
        return std::nullopt;
    }
    return url;
}

bool parse_with_state_override(std::string_view input, Url& url, ParseState state_override) {
    // A state override writes into the given `url` itself and resolves nothing against a base.
    Parser parser(input, nullptr, url, state_override);
    return parser.run();
}

}  // namespace corvella_shell::url
