#pragma once
// Text placed into a script the program hands to a page.

#include <string>
#include <string_view>

namespace corvella_shell {

// `text` as a JSON string literal, which is also a JavaScript one: quoted,
// with quotation marks, backslashes and control characters escaped,
// everything else (slashes and non-ASCII included) kept. Panics on text
// that is not valid UTF-8: the program only passes its own values.
std::string json_string_literal(std::string_view text);

}  // namespace corvella_shell
