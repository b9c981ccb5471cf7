/*
 * Fills the built-in start script by replacing each placeholder with its value written as a JSON
 * string literal, so quotes, backslashes or control characters in a value cannot break the
 * surrounding JavaScript.
 */
#include "shell/page_script/start_script.hpp"

#include "base/replace_all.hpp"
#include "shell/page_script/json_literal.hpp"

namespace corvella_shell {

std::string fill_start_script(std::string_view launch, std::string_view version,
                              std::string_view platform, std::string_view remote) {
    std::string script = replace_all(START_SCRIPT, "__LAUNCH__", json_string_literal(launch));
    script = replace_all(script, "__VERSION__", json_string_literal(version));
    script = replace_all(script, "__PLATFORM__", json_string_literal(platform));
    return replace_all(script, "__REMOTE__", json_string_literal(remote));
}

}  // namespace corvella_shell
