#pragma once
// A URL pattern given component by component (or the components of an
// address to match), and how it is completed from a base URL.

#include <optional>
#include <string>

#include "base/error.hpp"

namespace corvella_shell::url::pattern {

struct UrlPatternInit {
    std::optional<std::string> protocol;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> hostname;
    std::optional<std::string> port;
    std::optional<std::string> pathname;
    std::optional<std::string> search;
    std::optional<std::string> hash;
    std::optional<std::string> base_url;

    friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

// A pattern keeps its components as pattern text (base URL values are
// escaped, nothing is canonicalized yet); an address to match has every
// component canonicalized, and missing ones are empty.
enum class InitType { Pattern, Url };

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

}  // namespace corvella_shell::url::pattern
