#pragma once
// URL records as the URL Standard defines them: parsing (the basic URL parser,
// with or without a state override), serialising, the URL API getters and
// setters, origins and host-to-ASCII conversion.
//
// Input is UTF-8. Byte sequences that are not valid UTF-8 are read as U+FFFD
// (the replacement character), as the Encoding Standard's UTF-8 decoder does,
// so every byte string is either a URL or a parse failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella_shell::url {

// The states of the basic URL parser; a state override starts the parser in
// one of them (the URL API setters do).
enum class ParseState {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Hostname,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment
};

// The percent-encode sets of the URL Standard, from the smallest to the
// largest (each one contains the one before it, Fragment and Query apart).
enum class PercentEncodeSet {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
    Userinfo,
    Component,
    ApplicationXWwwFormUrlencoded
};

class Url;

// The API URL parser: parses `input` against the optional `base`. Empty
// optional on failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// Parses `base` first; fails when either text fails.
std::optional<Url> parse(std::string_view input, std::string_view base);

// The basic URL parser with a state override: modifies `url` in place and
// returns false on failure (the record may then be partly changed only where
// the URL Standard itself leaves it so; the setters rely on that). Starting in
// the OpaquePath state turns the URL's path into opaque text first.
bool parse_with_state_override(std::string_view input, Url& url, ParseState state_override);

class Url {
  public:
    Url() = default;
    // A record with this scheme and nothing else, not checked: the starting
    // point for canonicalising one component with a state override.
    static Url with_scheme(std::string_view scheme);

    // URL API getters (the text a browser's URL object shows).
    std::string href() const;
    std::string origin() const;  // serialised origin; "null" for an opaque origin
    std::string protocol() const;
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    std::string host() const;
    std::string hostname() const;
    std::string port() const;  // "" when the URL has no port
    std::string pathname() const;
    std::string search() const;  // "" or "?..."
    std::string hash() const;    // "" or "#..."

    // Record access.
    const std::string& scheme() const { return scheme_; }
    bool has_host() const { return host_.has_value(); }
    // The serialised host (a domain, "1.2.3.4", "[::1]", an opaque host or "").
    const std::optional<std::string>& host_text() const { return host_; }
    std::optional<std::uint16_t> port_number() const { return port_; }
    bool has_opaque_path() const { return opaque_path_; }
    const std::vector<std::string>& path_segments() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool is_special() const;
    bool has_credentials() const { return !username_.empty() || !password_.empty(); }
    // True when the URL may not carry a username, password or port.
    bool cannot_have_username_password_or_port() const;
    // The URL serializer; with `exclude_fragment` the fragment is left out.
    std::string serialize(bool exclude_fragment = false) const;

    // URL API setters. set_href returns false (and leaves the URL unchanged)
    // when the text is not a URL; the others ignore values they cannot use,
    // as the URL API does.
    bool set_href(std::string_view value);
    void set_protocol(std::string_view value);
    void set_username(std::string_view value);
    void set_password(std::string_view value);
    void set_host(std::string_view value);
    void set_hostname(std::string_view value);
    void set_port(std::string_view value);
    void set_pathname(std::string_view value);
    void set_search(std::string_view value);
    void set_hash(std::string_view value);

    friend bool operator==(const Url&, const Url&) = default;

  private:
    friend class Parser;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    bool opaque_path_ = false;
    // An opaque path is held as the single element of path_.
    std::vector<std::string> path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;

    std::string path_text() const;
};

// The default port of a special scheme: http 80, https 443, ws 80, wss 443,
// ftp 21; none for every other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// The URL Standard's domain to ASCII: UTS #46 processing through ICU, then the
// forbidden-domain-code-point check. Empty optional on failure. Without
// `be_strict`, an all-ASCII domain is only lower-cased ("xn--" labels stay as
// written, as browsers keep them), and a domain that needs IDNA processing
// fails when longer than 4096 bytes (no such name can resolve, and ICU's cost
// grows quadratically with the number of labels).
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// UTF-8 percent-encodes every code point of `input` that is in `set`. With
// `space_as_plus`, U+0020 becomes '+' (form encoding).
std::string percent_encode(std::string_view input, PercentEncodeSet set,
                           bool space_as_plus = false);
// Percent-decodes bytes: "%XY" with two hex digits becomes that byte.
std::string percent_decode(std::string_view input);

// Whether two addresses share an origin for the navigation policy: the same
// scheme, equal host texts (or both without a host), and equal ports where a
// missing port stands for the scheme's default port.
bool same_origin(const Url& a, const Url& b);

}  // namespace corvella_shell::url
