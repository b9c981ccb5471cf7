/*
 * Fills a placeholder, written as the key in braces such as "{name}", with a value.
 */
#include "shell/localized_text.hpp"

#include "base/replace_all.hpp"

namespace corvella_shell {

std::string fill_template(std::string_view text, std::string_view key, std::string_view value) {
    return replace_all(text, "{" + std::string(key) + "}", value);
}

}  // namespace corvella_shell
