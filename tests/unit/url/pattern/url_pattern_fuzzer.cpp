// Fuzzes pattern construction and matching. The first byte picks how the
// pattern is given (one string, a string with a base URL, components, the
// console pattern) and the options; the rest is the pattern text, a newline,
// and the address to match. Any input must give a pattern or an error, and
// matching must answer, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "url/pattern/console_pattern.hpp"
#include "url/pattern/url_pattern.hpp"

namespace {

using namespace corvella_shell::url::pattern;

// Components separated by '\x01', in component order.
UrlPatternInit init_from(std::string_view text) {
    UrlPatternInit init;
    std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                            &init.hostname, &init.port,     &init.pathname,
                                            &init.search,   &init.hash,     &init.base_url};
    std::size_t field = 0;
    while (field < std::size(fields)) {
        const std::size_t end = text.find('\x01');
        *fields[field++] = std::string(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return init;
}

void exercise(const UrlPattern& pattern, const std::string& address) {
    (void)pattern.test(address);
    (void)pattern.exec(address);
    (void)pattern.exec(address, "https://base.test/dir/");
    (void)pattern.test(init_from(address));
    (void)pattern.exec(init_from(address));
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
    if (compiled)
        exercise(*compiled, address);
    return 0;
}
