#include "shell/page_script/json_literal.hpp"

#include <nlohmann/json.hpp>

#include "base/panic.hpp"

namespace corvella_shell {

std::string json_string_literal(std::string_view text) {
    try {
        return nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        // The writer refuses text that is not valid UTF-8.
        panic("string to json");
    }
}

}  // namespace corvella_shell
