// libFuzzer target for the URL parser. Every input must parse or fail without
// a crash, and whatever parses must read back to itself: parsing a URL's
// serialisation gives the same serialisation (idempotence).
//
// An input with a line break is read as "base\ninput": the second part is
// parsed against the first, and also given to one of the URL setters of the
// base (chosen by the length of the second part).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

using corvella_shell::url::parse;
using corvella_shell::url::Url;

[[noreturn]] void fail(const char* what, const std::string& href, const std::string& again) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, href.c_str(), again.c_str());
    std::abort();
}

// Reading back the serialisation must give the same URL text, and every
// getter must be callable.
void check_round_trip(const Url& url) {
    const std::string href = url.href();
    const auto again = parse(href);
    if (!again) {
        fail("serialisation does not parse", href, "");
    }
    if (again->href() != href) {
        fail("serialisation is not stable", href, again->href());
    }
    if (again->origin() != url.origin()) {
        fail("origin changed on reparse", url.origin(), again->origin());
    }
    (void)url.protocol();
    (void)url.host();
    (void)url.port();
    (void)url.pathname();
    (void)url.search();
    (void)url.hash();
}

void apply_setter(Url& url, std::string_view value) {
    switch (value.size() % 10) {
        case 0:
            url.set_protocol(value);
            break;
        case 1:
            url.set_username(value);
            break;
        case 2:
            url.set_password(value);
            break;
        case 3:
            url.set_host(value);
            break;
        case 4:
            url.set_hostname(value);
            break;
        case 5:
            url.set_port(value);
            break;
        case 6:
            url.set_pathname(value);
            break;
        case 7:
            url.set_search(value);
            break;
        case 8:
            url.set_hash(value);
            break;
        default:
            url.set_href(value);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = parse(input)) {
        check_round_trip(*url);
    }
    const std::size_t line_break = input.find('\n');
    if (line_break == std::string_view::npos) {
        return 0;
    }
    const auto base = parse(input.substr(0, line_break));
    if (!base) {
        return 0;
    }
    const std::string_view relative = input.substr(line_break + 1);
    if (auto url = parse(relative, &*base)) {
        check_round_trip(*url);
    }
    Url changed = *base;
    apply_setter(changed, relative);
    check_round_trip(changed);
    return 0;
}
