// The URL record: serialiser, URL API getters and setters, origins.

#include "url/url.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace corvella_shell::url {

namespace {

struct SchemePort {
    std::string_view scheme;
    std::optional<std::uint16_t> port;
};

// The special schemes and their default ports ("file" has none).
constexpr std::array<SchemePort, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// A linear search through six entries; an unknown scheme yields nullptr, which default_port and
// is_special_scheme both read as "not special".
const SchemePort* find_special(std::string_view scheme) {
    for (const auto& entry : kSpecialSchemes) {
        if (entry.scheme == scheme) {
            return &entry;
        }
    }
    return nullptr;
}

// The origin of a URL: opaque (nullopt) or the (scheme, host, port) tuple,
// already serialised.
std::optional<std::string> tuple_origin(const Url& url) {
    const std::string& scheme = url.scheme();
    if (scheme == "blob") {
        // A blob URL's origin is that of the http(s) URL its path names.
        auto inner = parse(url.pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return tuple_origin(*inner);
        }
        return std::nullopt;
    }
    if (scheme == "file" || !is_special_scheme(scheme)) {
        return std::nullopt;
    }
    std::string text = fmt::format("{}://{}", scheme, url.host_text().value_or(""));
    if (auto port = url.port_number()) {
        text += ':';
        text += std::to_string(*port);
    }
    return text;
}

// The search and hash setters: an empty value removes `component` (the
// query or the fragment of `url`); any other, less one leading `marker`, is
// parsed into it afresh.
void replace_query_or_fragment(Url& url, std::optional<std::string>& component,
                               std::string_view value, char marker, ParseState state) {
    // An empty value clears the component instead of leaving an empty one, so set_search("") drops
    // the '?' from href.
    if (value.empty()) {
        component.reset();
        return;
    }
    if (value.front() == marker) {
        value.remove_prefix(1);
    }
    // The component is reset to empty first because the state-override parse writes into it.
    component = std::string();
    parse_with_state_override(value, url, state);
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    const SchemePort* entry = find_special(scheme);
    return entry ? entry->port : std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
    return find_special(scheme) != nullptr;
}

Url Url::with_scheme(std::string_view scheme) {
    Url url;
    url.scheme_ = std::string(scheme);
    return url;
}

bool Url::is_special() const {
    return is_special_scheme(scheme_);
}

bool Url::cannot_have_username_password_or_port() const {
    // A URL with no host, an empty host or the "file" scheme cannot carry credentials or a port;
    // the setters below check this.
    return !host_ || host_->empty() || scheme_ == "file";
}

std::string Url::path_text() const {
    if (opaque_path_) {
        // An opaque path is its single stored element; a hierarchical path joins its segments,
        // each prefixed with '/', e.g. {"a", "b"} gives "/a/b" and {} gives "".
        return path_.empty() ? std::string() : path_.front();
    }
    std::string text;
    for (const auto& segment : path_) {
        text += '/';
        text += segment;
    }
    return text;
}

std::string Url::serialize(bool exclude_fragment) const {
    std::string out = scheme_ + ":";
    if (host_) {
        out += "//";
        // Credentials are written only when there is a host, and the ':' only when the password is
        // non-empty, e.g. "u@h" rather than "u:@h".
        if (has_credentials()) {
            out += username_;
            if (!password_.empty()) {
                out += ':';
                out += password_;
            }
            out += '@';
        }
        out += *host_;
        if (port_) {
            out += ':';
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && path_.size() > 1 && path_.front().empty()) {
        // Without "/." the path "//x" would read back as a host.
        out += "/.";
    }
    out += path_text();
    if (query_) {
        out += '?';
        out += *query_;
    }
    if (!exclude_fragment && fragment_) {
        out += '#';
        out += *fragment_;
    }
    return out;
}

std::string Url::href() const {
    return serialize();
}

std::string Url::origin() const {
    return tuple_origin(*this).value_or("null");
}

std::string Url::protocol() const {
    return scheme_ + ":";
}

std::string Url::host() const {
    // With a port this is "host:port"; without a host, "".
    if (!host_) {
        return {};
    }
    if (!port_) {
        return *host_;
    }
    return fmt::format("{}:{}", *host_, *port_);
}

std::string Url::hostname() const {
    return host_.value_or("");
}

std::string Url::port() const {
    return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::pathname() const {
    return path_text();
}

std::string Url::search() const {
    // An empty query gives "" just as an absent one does; href still keeps the bare '?'.
    if (!query_ || query_->empty()) {
        return {};
    }
    return fmt::format("?{}", *query_);
}

std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) {
        return {};
    }
    return fmt::format("#{}", *fragment_);
}

bool Url::set_href(std::string_view value) {
    auto parsed = parse(value);
    if (!parsed) {
        return false;
    }
    *this = std::move(*parsed);
    return true;
}

void Url::set_protocol(std::string_view value) {
    std::string input(value);
    // The SchemeStart state needs the ':' that ends a scheme, so "https" is parsed as "https:".
    input += ':';
    parse_with_state_override(input, *this, ParseState::SchemeStart);
}

void Url::set_username(std::string_view value) {
    if (cannot_have_username_password_or_port()) {
        return;
    }
    username_ = percent_encode(value, PercentEncodeSet::Userinfo);
}

void Url::set_password(std::string_view value) {
    if (cannot_have_username_password_or_port()) {
        return;
    }
    password_ = percent_encode(value, PercentEncodeSet::Userinfo);
}

void Url::set_host(std::string_view value) {
    if (opaque_path_) {
        return;
    }
    parse_with_state_override(value, *this, ParseState::Host);
}

void Url::set_hostname(std::string_view value) {
    if (opaque_path_) {
        return;
    }
    parse_with_state_override(value, *this, ParseState::Hostname);
}

void Url::set_port(std::string_view value) {
    if (cannot_have_username_password_or_port()) {
        return;
    }
    // An empty value removes the port; any other value goes through the Port state, which may
    // ignore it.
    if (value.empty()) {
        port_.reset();
        return;
    }
    parse_with_state_override(value, *this, ParseState::Port);
}

void Url::set_pathname(std::string_view value) {
    if (opaque_path_) {
        return;
    }
    // The path is cleared first so the PathStart parse builds the new segments from nothing
    // instead of appending to the old ones.
    path_.clear();
    parse_with_state_override(value, *this, ParseState::PathStart);
}

void Url::set_search(std::string_view value) {
    replace_query_or_fragment(*this, query_, value, '?', ParseState::Query);
}

void Url::set_hash(std::string_view value) {
    replace_query_or_fragment(*this, fragment_, value, '#', ParseState::Fragment);
}

std::optional<Url> parse(std::string_view input, std::string_view base) {
    // The base text is parsed on its own first; if it is not a URL, the input is never parsed.
    auto base_url = parse(base);
    if (!base_url) {
        return std::nullopt;
    }
    return parse(input, &*base_url);
}

bool same_origin(const Url& a, const Url& b) {
    if (a.scheme() != b.scheme()) {
        return false;
    }
    if (a.host_text() != b.host_text()) {
        return false;
    }
    auto effective_port = [](const Url& url) {
        return url.port_number() ? url.port_number() : default_port(url.scheme());
    };
    return effective_port(a) == effective_port(b);
}

}  // namespace corvella_shell::url
