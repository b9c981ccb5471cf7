/*
 * Reads the message-locale variables and turns the first one that is set into a list of bare
 * language names, keeping their order.
 */
#include "ui_text/preferred_languages.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

namespace corvella_shell::ui_text {
namespace {

// The first of the variables that decide the language of messages which is
// set and not empty.
std::string_view message_locale_setting() {
    // The order is the precedence: LANGUAGE wins over LC_ALL, then LC_MESSAGES, then LANG.
    constexpr std::array variables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return {};
}

// "zh_TW.UTF-8@radical" becomes "zh_TW".
std::string_view without_codeset_and_modifier(std::string_view locale) {
    // When neither '.' nor '@' appears, find_first_of gives npos and the whole string is kept.
    return locale.substr(0, locale.find_first_of(".@"));
}

}  // namespace

std::vector<std::string> preferred_languages() {
    std::vector<std::string> languages;
    std::string_view rest = message_locale_setting();
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view language = without_codeset_and_modifier(rest.substr(0, colon));
        // "C.UTF-8" strips down to "C" and is dropped.
        if (!language.empty() && language != "C" && language != "POSIX") {
            languages.emplace_back(language);
        }
        // "en::de" yields an empty entry that the check above drops; a trailing colon leaves rest
        // empty and ends the loop.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return languages;
}

}  // namespace corvella_shell::ui_text
