#pragma once
// The console's URL pattern for the permission table: written as one
// address-like string ("https://<service host>/*") and compiled once per
// grant at start-up.

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "url/pattern/url_pattern.hpp"

namespace corvella_shell::url::pattern {

struct ConsolePattern {
    std::string constructor_text;
    UrlPattern pattern;
};

// Reads the text as a constructor string; a hostname without a port admits
// only the default port; an empty or missing search or hash admits any; a
// missing, empty or "/" pathname admits any path; other missing components
// admit anything.
Result<ConsolePattern> compile_console_pattern(std::string_view constructor_text);

}  // namespace corvella_shell::url::pattern
