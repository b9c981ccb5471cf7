#include "url/pattern/console_pattern.hpp"

#include "url/pattern/constructor_string.hpp"

namespace corvella_shell::url::pattern {

namespace {

bool absent_or_empty(const std::optional<std::string>& value) {
    return !value || value->empty();
}

}  // namespace

Result<ConsolePattern> compile_console_pattern(std::string_view constructor_text) {
    auto init = parse_constructor_string(constructor_text);
    if (!init)
        return std::unexpected(init.error());
    // As for any pattern written as one string, there is no base to
    // complete a relative one.
    if (!init->protocol)
        return fail("the console pattern needs a protocol");
    if (init->hostname && !init->port)
        init->port = "";
    if (absent_or_empty(init->search))
        init->search = "*";
    if (absent_or_empty(init->hash))
        init->hash = "*";
    if (absent_or_empty(init->pathname) || *init->pathname == "/")
        init->pathname = "*";
    // Components still missing become "*" when the pattern is created.
    auto pattern = UrlPattern::create(*init);
    if (!pattern)
        return std::unexpected(pattern.error());
    return ConsolePattern{std::string(constructor_text), std::move(*pattern)};
}

}  // namespace corvella_shell::url::pattern
