#pragma once
// What the start-up failure dialog says for an error message: the text, the
// buttons and the page its first button opens. Kept apart from showing the
// dialog so that the choice can be checked without a display.

#include <array>
#include <string>
#include <string_view>

#include "ui_text/localized_text.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell {

inline constexpr ui_text::LocalizedText STARTUP_FAILED{{
    "Corvella没能启动。\n\n{error}\n\n请截图发给我们，或者到下载页重新下载。",
    "Corvella未能啟動。\n\n{error}\n\n請截圖發給我們，或到下載頁重新下載。",
    "Corvella could not start.\n\n{error}\n\nPlease send us a screenshot, or download it again "
    "from the download page.",
}};

inline constexpr ui_text::LocalizedText WEBVIEW2_MISSING{{
    "这台电脑缺少 Microsoft Edge WebView2 运行库，Corvella需要它来显示页面。\n\n点「下载 "
    "WebView2」安装（免费，约 2 分钟），装好后再打开本程序。",
    "這部電腦缺少 Microsoft Edge WebView2 執行階段，Corvella需要它來顯示頁面。\n\n按「下載 "
    "WebView2」安裝（免費，約 2 分鐘），裝好後再開啟本程式。",
    "This computer is missing the Microsoft Edge WebView2 Runtime, which Corvella needs to show "
    "its pages.\n\nClick Download WebView2 to install it (free, about 2 minutes), then open the "
    "app again.",
}};

inline constexpr ui_text::LocalizedText DOWNLOAD_WEBVIEW2_LABEL{
    {"下载 WebView2", "下載 WebView2", "Download WebView2"}};

// Texts in an error message that mean the web runtime itself is missing,
// tested in this order against the lower-cased message.
inline constexpr std::array<std::string_view, 3> WEBVIEW2_MARKERS{"webview2", "0x80070002",
                                                                  "coreweb"};

// The runtime maker's download page for the WebView2 Runtime.
inline constexpr std::string_view WEBVIEW2_DOWNLOAD_URL =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

struct StartupErrorDialog {
    std::string title;
    std::string text;
    std::string first_label;
    std::string close_label;
    // Opened in the browser when the first button is pressed.
    std::string link;
};

// True when the message names the missing web runtime in any capitalisation.
bool mentions_missing_webview2(std::string_view message);

// The dialog for `message` in `language`.
StartupErrorDialog startup_error_dialog(std::string_view message, ui_text::UiLanguage language);

}  // namespace corvella_shell
