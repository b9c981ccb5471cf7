/*
 * Chooses the start-up failure dialog's texts. A message containing any runtime marker gets the
 * runtime-missing text and its download link. Any other message is trimmed and placed into the
 * generic failure template with the product download page.
 */
#include "shell/startup/startup_error_text.hpp"

#include <algorithm>

#include "base/unicode_text.hpp"
#include "config/service_settings.hpp"
#include "ui_text/shared_labels.hpp"

namespace corvella_shell {

bool mentions_missing_webview2(std::string_view message) {
    // Lowercasing first lets a plain substring search match in any capitalisation: "WebView2 not
    // found" matches "webview2".
    const std::string lowered = unicode_lowercase(message);
    return std::ranges::any_of(WEBVIEW2_MARKERS, [&](std::string_view marker) {
        return lowered.find(marker) != std::string::npos;
    });
}

StartupErrorDialog startup_error_dialog(std::string_view message, ui_text::UiLanguage language) {
    const std::string title(ui_text::PRODUCT_NAME[language]);
    const std::string close_label(ui_text::CLOSE_LABEL[language]);
    if (mentions_missing_webview2(message)) {
        return {title, std::string(WEBVIEW2_MISSING[language]),
                std::string(DOWNLOAD_WEBVIEW2_LABEL[language]), close_label,
                std::string(WEBVIEW2_DOWNLOAD_URL)};
    }
    // Only the message is trimmed: the template keeps its own line breaks.
    return {title,
            ui_text::fill_template(STARTUP_FAILED[language], "error",
                                   trim_unicode_white_space(message)),
            std::string(ui_text::OPEN_DOWNLOAD_PAGE_LABEL[language]), close_label,
            std::string(DOWNLOAD_PAGE_URL)};
}

}  // namespace corvella_shell
