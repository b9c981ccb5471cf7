/*
 * Builds a URL pattern from either one constructor string or a set of components, then tests or
 * matches addresses against it. create turns the input into a UrlPatternInit, fills every missing
 * component with "*", and compiles eight Component objects in protocol-to-hash order. Protocol is
 * compiled before pathname because the pathname's encoding depends on whether the protocol pattern
 * matches a special scheme. test and exec first reduce the address to eight strings in that same
 * order (Values), and then check each string against the Component at the same index.
 */
#include "url/pattern/url_pattern.hpp"

#include <array>

#include "url/pattern/canonicalize.hpp"
#include "url/pattern/constructor_string.hpp"
#include "url/url.hpp"

namespace corvella_shell::url::pattern {

namespace {

// Accepts "[..." and also "{[" or "\[", so an IPv6 literal inside a group or after an escape is
// still found; a one-character string is never treated as IPv6.
bool hostname_pattern_is_ipv6(std::string_view input) {
    if (input.size() < 2)
        return false;
    if (input[0] == '[')
        return true;
    return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// "file" and non-special schemes have no default port, so this is false for them whatever the port
// text is.
bool is_default_port_of(const std::string& protocol, const std::string& port) {
    const std::optional<std::uint16_t> default_value = default_port(protocol);
    return default_value && port == std::to_string(*default_value);
}

// A string needs a protocol of its own or a base URL; components carry everything themselves, so
// giving a base with them is an error.
Result<UrlPatternInit> init_from_input(const UrlPatternInput& input,
                                       std::optional<std::string_view> base_url) {
    if (const auto* text = std::get_if<std::string>(&input)) {
        auto init = parse_constructor_string(*text);
        if (!init)
            return std::unexpected(init.error());
        if (!base_url && !init->protocol) {
            return fail("a relative URL pattern needs a base URL");
        }
        if (base_url)
            init->base_url = std::string(*base_url);
        return init;
    }
    if (base_url)
        return fail("a base URL cannot be given with pattern components");
    return std::get<UrlPatternInit>(input);
}

}  // namespace

// The eight component values of one address, in component order.
struct UrlPattern::Values {
    std::array<std::string, 8> text;
};

// The first failing step stops the rest, and its error is returned unchanged.
Result<UrlPattern> UrlPattern::create(const UrlPatternInput& input,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options) {
    auto init = init_from_input(input, base_url);
    if (!init)
        return std::unexpected(init.error());
    auto processed_or = process_init(*init, InitType::Pattern);
    if (!processed_or)
        return std::unexpected(processed_or.error());
    UrlPatternInit& processed = *processed_or;
    for (std::optional<std::string>* field :
         {&processed.protocol, &processed.username, &processed.password, &processed.hostname,
          &processed.port, &processed.pathname, &processed.search, &processed.hash}) {
        // A component left unset matches anything: "*" is its wildcard pattern.
        if (!*field)
            *field = "*";
    }
    if (is_special_scheme(*processed.protocol) &&
        is_default_port_of(*processed.protocol, *processed.port)) {
        processed.port = "";
    }

    UrlPattern pattern;
    auto compile = [](Component& target, const std::string& text, const EncodingCallback& encode,
                      const Options& component_options) -> Status {
        auto component = Component::compile(text, encode, component_options);
        if (!component)
            return std::unexpected(component.error());
        target = std::move(*component);
        return {};
    };
    auto port_encoding = [](std::string_view value) { return canonicalize_port(value); };
    Options compile_options = default_options();
    compile_options.ignore_case = options.ignore_case;
    Options path_options = pathname_options();
    path_options.ignore_case = options.ignore_case;

    // Only the pathname, search and hash compile options carry ignore_case; protocol, username,
    // password, hostname and port always use the case-sensitive defaults.
    Status status =
        compile(pattern.protocol_, *processed.protocol, canonicalize_protocol, default_options());
    if (status) {
        status = compile(pattern.username_, *processed.username, canonicalize_username,
                         default_options());
    }
    if (status) {
        status = compile(pattern.password_, *processed.password, canonicalize_password,
                         default_options());
    }
    if (status) {
        status = compile(pattern.hostname_, *processed.hostname,
                         hostname_pattern_is_ipv6(*processed.hostname) ? canonicalize_ipv6_hostname
                                                                       : canonicalize_hostname,
                         hostname_options());
    }
    if (status)
        status = compile(pattern.port_, *processed.port, port_encoding, default_options());
    if (status) {
        // The special-scheme path encoding and path_options apply when the already compiled
        // protocol pattern can match a special scheme; otherwise the path is treated as opaque
        // text.
        if (matches_special_scheme(pattern.protocol_)) {
            status = compile(pattern.pathname_, *processed.pathname, canonicalize_pathname,
                             path_options);
        } else {
            status = compile(pattern.pathname_, *processed.pathname, canonicalize_opaque_pathname,
                             compile_options);
        }
    }
    if (status) {
        status = compile(pattern.search_, *processed.search, canonicalize_search, compile_options);
    }
    if (status)
        status = compile(pattern.hash_, *processed.hash, canonicalize_hash, compile_options);
    if (!status)
        return std::unexpected(status.error());
    return pattern;
}

bool UrlPattern::has_regexp_groups() const {
    for (const Component* component :
         {&protocol_, &username_, &password_, &hostname_, &port_, &pathname_, &search_, &hash_}) {
        if (component->has_regexp_groups())
            return true;
    }
    return false;
}

// Missing host, query or fragment become "" (an absent port is already "" from port()), so a
// pattern of "" matches only their absence or emptiness.
UrlPattern::Values UrlPattern::values_of(const Url& url) {
    return Values{{url.scheme(), url.username(), url.password(), url.host_text().value_or(""),
                   url.port(), url.pathname(), url.query().value_or(""),
                   url.fragment().value_or("")}};
}

Result<std::optional<UrlPattern::Values>> UrlPattern::values_of(
    const UrlPatternInput& input, std::optional<std::string_view> base_url) const {
    if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
        if (base_url)
            return fail("a base URL cannot be given with address components");
        // Components that cannot be canonicalized simply do not match.
        auto applied = process_init(*init, InitType::Url);
        if (!applied)
            return std::optional<Values>();
        return std::optional<Values>(
            Values{{*applied->protocol, *applied->username, *applied->password, *applied->hostname,
                    *applied->port, *applied->pathname, *applied->search, *applied->hash}});
    }
    const std::string& text = std::get<std::string>(input);
    std::optional<Url> url;
    if (base_url) {
        url = parse(text, *base_url);
    } else {
        url = parse(text);
    }
    // Unparsable text, or an unparsable base, also means "no match", not an error.
    if (!url)
        return std::optional<Values>();
    return std::optional<Values>(values_of(*url));
}

bool UrlPattern::all_match(const Values& values) const {
    const std::array<const Component*, 8> components = {
        &protocol_, &username_, &password_, &hostname_, &port_, &pathname_, &search_, &hash_};
    // Index i of components lines up with index i of Values::text, since both follow the same
    // component order.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i]->matches(values.text[i]))
            return false;
    }
    return true;
}

bool UrlPattern::test(const Url& url) const {
    return all_match(values_of(url));
}

Result<bool> UrlPattern::test(const UrlPatternInput& input,
                              std::optional<std::string_view> base_url) const {
    auto values = values_of(input, base_url);
    if (!values)
        return std::unexpected(values.error());
    // The only error is the one values_of reports; an address that cannot be reduced to values
    // tests false.
    return values->has_value() && all_match(**values);
}

Result<std::optional<UrlPatternResult>> UrlPattern::exec(
    const UrlPatternInput& input, std::optional<std::string_view> base_url) const {
    auto values = values_of(input, base_url);
    if (!values)
        return std::unexpected(values.error());
    if (!values->has_value())
        return std::optional<UrlPatternResult>();
    const Values& text = **values;
    UrlPatternResult result;
    // inputs records the input and, when one is given, the base URL text, in that order.
    result.inputs.push_back(input);
    if (base_url)
        result.inputs.emplace_back(std::string(*base_url));
    const std::array<std::pair<const Component*, ComponentResult*>, 8> slots = {{
        {&protocol_, &result.protocol},
        {&username_, &result.username},
        {&password_, &result.password},
        {&hostname_, &result.hostname},
        {&port_, &result.port},
        {&pathname_, &result.pathname},
        {&search_, &result.search},
        {&hash_, &result.hash},
    }};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::optional<Groups> groups = slots[i].first->match(text.text[i]);
        // Any one component that fails makes the whole result empty; components already filled in
        // are discarded with it.
        if (!groups)
            return std::optional<UrlPatternResult>();
        *slots[i].second = ComponentResult{text.text[i], std::move(*groups)};
    }
    return std::optional<UrlPatternResult>(std::move(result));
}

}  // namespace corvella_shell::url::pattern
