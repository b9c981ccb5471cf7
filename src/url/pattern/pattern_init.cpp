#include "url/pattern/pattern_init.hpp"

#include <optional>

#include "url/pattern/canonicalize.hpp"
#include "url/pattern/regex_generation.hpp"
#include "url/url.hpp"

namespace corvella_shell::url::pattern {

namespace {

std::string base_value(std::string_view input, InitType type) {
    if (type != InitType::Pattern)
        return std::string(input);
    return escape_pattern_string(input);
}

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

// A relative pathname against a base with an opaque path keeps the base's
// path up to its last '/'.
std::string resolve_against_opaque_base(const std::string& pathname, const Url* base,
                                        InitType type) {
    if (base == nullptr || !base->has_opaque_path() || is_absolute_pathname(pathname, type)) {
        return pathname;
    }
    const std::string base_path = base_value(base->pathname(), type);
    const std::size_t slash = base_path.rfind('/');
    if (slash == std::string::npos)
        return pathname;
    return base_path.substr(0, slash + 1) + pathname;
}

using Canonicalizer = Result<std::string> (*)(std::string_view);

Status set_processed(std::optional<std::string>& target, const std::string& value, InitType type,
                     Canonicalizer canonicalize) {
    if (type == InitType::Pattern) {
        target = value;
        return {};
    }
    auto canonical = canonicalize(value);
    if (!canonical)
        return std::unexpected(canonical.error());
    target = std::move(*canonical);
    return {};
}

Result<std::string> canonicalize_pathname_for(const std::string& pathname,
                                              const std::string& protocol) {
    if (protocol.empty() || is_special_scheme(protocol))
        return canonicalize_pathname(pathname);
    return canonicalize_opaque_pathname(pathname);
}

}  // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
    UrlPatternInit result;
    if (type == InitType::Url) {
        result.protocol = result.username = result.password = result.hostname = "";
        result.port = result.pathname = result.search = result.hash = "";
    }
    std::optional<Url> base;
    if (init.base_url) {
        base = parse(*init.base_url);
        if (!base)
            return fail("invalid base URL '" + *init.base_url + "'");
        inherit_from_base(init, *base, type, result);
    }
    if (init.protocol) {
        const std::string stripped = init.protocol->ends_with(':')
                                         ? init.protocol->substr(0, init.protocol->size() - 1)
                                         : *init.protocol;
        if (Status s = set_processed(result.protocol, stripped, type, canonicalize_protocol); !s) {
            return std::unexpected(s.error());
        }
    }
    if (init.username) {
        if (Status s = set_processed(result.username, *init.username, type, canonicalize_username);
            !s) {
            return std::unexpected(s.error());
        }
    }
    if (init.password) {
        if (Status s = set_processed(result.password, *init.password, type, canonicalize_password);
            !s) {
            return std::unexpected(s.error());
        }
    }
    if (init.hostname) {
        if (Status s = set_processed(result.hostname, *init.hostname, type, canonicalize_hostname);
            !s) {
            return std::unexpected(s.error());
        }
    }
    if (init.port) {
        if (type == InitType::Pattern) {
            result.port = *init.port;
        } else {
            auto port = canonicalize_port(*init.port, result.protocol.value_or(""));
            if (!port)
                return std::unexpected(port.error());
            result.port = std::move(*port);
        }
    }
    if (init.pathname) {
        const std::string pathname =
            resolve_against_opaque_base(*init.pathname, base ? &*base : nullptr, type);
        if (type == InitType::Pattern) {
            result.pathname = pathname;
        } else {
            auto canonical = canonicalize_pathname_for(pathname, result.protocol.value_or(""));
            if (!canonical)
                return std::unexpected(canonical.error());
            result.pathname = std::move(*canonical);
        }
    }
    if (init.search) {
        if (Status s = set_processed(result.search, strip_prefix(*init.search, '?'), type,
                                     canonicalize_search);
            !s) {
            return std::unexpected(s.error());
        }
    }
    if (init.hash) {
        if (Status s =
                set_processed(result.hash, strip_prefix(*init.hash, '#'), type, canonicalize_hash);
            !s) {
            return std::unexpected(s.error());
        }
    }
    return result;
}

}  // namespace corvella_shell::url::pattern
