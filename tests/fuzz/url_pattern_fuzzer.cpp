// Fuzzes pattern construction and matching (page addresses are matched
// against the console's pattern). The first byte picks how the pattern is
// given (one string, a string with a base URL, components, the console
// pattern) and the options; the rest is the pattern text, a newline, and the
// address to match. Properties:
// - any input gives a pattern or an error, and matching answers, never a
//   crash or a hang;
// - test and exec agree, and so do testing an address as text and testing
//   it once parsed;
// - a compiled pattern's component strings compile again, from components,
//   to the same component strings.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/pattern/console_pattern.hpp"
#include "url/pattern/url_pattern.hpp"
#include "url/url.hpp"

namespace {

using namespace corvella_shell::url::pattern;

// Components separated by '\x01', in component order; a component that is
// the single byte '\x02' is left out, as are those after the last one given.
UrlPatternInit init_from(std::string_view text) {
    UrlPatternInit init;
    std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                            &init.hostname, &init.port,     &init.pathname,
                                            &init.search,   &init.hash,     &init.base_url};
    std::size_t field = 0;
    while (field < std::size(fields)) {
        const std::size_t end = text.find('\x01');
        const std::string_view component = text.substr(0, end);
        if (component != "\x02") {
            *fields[field] = std::string(component);
        }
        ++field;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return init;
}

[[noreturn]] void fail(const char* what, const UrlPattern& pattern, const std::string& address) {
    std::fprintf(stderr, "%s\n  pathname pattern: %s\n  address: %s\n", what,
                 pattern.pathname().c_str(), address.c_str());
    std::abort();
}

void check_matching(const UrlPattern& pattern, const std::string& address) {
    const auto tested = pattern.test(address);
    const auto executed = pattern.exec(address);
    if (!tested || !executed || *tested != executed->has_value()) {
        fail("test and exec disagree", pattern, address);
    }
    if (const auto url = corvella_shell::url::parse(address); url && pattern.test(*url) != *tested) {
        fail("the parsed address matches otherwise than its text", pattern, address);
    }
    (void)pattern.exec(address, "https://base.test/dir/");
    const UrlPatternInit components = init_from(address);
    const auto tested_components = pattern.test(components);
    const auto executed_components = pattern.exec(components);
    if (tested_components.has_value() != executed_components.has_value() ||
        (tested_components && *tested_components != executed_components->has_value())) {
        fail("test and exec disagree on components", pattern, address);
    }
}

void check_recompiles(const UrlPattern& pattern, UrlPatternOptions options) {
    UrlPatternInit components;
    components.protocol = pattern.protocol();
    components.username = pattern.username();
    components.password = pattern.password();
    components.hostname = pattern.hostname();
    components.port = pattern.port();
    components.pathname = pattern.pathname();
    components.search = pattern.search();
    components.hash = pattern.hash();
    const auto again = UrlPattern::create(components, std::nullopt, options);
    if (!again) {
        fail("its component strings do not compile", pattern, again.error().message);
    }
    if (again->protocol() != pattern.protocol() || again->username() != pattern.username() ||
        again->password() != pattern.password() || again->hostname() != pattern.hostname() ||
        again->port() != pattern.port() || again->pathname() != pattern.pathname() ||
        again->search() != pattern.search() || again->hash() != pattern.hash()) {
        fail("its component strings compile to other strings", pattern, again->pathname());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string pattern_text(rest.substr(0, newline));
    const std::string address(newline == std::string_view::npos ? std::string_view()
                                                                : rest.substr(newline + 1));
    const UrlPatternOptions options{(mode & 0x10) != 0};
    corvella_shell::Result<UrlPattern> compiled = corvella_shell::fail("unset");
    switch (mode % 4) {
        case 0:
            compiled = UrlPattern::create(pattern_text, std::nullopt, options);
            break;
        case 1:
            compiled = UrlPattern::create(pattern_text, "https://example.com/a/b?c#d", options);
            break;
        case 2:
            compiled = UrlPattern::create(init_from(pattern_text), std::nullopt, options);
            break;
        default:
            if (auto console = compile_console_pattern(pattern_text))
                compiled = console->pattern;
            break;
    }
    if (compiled) {
        check_matching(*compiled, address);
        check_recompiles(*compiled, options);
    }
    return 0;
}
