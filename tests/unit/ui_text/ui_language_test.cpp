/*
 * Tests how the UI language is chosen. ui_language_for maps one language tag to simplified
 * Chinese, traditional Chinese or English, and its list overload looks only at the first entry.
 * preferred_languages builds that list from the locale environment variables, ui_language applies
 * the rule to it on every call, and cached_ui_language keeps its first answer. The
 * LocaleEnvironment fixture clears those variables and restores them around each test, so the
 * results do not depend on the machine's locale.
 */
#include "ui_text/ui_language.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui_text/preferred_languages.hpp"

namespace corvella_shell::ui_text {
namespace {

struct LanguageCase {
    std::string first_preferred;
    UiLanguage expected;

    // Prints only the tag, so a failing case names its input.
    friend void PrintTo(const LanguageCase& c, std::ostream* out) {
        *out << '"' << c.first_preferred << '"';
    }
};

class UiLanguageRule : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(UiLanguageRule, FirstPreferredLanguageDecides) {
    // The std::string_view conversion selects the single-tag overload rather than the vector one.
    EXPECT_EQ(ui_language_for(std::string_view(GetParam().first_preferred)), GetParam().expected)
        << GetParam().first_preferred;
}

// Tags split at '-' or '_', and pieces compare case-insensitively. After a leading "zh", a "hant",
// "tw", "hk" or "mo" piece anywhere picks traditional. Any other first piece, an empty one
// included, picks English. An empty tag or one that is not UTF-8 picks simplified.
INSTANTIATE_TEST_SUITE_P(
    Examples, UiLanguageRule,
    ::testing::Values(
        LanguageCase{"zh-Hans-CN", UiLanguage::ZhHans}, LanguageCase{"zh-CN", UiLanguage::ZhHans},
        LanguageCase{"zh-SG", UiLanguage::ZhHans}, LanguageCase{"zh", UiLanguage::ZhHans},
        LanguageCase{"zh-Hans", UiLanguage::ZhHans}, LanguageCase{"zh-", UiLanguage::ZhHans},
        LanguageCase{"zh-Hant-TW", UiLanguage::ZhHant}, LanguageCase{"zh-Hant", UiLanguage::ZhHant},
        LanguageCase{"zh-TW", UiLanguage::ZhHant}, LanguageCase{"zh_TW", UiLanguage::ZhHant},
        LanguageCase{"ZH-HK", UiLanguage::ZhHant}, LanguageCase{"zh-MO", UiLanguage::ZhHant},
        LanguageCase{"ZH_HANT", UiLanguage::ZhHant},
        // A region that writes the traditional script decides over the script piece.
        LanguageCase{"zh-Hans-HK", UiLanguage::ZhHant},
        LanguageCase{"zh-Hans-MO", UiLanguage::ZhHant},
        // Wherever the region or script piece stands, not only last.
        LanguageCase{"zh-TW-x", UiLanguage::ZhHant}, LanguageCase{"zh-HK-foo", UiLanguage::ZhHant},
        LanguageCase{"zh-MO-u-nu-hanidec", UiLanguage::ZhHant},
        LanguageCase{"zh-Hans-TW-pinyin", UiLanguage::ZhHant},
        LanguageCase{"zh-Hant-CN", UiLanguage::ZhHant},
        LanguageCase{"zh-CN-x-tw", UiLanguage::ZhHant},
        // Pieces are compared whole: "hantx" and "twn" are not traditional.
        LanguageCase{"zh-Hantx-TWN", UiLanguage::ZhHans},
        LanguageCase{"zh--hk", UiLanguage::ZhHant}, LanguageCase{"en-US", UiLanguage::English},
        LanguageCase{"ja-JP", UiLanguage::English}, LanguageCase{"fr", UiLanguage::English},
        LanguageCase{"yue-Hant-HK", UiLanguage::English}, LanguageCase{"-zh", UiLanguage::English},
        LanguageCase{"zho", UiLanguage::English},
        // Only ASCII letters are lowered: a full-width "Ｚ" is no "z".
        LanguageCase{"\xEF\xBC\xBA"
                     "h-TW",
                     UiLanguage::English},
        // Dotted capital I (U+0130) must not turn into "i" through a locale mapping.
        LanguageCase{"zh-Hant\xC4\xB0", UiLanguage::ZhHans}, LanguageCase{"", UiLanguage::ZhHans},
        // Not UTF-8: unusable, so simplified Chinese.
        LanguageCase{"zh-TW\xFF", UiLanguage::ZhHans},
        LanguageCase{"en\xC0\xAF", UiLanguage::ZhHans}));

TEST(UiLanguageList, OnlyTheFirstEntryCounts) {
    // An empty list, like an empty first entry, gives simplified Chinese, and a later usable entry
    // such as "en" is never consulted.
    EXPECT_EQ(ui_language_for(std::vector<std::string>{}), UiLanguage::ZhHans);
    EXPECT_EQ(ui_language_for(std::vector<std::string>{"en-US", "zh-TW"}), UiLanguage::English);
    EXPECT_EQ(ui_language_for(std::vector<std::string>{"", "en"}), UiLanguage::ZhHans);
}

// Sets the locale variables for one test and restores the previous values.
class LocaleEnvironment : public ::testing::Test {
  protected:
    // The variables are saved, cleared and restored by index in this order, so `saved[i]` belongs
    // to `names[i]`.
    static constexpr const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // nullopt marks a variable that was unset, so TearDown unsets it again instead of
            // setting it to an empty value.
            saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            // Cleared so that each test starts with no locale setting at all.
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                setenv(names[i], saved[i]->c_str(), 1);
            } else {
                unsetenv(names[i]);
            }
        }
    }
    static void set(const char* name, const char* value) { setenv(name, value, 1); }

    std::vector<std::optional<std::string>> saved;
};

// LANGUAGE outranks LC_ALL, which outranks LC_MESSAGES, which outranks LANG. The codeset after '.'
// and the modifier after '@' are dropped, so "fr_FR.UTF-8" becomes "fr_FR".
TEST_F(LocaleEnvironment, VariablesAreReadInGLibOrder) {
    EXPECT_TRUE(preferred_languages().empty());
    set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(preferred_languages(), std::vector<std::string>{"fr_FR"});
    set("LC_MESSAGES", "de_DE@euro");
    EXPECT_EQ(preferred_languages(), std::vector<std::string>{"de_DE"});
    set("LC_ALL", "ja_JP.eucJP@x");
    EXPECT_EQ(preferred_languages(), std::vector<std::string>{"ja_JP"});
    set("LANGUAGE", "zh_TW:C:en_US.UTF-8::POSIX");
    // The colon-separated list keeps its order and drops empty items and the C and POSIX names, so
    // five items leave two.
    EXPECT_EQ(preferred_languages(), (std::vector<std::string>{"zh_TW", "en_US"}));
    set("LANGUAGE", "");  // empty counts as unset
    EXPECT_EQ(preferred_languages(), std::vector<std::string>{"ja_JP"});
}

TEST_F(LocaleEnvironment, CNamesNoLanguageAndChangesAreSeenAtOnce) {
    set("LANG", "C.UTF-8");
    // "C.UTF-8" names no language, so the list is empty and the choice falls to simplified
    // Chinese.
    EXPECT_TRUE(preferred_languages().empty());
    EXPECT_EQ(ui_language(), UiLanguage::ZhHans);
    set("LANG", "en_GB.UTF-8");
    // ui_language reads the environment on every call, so the new LANG takes effect at once.
    EXPECT_EQ(ui_language(), UiLanguage::English);
    set("LANGUAGE", "zh_HK");
    // LANGUAGE outranks the LANG set just before, and its "zh_HK" picks traditional.
    EXPECT_EQ(ui_language(), UiLanguage::ZhHant);
}

TEST_F(LocaleEnvironment, CachedLanguageKeepsItsFirstAnswer) {
    set("LANGUAGE", "zh_TW");
    // Compared with its own first result rather than a fixed language, so the check holds whatever
    // the cache already held before this test.
    const UiLanguage first = cached_ui_language();
    set("LANGUAGE", "en");
    EXPECT_EQ(cached_ui_language(), first);
    EXPECT_EQ(ui_language(), UiLanguage::English);
}

}  // namespace
}  // namespace corvella_shell::ui_text
