// The basic URL parser (stub until the state machine lands).

#include "url/url.hpp"

namespace corvella_shell::url {

std::optional<Url> parse(std::string_view, const Url*) {
    return std::nullopt;
}

bool parse_with_state_override(std::string_view, Url&, ParseState) {
    return false;
}

std::optional<std::string> domain_to_ascii(std::string_view, bool) {
    return std::nullopt;
}

std::string percent_encode(std::string_view input, PercentEncodeSet, bool) {
    return std::string(input);
}

std::string percent_decode(std::string_view input) {
    return std::string(input);
}

}  // namespace corvella_shell::url
