/*
 * Completes a pattern or an address given component by component. When a base URL is given it is
 * parsed, and it fills the components the init leaves out, following the order in
 * inherit_from_base. Then each component the init itself names is read through its FieldRule and,
 * for an address, canonicalized. The rules run in a fixed order with protocol first, so the port
 * and pathname rules see the protocol already stored in the result. For an address every component
 * starts as the empty string; for a pattern, unset components stay absent and base values are
 * escaped as pattern text.
 */
#include "url/pattern/pattern_init.hpp"

#include <functional>
#include <optional>
#include <vector>

#include "url/pattern/canonicalize.hpp"
#include "url/pattern/regex_generation.hpp"
#include "url/url.hpp"

namespace corvella_shell::url::pattern {

namespace {

// Pattern text escapes base values so that characters such as ':' or '*' in the base URL match
// literally instead of opening groups; an address keeps them as they are.
std::string base_value(std::string_view input, InitType type) {
    if (type != InitType::Pattern)
        return std::string(input);
    return escape_pattern_string(input);
}

// For a pattern, an escaped slash "\/" or a group opening on a slash "{/" also counts as absolute;
// an address counts only a leading '/'. Empty input is relative.
bool is_absolute_pathname(std::string_view input, InitType type) {
    if (input.empty())
        return false;
    if (input[0] == '/')
        return true;
    if (type == InitType::Url)
        return false;
    if (input.size() < 2)
        return false;
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string strip_prefix(std::string_view value, char prefix) {
    if (!value.empty() && value.front() == prefix)
        value.remove_prefix(1);
    return std::string(value);
}

// Component values that the base URL supplies, each only when the init
// names no component at least as specific.
void inherit_from_base(const UrlPatternInit& init, const Url& base, InitType type,
                       UrlPatternInit& result) {
    const bool has_protocol = init.protocol.has_value();
    const bool has_hostname = init.hostname.has_value();
    const bool has_port = init.port.has_value();
    const bool has_pathname = init.pathname.has_value();
    const bool has_search = init.search.has_value();
    // Each later component is inherited only if none of the components before it, in protocol,
    // hostname, port, pathname, search order, is given. For example, an init giving only a
    // pathname takes the protocol, hostname and port from the base but not its search or hash.
    if (!has_protocol)
        result.protocol = base_value(base.scheme(), type);
    // Credentials are never inherited by a pattern, only by an address.
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port &&
        !init.username) {
        result.username = base_value(base.username(), type);
    }
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port &&
        !init.username && !init.password) {
        result.password = base_value(base.password(), type);
    }
    if (!has_protocol && !has_hostname) {
        // A base without a host yields an empty hostname rather than leaving it unset.
        result.hostname = base_value(base.host_text().value_or(""), type);
    }
    if (!has_protocol && !has_hostname && !has_port)
        result.port = base.port();
    if (!has_protocol && !has_hostname && !has_port && !has_pathname) {
        result.pathname = base_value(base.pathname(), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search) {
        result.search = base_value(base.query().value_or(""), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search && !init.hash) {
        result.hash = base_value(base.fragment().value_or(""), type);
    }
}

// A relative pathname is resolved against the base's path: it keeps the
// base's path up to its last '/' (a base with an opaque path has none).
std::string resolve_against_base(const std::string& pathname, const Url* base, InitType type) {
    // Example: base path "/a/b/c" with pathname "d" gives "/a/b/d". Without a base, for an
    // opaque-path base, or for an absolute pathname, the value is returned unchanged.
    if (base == nullptr || base->has_opaque_path() || is_absolute_pathname(pathname, type)) {
        return pathname;
    }
    // In pattern mode the base path is escaped first, so it joins the pattern text as literal
    // characters.
    const std::string base_path = base_value(base->pathname(), type);
    const std::size_t slash = base_path.rfind('/');
    // A base path with no '/' leaves the pathname relative, as given.
    if (slash == std::string::npos)
        return pathname;
    return base_path.substr(0, slash + 1) + pathname;
}

Result<std::string> canonicalize_pathname_for(const std::string& pathname,
                                              const std::string& protocol) {
    // An empty protocol is treated like a special scheme and gets hierarchical path
    // canonicalization; any other scheme uses the opaque-path form.
    if (protocol.empty() || is_special_scheme(protocol))
        return canonicalize_pathname(pathname);
    return canonicalize_opaque_pathname(pathname);
}

// How one given component enters the result: `prepare` reads the value as
// given (separators dropped, a relative path resolved); an address's value
// is then canonicalized, seeing the components already done (the port and
// the path depend on the protocol).
struct FieldRule {
    // Pointer to the member this rule reads from the init and writes into the result, so one loop
    // handles all eight components.
    std::optional<std::string> UrlPatternInit::*field;
    std::function<std::string(const std::string&)> prepare;
    std::function<Result<std::string>(const std::string&, const UrlPatternInit&)> canonicalize;
};

// The returned lambdas hold the base by pointer, so the rules must be used while the parsed base
// is still alive, as process_init does.
std::vector<FieldRule> field_rules(const Url* base, InitType type) {
    auto as_given = [](const std::string& value) { return value; };
    // Adapts a one-argument canonicalizer to the rule signature, ignoring the components already
    // done.
    auto plain = [](Result<std::string> (*canonicalize)(std::string_view)) {
        return [canonicalize](const std::string& value, const UrlPatternInit&) {
            return canonicalize(value);
        };
    };
    return {
        {&UrlPatternInit::protocol,
         [](const std::string& value) {
             // A protocol given as "https:" is stored as "https".
             return value.ends_with(':') ? value.substr(0, value.size() - 1) : value;
         },
         plain(canonicalize_protocol)},
        {&UrlPatternInit::username, as_given, plain(canonicalize_username)},
        {&UrlPatternInit::password, as_given, plain(canonicalize_password)},
        {&UrlPatternInit::hostname, as_given, plain(canonicalize_hostname)},
        {&UrlPatternInit::port, as_given,
         [](const std::string& value, const UrlPatternInit& done) {
             return canonicalize_port(value, done.protocol.value_or(""));
         }},
        {&UrlPatternInit::pathname,
         [base, type](const std::string& value) { return resolve_against_base(value, base, type); },
         [](const std::string& value, const UrlPatternInit& done) {
             return canonicalize_pathname_for(value, done.protocol.value_or(""));
         }},
        {&UrlPatternInit::search, [](const std::string& value) { return strip_prefix(value, '?'); },
         plain(canonicalize_search)},
        {&UrlPatternInit::hash, [](const std::string& value) { return strip_prefix(value, '#'); },
         plain(canonicalize_hash)},
    };
}

}  // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
    UrlPatternInit result;
    if (type == InitType::Url) {
        // Chained assignment makes every component an empty string, so an address has all eight
        // present before base values or given ones overwrite them.
        result.protocol = result.username = result.password = result.hostname = "";
        result.port = result.pathname = result.search = result.hash = "";
    }
    std::optional<Url> base;
    if (init.base_url) {
        base = parse(*init.base_url);
        // A base URL that cannot be parsed fails the whole init.
        if (!base)
            return fail("invalid base URL '" + *init.base_url + "'");
        inherit_from_base(init, *base, type, result);
    }
    for (const FieldRule& rule : field_rules(base ? &*base : nullptr, type)) {
        // Only the components the init itself names pass through prepare and canonicalize; values
        // set by inherit_from_base are kept as they were set.
        const std::optional<std::string>& given = init.*rule.field;
        if (!given)
            continue;
        std::string value = rule.prepare(*given);
        if (type == InitType::Url) {
            // Passes the partly built result, so a port, for example, is checked against the
            // protocol stored before it. A failure stops processing and returns that error.
            auto canonical = rule.canonicalize(value, result);
            if (!canonical)
                return std::unexpected(canonical.error());
            value = std::move(*canonical);
        }
        result.*rule.field = std::move(value);
    }
    return result;
}

}  // namespace corvella_shell::url::pattern
