#include "ui_text/ui_language.hpp"

#include <algorithm>
#include <vector>

#include "base/utf8.hpp"
#include "ui_text/preferred_languages.hpp"

namespace corvella_shell::ui_text {
namespace {

// "_" becomes "-" and only the ASCII capitals are lowered, so that no
// locale-dependent case mapping can change the outcome.
std::string normalize_language_tag(std::string_view tag) {
    std::string normalized(tag);
    for (char& c : normalized) {
        if (c == '_') {
            c = '-';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return normalized;
}

// The pieces after the primary subtag, empty pieces included.
std::vector<std::string_view> subtags_after_primary(std::string_view tag) {
    std::vector<std::string_view> pieces;
    std::size_t dash = tag.find('-');
    while (dash != std::string_view::npos) {
        const std::size_t next = tag.find('-', dash + 1);
        pieces.push_back(
            tag.substr(dash + 1, next == std::string_view::npos ? next : next - dash - 1));
        dash = next;
    }
    return pieces;
}

bool contains_any(const std::vector<std::string_view>& pieces,
                  std::initializer_list<std::string_view> wanted) {
    return std::ranges::any_of(pieces, [&](std::string_view piece) {
        return std::ranges::find(wanted, piece) != wanted.end();
    });
}

}  // namespace

UiLanguage ui_language_for(std::string_view first_preferred_language) {
    if (first_preferred_language.empty() || !is_valid_utf8(first_preferred_language)) {
        return UiLanguage::ZhHans;
    }
    const std::string tag = normalize_language_tag(first_preferred_language);
    const std::string_view primary = std::string_view(tag).substr(0, tag.find('-'));
    if (primary != "zh") {
        return UiLanguage::English;
    }
    // The traditional script, or a region that writes it; a region decides
    // even after a script piece that names the simplified script.
    const std::vector<std::string_view> pieces = subtags_after_primary(tag);
    if (contains_any(pieces, {"hant"}) || contains_any(pieces, {"hk", "tw", "mo"})) {
        return UiLanguage::ZhHant;
    }
    return UiLanguage::ZhHans;
}

UiLanguage ui_language_for(std::span<const std::string> preferred_languages) {
    if (preferred_languages.empty()) {
        return UiLanguage::ZhHans;
    }
    return ui_language_for(std::string_view(preferred_languages.front()));
}

UiLanguage ui_language() {
    const std::vector<std::string> languages = preferred_languages();
    return ui_language_for(std::span<const std::string>(languages));
}

UiLanguage cached_ui_language() {
    // A function-local static is initialised exactly once; concurrent first
    // callers wait for the one that computes it.
    static const UiLanguage decided = ui_language();
    return decided;
}

}  // namespace corvella_shell::ui_text
