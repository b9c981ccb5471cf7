#include "shell/start_script.hpp"

#include <nlohmann/json.hpp>

#include "base/panic.hpp"
#include "base/replace_all.hpp"

namespace corvella_shell {
namespace {

// `text` as a JSON string literal: quoted, with quotation marks, backslashes
// and control characters escaped, everything else (non-ASCII included) kept.
std::string json_string_literal(std::string_view text) {
    try {
        return nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        // The writer refuses text that is not valid UTF-8.
        panic("string to json");
    }
}

}  // namespace

std::string fill_start_script(std::string_view launch, std::string_view version,
                              std::string_view platform, std::string_view remote) {
    std::string script = replace_all(START_SCRIPT, "__LAUNCH__", json_string_literal(launch));
    script = replace_all(script, "__VERSION__", json_string_literal(version));
    script = replace_all(script, "__PLATFORM__", json_string_literal(platform));
    return replace_all(script, "__REMOTE__", json_string_literal(remote));
}

}  // namespace corvella_shell
