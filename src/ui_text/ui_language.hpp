#pragma once
// The language of every native text: simplified Chinese, traditional Chinese
// or English, following the first preferred language of the system.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvella_shell::ui_text {

// The numbers index every LocalizedText.
enum class UiLanguage : std::uint8_t {
    ZhHans = 0,  // also when the system names no usable language
    ZhHant = 1,
    English = 2,
};

// Asks the system afresh on every call; safe from any thread.
UiLanguage ui_language();

// The answer of the first ui_language() call made through it in this
// process; later calls do not ask the system again.
UiLanguage cached_ui_language();

// The rule applied to the first preferred language, such as "zh-Hant-TW" or
// "zh_TW". Empty or non-UTF-8 text gives simplified Chinese.
UiLanguage ui_language_for(std::string_view first_preferred_language);

// The rule applied to a preferred-language list: only its first entry counts.
UiLanguage ui_language_for(std::span<const std::string> preferred_languages);

}  // namespace corvella_shell::ui_text
