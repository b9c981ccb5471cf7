#pragma once
// Splits a whole pattern written as one address ("https://host/path/*")
// into its components, read with the lenient tokenizer so that ':' and '('
// may be either pattern syntax or part of the address.

#include <string_view>

#include "base/error.hpp"
#include "url/pattern/pattern_init.hpp"

namespace corvella_shell::url::pattern {

Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace corvella_shell::url::pattern
