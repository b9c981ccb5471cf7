// Fuzzes pattern construction and matching (page addresses are matched
// against the console's pattern). The first byte picks how the pattern is
// given (one string, a string with a base URL, components, the console
// pattern, or with 0x20 the console pattern of a host name) and the options;
// the rest is the pattern text, a newline, and the address to match.
// Properties:
// - any input gives a pattern or an error, and matching answers, never a
//   crash or a hang;
// - test and exec agree, and so do testing an address as text and testing
//   it once parsed;
// - the console pattern of a host admits an address exactly when the URL
//   parser reads it as https on that host without a port.
// (Compiling a pattern's component strings again need not give the same
// strings: the standard strips one leading "#" from a hash pattern, "?" from
// a search pattern and ":" from a protocol pattern each time.)

#include <algorithm>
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

// The component strings, "protocol|username|...|hash".
std::string components_of(const UrlPattern& pattern) {
    return pattern.protocol() + '|' + pattern.username() + '|' + pattern.password() + '|' +
           pattern.hostname() + '|' + pattern.port() + '|' + pattern.pathname() + '|' +
           pattern.search() + '|' + pattern.hash();
}

[[noreturn]] void fail(const char* what, const UrlPattern& pattern, const std::string& detail) {
    std::fprintf(stderr, "%s\n  pattern: %s\n  detail:  %s\n", what, components_of(pattern).c_str(),
                 detail.c_str());
    std::abort();
}

void check_matching(const UrlPattern& pattern, const std::string& address) {
    const auto tested = pattern.test(address);
    const auto executed = pattern.exec(address);
    if (!tested || !executed || *tested != executed->has_value()) {
        fail("test and exec disagree", pattern, address);
    }
    if (const auto url = corvella_shell::url::parse(address);
        url && pattern.test(*url) != *tested) {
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

// A host name as the build settings allow it: lower-case labels of letters,
// digits and inner hyphens, the last one starting with a letter (so that it
// is not read as an IPv4 address) and none in the punycode form.
bool is_plain_host(std::string_view host) {
    std::size_t label_start = 0;
    while (true) {
        const std::size_t end = std::min(host.find('.', label_start), host.size());
        const std::string_view label = host.substr(label_start, end - label_start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            label.starts_with("xn--")) {
            return false;
        }
        for (char c : label) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
                return false;
            }
        }
        if (end == host.size()) {
            return label.front() >= 'a' && label.front() <= 'z';
        }
        label_start = end + 1;
    }
}

// The permission table's console pattern admits exactly the https addresses
// of its host on the default port, whatever their user, path, query or
// fragment.
void check_console_admission(std::string_view host, const std::string& address) {
    const auto console = compile_console_pattern("https://" + std::string(host) + "/*");
    if (!console) {
        std::fprintf(stderr, "the console pattern of %.*s does not compile\n",
                     static_cast<int>(host.size()), host.data());
        std::abort();
    }
    const auto url = corvella_shell::url::parse(address);
    const bool expected =
        url && url->protocol() == "https:" && url->hostname() == host && url->port().empty();
    const auto admitted = console->pattern.test(address);
    if (!admitted || *admitted != expected) {
        fail(expected ? "the console pattern refuses a console address"
                      : "the console pattern admits another address",
             console->pattern, address);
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
            if ((mode & 0x20) != 0 && is_plain_host(pattern_text)) {
                check_console_admission(pattern_text, address);
            } else if (auto console = compile_console_pattern(pattern_text)) {
                compiled = console->pattern;
            }
            break;
    }
    if (compiled) {
        check_matching(*compiled, address);
    }
    return 0;
}
