// The start-up failure dialog's texts, variants and links.
#include "shell/startup/startup_error_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/unicode_text.hpp"
#include "config/service_settings.hpp"

namespace corvella_shell {
namespace {

TEST(StartupErrorText, EnglishGenericTextReadsAsWritten) {
    // The builder takes the message and language and returns the title, the text, both button
    // labels and the link the first button opens.
    const StartupErrorDialog dialog = startup_error_dialog("boom", ui_text::UiLanguage::English);
    EXPECT_EQ(dialog.title, "Corvella");
    EXPECT_EQ(dialog.text,
              "Corvella could not start.\n\nboom\n\nPlease send us a screenshot, or download it "
              "again from the download page.");
    EXPECT_EQ(dialog.first_label, "Open Download Page");
    EXPECT_EQ(dialog.close_label, "Close");
    EXPECT_EQ(dialog.link, DOWNLOAD_PAGE_URL);
}

TEST(StartupErrorText, ChineseVariantsUseTheirOwnTexts) {
    const StartupErrorDialog hans = startup_error_dialog("x", ui_text::UiLanguage::ZhHans);
    EXPECT_EQ(hans.text, "Corvella没能启动。\n\nx\n\n请截图发给我们，或者到下载页重新下载。");
    EXPECT_EQ(hans.first_label, "打开下载页");
    EXPECT_EQ(hans.close_label, "关闭");
    const StartupErrorDialog hant = startup_error_dialog("x", ui_text::UiLanguage::ZhHant);
    EXPECT_EQ(hant.text, "Corvella未能啟動。\n\nx\n\n請截圖發給我們，或到下載頁重新下載。");
    EXPECT_EQ(hant.first_label, "開啟下載頁");
    EXPECT_EQ(hant.close_label, "關閉");

    // A message containing WebView2 switches to the WebView2 variant, which changes the first
    // label but keeps the close label and the title.
    const StartupErrorDialog webview =
        startup_error_dialog("WebView2", ui_text::UiLanguage::ZhHant);
    EXPECT_EQ(webview.first_label, "下載 WebView2");
    EXPECT_EQ(webview.close_label, "關閉");
    EXPECT_EQ(webview.title, "Corvella");
}

TEST(StartupErrorText, MarkersChooseTheWebView2Variant) {
    struct Case {
        const char* message;
        bool webview2;
    };
    const Case cases[] = {
        {"WebView2 runtime not found", true},
        {"failed: WEBVIEW2", true},
        {"HRESULT 0X80070002 while loading", true},
        {"error 0x80070002", true},
        {"CoreWebView2Environment failed", true},
        {"COREWEB init", true},
        {"the webview could not be created", false},
        {"web view 2", false},
        {"0x8007002", false},
        {"", false},
        // Lower-casing maps letters, it does not fold look-alikes: a
        // fullwidth W or a dotted capital I leaves no plain marker.
        {"ＷebView2", false},
        {"WEBVİEW2", false},
    };
    // Each case checks the detector and the dialog together: a match swaps in the whole WebView2
    // text, label and link, otherwise the generic label and download page link stay. Matching
    // ignores case for WebView2, 0x80070002 and COREWEB, but added spacing or a missing digit
    // breaks it.
    for (const Case& c : cases) {
        EXPECT_EQ(mentions_missing_webview2(c.message), c.webview2) << c.message;
        const StartupErrorDialog dialog =
            startup_error_dialog(c.message, ui_text::UiLanguage::English);
        if (c.webview2) {
            EXPECT_EQ(dialog.text, WEBVIEW2_MISSING[ui_text::UiLanguage::English]) << c.message;
            EXPECT_EQ(dialog.first_label, "Download WebView2");
            EXPECT_EQ(dialog.link, WEBVIEW2_DOWNLOAD_URL);
        } else {
            EXPECT_EQ(dialog.first_label, "Open Download Page") << c.message;
            EXPECT_EQ(dialog.link, DOWNLOAD_PAGE_URL);
        }
    }
}

TEST(StartupErrorText, NonAsciiCapitalsAreLowerCasedToo) {
    EXPECT_EQ(unicode_lowercase("ÀÉÎ ΣΑΣ WebView2"), "àéî σας webview2");
    EXPECT_EQ(unicode_lowercase("İ"), "i̇");
    // Broken UTF-8 does not stop the search.
    EXPECT_TRUE(mentions_missing_webview2("\xff\xfe COREWEB \xc3"));
}

TEST(StartupErrorText, OnlyTheMessageIsTrimmed) {
    const struct {
        const char* message;
        const char* inserted;
    } cases[] = {
        {"\n\n  disk full \t\n\n", "disk full"},
        {"\u3000\u00a0\u2028error\u2029\u0085", "error"},
        {"", ""},
        {" \t\r\n", ""},
        {"a {error} b", "a {error} b"},
        {"line one\n\nline two", "line one\n\nline two"},
        {"\u200bzero width\u200b", "\u200bzero width\u200b"},
    };
    for (const auto& c : cases) {
        // Only the inserted message is trimmed, of Unicode white space at both ends; inner blank
        // lines, braces and zero-width spaces stay, and an empty or blank message leaves an empty
        // line between the fixed sentences.
        EXPECT_EQ(startup_error_dialog(c.message, ui_text::UiLanguage::English).text,
                  "Corvella could not start.\n\n" + std::string(c.inserted) +
                      "\n\nPlease send us a screenshot, or download it again from the download "
                      "page.")
            << c.message;
    }
}

TEST(UnicodeText, WhiteSpaceTrimKeepsBrokenBytesInside) {
    // Trimming stops at the first non-space byte from each end, so invalid UTF-8 inside is kept; a
    // zero-width space does not count as blank.
    EXPECT_EQ(trim_unicode_white_space(" \xff x \xfe "), "\xff x \xfe");
    EXPECT_TRUE(is_unicode_blank("\u3000\t\u00a0"));
    EXPECT_FALSE(is_unicode_blank("\u200b"));
}

}  // namespace
}  // namespace corvella_shell
