/*
 * Builds the start-up failure dialog for a message and language from the shared shell texts. It
 * uses the runtime-missing text when the message contains a marker, otherwise the trimmed message
 * inside the generic failure text.
 */
#include "shell/startup_error_text.hpp"

#include <algorithm>

#include "config/service_settings.hpp"
#include "shell/texts.hpp"
#include "shell/unicode_text.hpp"

namespace corvella_shell {

bool mentions_missing_webview2(std::string_view message) {
    const std::string lowered = unicode_lowercase(message);
    return std::ranges::any_of(WEBVIEW2_MARKERS, [&](std::string_view marker) {
        return lowered.find(marker) != std::string::npos;
    });
}

StartupErrorDialog startup_error_dialog(std::string_view message, UiLanguage language) {
    const std::string title(PRODUCT_NAME[language]);
    const std::string close_label(CLOSE_LABEL[language]);
    // "CoreWebView2 init failed: 0x80070002" lowers to text containing "webview2", so it gets the
    // runtime download link instead of its own text.
    if (mentions_missing_webview2(message)) {
        return {title, std::string(WEBVIEW2_MISSING[language]),
                std::string(DOWNLOAD_WEBVIEW2_LABEL[language]), close_label,
                std::string(WEBVIEW2_DOWNLOAD_URL)};
    }
    // Only the message is trimmed: the template keeps its own line breaks.
    return {title,
            fill_template(STARTUP_FAILED[language], "error", trim_unicode_white_space(message)),
            std::string(OPEN_DOWNLOAD_PAGE_LABEL[language]), close_label,
            std::string(DOWNLOAD_PAGE_URL)};
}

}  // namespace corvella_shell
