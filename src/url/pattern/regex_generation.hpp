#pragma once
// Turns a part list back into text: the ECMAScript regular expression that
// matches a component (with the list of its group names, in capture order)
// and the normalized pattern string that the pattern's getters return.

#include <string>
#include <string_view>
#include <vector>

#include "url/pattern/pattern_parser.hpp"

namespace corvella_shell::url::pattern {

struct GeneratedRegexp {
    std::string source;              // ECMAScript syntax, anchored with ^ and $
    std::vector<std::string> names;  // one per capturing group, in order
};

GeneratedRegexp generate_regexp_and_names(const std::vector<Part>& parts, const Options& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options);

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

}  // namespace corvella_shell::url::pattern
