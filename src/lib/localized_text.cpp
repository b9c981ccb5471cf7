/*
 * Replaces every {key} in a text with a value, left to right and without overlap.
 */
#include "lib/localized_text.hpp"

namespace corvella_shell {

std::string fill_template(std::string_view text, std::string_view key, std::string_view value) {
    const std::string placeholder = "{" + std::string(key) + "}";
    std::string filled;
    filled.reserve(text.size());
    std::size_t copied_up_to = 0;
    // The search runs over the untouched input, so a value that contains {key} is never replaced
    // again. For example, "a{n}b{n}" with n=x gives "axbx".
    for (std::size_t found = text.find(placeholder); found != std::string_view::npos;
         found = text.find(placeholder, copied_up_to)) {
        filled.append(text.substr(copied_up_to, found - copied_up_to));
        filled.append(value);
        copied_up_to = found + placeholder.size();
    }
    filled.append(text.substr(copied_up_to));
    return filled;
}

}  // namespace corvella_shell
