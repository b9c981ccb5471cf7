#include "url/pattern/canonicalize.hpp"

#include <optional>

#include "url/pattern/code_points.hpp"
#include "url/url.hpp"

namespace corvella_shell::url::pattern {

namespace {

Error invalid_component(std::string_view component, std::string_view value) {
    return Error("invalid " + std::string(component) + " '" + std::string(value) + "'");
}

// A record with an empty opaque path and the given field opened empty:
// the URL parser in query or fragment state then only appends to it. The
// scheme "a" is not special, like a fresh record's empty scheme.
Url record_with_opaque_path(std::string_view suffix) {
    std::optional<Url> url = parse(std::string("a:") + std::string(suffix));
    return url ? *url : Url();
}

// Runs the URL parser from `state` on a record with an empty opaque path
// (and, after `opened`, an empty query or fragment) and reads the result.
template <typename Read>
Result<std::string> canonicalize_in_opaque_record(std::string_view value, std::string_view opened,
                                                  ParseState state, std::string_view component,
                                                  Read read) {
    if (value.empty())
        return std::string();
    Url url = record_with_opaque_path(opened);
    if (!parse_with_state_override(value, url, state))
        return std::unexpected(invalid_component(component, value));
    return read(url);
}

}  // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty())
        return std::string();
    std::optional<Url> url = parse(std::string(value) + "://dummy.test");
    if (!url)
        return std::unexpected(invalid_component("protocol", value));
    return url->scheme();
}

Result<std::string> canonicalize_username(std::string_view value) {
    return percent_encode(value, PercentEncodeSet::Userinfo);
}

Result<std::string> canonicalize_password(std::string_view value) {
    return percent_encode(value, PercentEncodeSet::Userinfo);
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty())
        return std::string();
    // Hostnames read as those of special schemes: domains go through IDNA
    // and forbidden code points are refused, as browsers match them.
    Url url = parse("http://dummy.test").value_or(Url());
    if (!parse_with_state_override(value, url, ParseState::Hostname)) {
        return std::unexpected(invalid_component("hostname", value));
    }
    return url.host_text().value_or("");
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string result;
    for (char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (!is_ascii_hex_digit(code) && c != '[' && c != ']' && c != ':') {
            return std::unexpected(invalid_component("IPv6 hostname", value));
        }
        result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return result;
}

Result<std::string> canonicalize_port(std::string_view value, std::string_view protocol) {
    if (value.empty())
        return std::string();
    // The scheme only tells the parser which port is the default one.
    Url url;
    if (!protocol.empty()) {
        if (auto with_scheme = parse(std::string(protocol) + "://dummy.test"))
            url = *with_scheme;
    }
    if (!parse_with_state_override(value, url, ParseState::Port)) {
        return std::unexpected(invalid_component("port", value));
    }
    return url.port();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty())
        return std::string();
    // A piece of a path must not gain the leading "/" the parser adds, nor
    // lose a leading "." to dot-segment removal: "/-" guards it.
    const bool leading_slash = value.front() == '/';
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    Url url;
    if (!parse_with_state_override(modified, url, ParseState::PathStart)) {
        return std::unexpected(invalid_component("pathname", value));
    }
    std::string result = url.pathname();
    if (!leading_slash)
        result.erase(0, 2);
    return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    return canonicalize_in_opaque_record(value, "", ParseState::OpaquePath, "pathname",
                                         [](const Url& url) { return url.pathname(); });
}

Result<std::string> canonicalize_search(std::string_view value) {
    return canonicalize_in_opaque_record(value, "?", ParseState::Query, "search",
                                         [](const Url& url) { return url.query().value_or(""); });
}

Result<std::string> canonicalize_hash(std::string_view value) {
    return canonicalize_in_opaque_record(
        value, "#", ParseState::Fragment, "hash",
        [](const Url& url) { return url.fragment().value_or(""); });
}

}  // namespace corvella_shell::url::pattern
