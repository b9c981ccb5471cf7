/*
 * Checks the shared UI labels and the template filler. A LocalizedText holds one entry per
 * language and is indexed by UiLanguage, and fill_template swaps every "{key}" for a value in a
 * single pass.
 */
#include "ui_text/localized_text.hpp"

#include <gtest/gtest.h>

#include "ui_text/shared_labels.hpp"

namespace corvella_shell::ui_text {
namespace {

TEST(LocalizedText, PicksTheEntryOfTheLanguageNumber) {
    EXPECT_EQ(CLOSE_LABEL[UiLanguage::ZhHans], "关闭");
    EXPECT_EQ(CLOSE_LABEL[UiLanguage::ZhHant], "關閉");
    EXPECT_EQ(CLOSE_LABEL[UiLanguage::English], "Close");
    EXPECT_EQ(OK_LABEL[UiLanguage::ZhHant], "好");
    EXPECT_EQ(OPEN_DOWNLOAD_PAGE_LABEL[UiLanguage::English], "Open Download Page");
    for (const LocalizedText& text :
         {PRODUCT_NAME, OK_LABEL, CLOSE_LABEL, OPEN_DOWNLOAD_PAGE_LABEL}) {
        // Every language's entry of every shared label must be filled, so none of them shows on
        // screen as an empty string.
        for (std::string_view entry : text.texts) {
            EXPECT_FALSE(entry.empty());
        }
    }
}

struct FillCase {
    std::string_view text, key, value, expected;

    // Prints only the template, so failing cases are told apart by their text in the test output.
    friend void PrintTo(const FillCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class FillTemplate : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTemplate, ReplacesEveryPlaceholderOnce) {
    const FillCase& c = GetParam();
    EXPECT_EQ(fill_template(c.text, c.key, c.value), c.expected);
}

// Outer braces in "{{version}}" stay and give "{2}". An unclosed "{version", an unknown key and an
// empty template come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTemplate,
    ::testing::Values(FillCase{"v{version} ok", "version", "1.2.3", "v1.2.3 ok"},
                      FillCase{"{path}|{path}", "path", "/a b", "/a b|/a b"},
                      FillCase{"no placeholder {other}", "path", "x", "no placeholder {other}"},
                      // The inserted value is not scanned again.
                      FillCase{"[{error}][{error}]", "error", "{error}", "[{error}][{error}]"},
                      FillCase{"{{version}}", "version", "2", "{2}"},
                      FillCase{"{version", "version", "2", "{version"},
                      FillCase{"", "version", "2", ""},
                      FillCase{"错误：{error}", "error", "磁盘已满", "错误：磁盘已满"}));

}  // namespace
}  // namespace corvella_shell::ui_text
