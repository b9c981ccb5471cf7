#include "downloads/notifications.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "dialogs/show_dialog.hpp"
#include "downloads/download_texts.hpp"
#include "framework/api/facilities.hpp"
#include "ui_text/shared_labels.hpp"

namespace corvella_shell::downloads {
namespace {

// The buttons of the completion notice, in the order shown.
constexpr std::size_t OPEN_FILE_BUTTON = 1;
constexpr std::size_t SHOW_IN_FOLDER_BUTTON = 2;

}  // namespace

framework::Task<void> notify_download_complete(framework::WebviewWindow window,
                                               framework::AppHandle app, std::filesystem::path path,
                                               ui_text::UiLanguage language) {
    // Everything handed to show_dialog is named first: g++ 12 mishandles
    // braced lists inside a co_await expression.
    std::string title(DOWNLOAD_COMPLETE_TITLE[language]);
    std::string message =
        ui_text::fill_template(SAVED_TO_TEXT[language], "path", to_valid_utf8(path.string()));
    std::vector<std::string> labels{std::string(ui_text::OK_LABEL[language]),
                                    std::string(OPEN_FILE_LABEL[language]),
                                    std::string(SHOW_IN_FOLDER_LABEL[language])};
    const std::size_t answer =
        co_await dialogs::show_dialog(std::move(window), dialogs::DialogLevel::Info,
                                      std::move(title), std::move(message), std::move(labels));
    // Only the display text is repaired: the file is opened under its real
    // name, whatever bytes it holds. What the opener reports (a file moved
    // away meanwhile, no handler) is not the user's to act on, and dropped.
    if (answer == OPEN_FILE_BUTTON) {
        (void)app.opener().open_path(path);
    } else if (answer == SHOW_IN_FOLDER_BUTTON) {
        (void)app.opener().reveal_item_in_dir(path);
    }
}

framework::Task<void> notify_download_failed(framework::WebviewWindow window,
                                             ui_text::UiLanguage language) {
    std::string title(DOWNLOAD_FAILED_TITLE[language]);
    std::string message(DOWNLOAD_FAILED_TEXT[language]);
    std::vector<std::string> labels{std::string(ui_text::OK_LABEL[language])};
    (void)co_await dialogs::show_dialog(std::move(window), dialogs::DialogLevel::Warning,
                                        std::move(title), std::move(message), std::move(labels));
}

}  // namespace corvella_shell::downloads
