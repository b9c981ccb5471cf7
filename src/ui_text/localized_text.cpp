/*
 * Fills placeholders in localized texts by handing the work to replace_all.
 */
#include "ui_text/localized_text.hpp"

#include <fmt/format.h>

#include "base/replace_all.hpp"

namespace corvella_shell::ui_text {

std::string fill_template(std::string_view text, std::string_view key, std::string_view value) {
    // Turns key "version" into the search text "{version}"; the doubled braces are fmt's escapes
    // for literal braces.
    return replace_all(text, fmt::format("{{{}}}", key), value);
}

}  // namespace corvella_shell::ui_text
