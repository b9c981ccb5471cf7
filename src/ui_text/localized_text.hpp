#pragma once
// A native text in the three UI languages, and the filling of placeholders
// such as "{version}" in it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui_text/ui_language.hpp"

namespace corvella_shell::ui_text {

// Three static UTF-8 texts: simplified Chinese, traditional Chinese,
// English. Picking one never falls back to another entry.
struct LocalizedText {
    std::array<std::string_view, 3> texts;

    constexpr std::string_view operator[](UiLanguage language) const {
        return texts[static_cast<std::size_t>(language)];
    }
};

// Replaces every non-overlapping "{key}" of `text`, left to right, by
// `value`. Inserted values are not scanned again, so a placeholder inside
// `value` stays in the output.
std::string fill_template(std::string_view text, std::string_view key, std::string_view value);

}  // namespace corvella_shell::ui_text
