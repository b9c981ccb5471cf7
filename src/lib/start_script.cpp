#include "lib/start_script.hpp"

#include <nlohmann/json.hpp>

#include "framework/core/panic.hpp"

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

std::string replace_all(std::string text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

std::string fill_start_script(std::string_view launch, std::string_view version,
                              std::string_view platform, std::string_view remote) {
    std::string script(START_SCRIPT);
    script = replace_all(std::move(script), "__LAUNCH__", json_string_literal(launch));
    script = replace_all(std::move(script), "__VERSION__", json_string_literal(version));
    script = replace_all(std::move(script), "__PLATFORM__", json_string_literal(platform));
    script = replace_all(std::move(script), "__REMOTE__", json_string_literal(remote));
    return script;
}

}  // namespace corvella_shell
