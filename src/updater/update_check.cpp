#include "updater/update_check.hpp"

#include <cstdio>
#include <string_view>

#include "config/service_settings.hpp"
#include "dialogs/show_dialog.hpp"
#include "framework/api/facilities.hpp"
#include "framework/api/updater.hpp"
#include "main_window/main_window.hpp"
#include "ui_text/localized_text.hpp"
#include "ui_text/shared_labels.hpp"
#include "ui_text/ui_language.hpp"
#include "updater/state.hpp"
#include "updater/update_texts.hpp"

namespace corvella_shell::updater {
namespace {

constexpr std::size_t RESTART_NOW_ANSWER = 0;
constexpr std::size_t OPEN_DOWNLOAD_PAGE_ANSWER = 0;

// The facility's way of saying "a version is offered, but the folder of
// this program cannot be written": the prefix, then the version up to the
// first line break.
std::optional<std::string> readonly_version(std::string_view error) {
    if (!error.starts_with(framework::READONLY_FOLDER_ERROR_PREFIX)) {
        return std::nullopt;
    }
    std::string_view version = error.substr(framework::READONLY_FOLDER_ERROR_PREFIX.size());
    const std::size_t line_feed = version.find('\n');
    if (line_feed == std::string_view::npos) {
        // No line break: a carriage return at the end is part of the text.
        return std::string(version);
    }
    version = version.substr(0, line_feed);
    if (version.ends_with('\r')) {
        version.remove_suffix(1);
    }
    return std::string(version);
}

// The whole error on one write, NUL bytes and line breaks included: a text
// taken from a server may hold anything, and the line must not stop early.
void write_diagnostic(std::string_view error) {
    std::string line = "[updater] ";
    line += error;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Every dialog of the update checks: titled UPDATE_TITLE, above the main
// window when there is one. Answers the pressed button's index.
framework::Task<std::size_t> ask(const framework::AppHandle& app, ui_text::UiLanguage lang,
                                 dialogs::DialogLevel level, std::string message,
                                 std::vector<ui_text::LocalizedText> buttons) {
    std::vector<std::string> labels;
    for (const ui_text::LocalizedText& button : buttons) {
        labels.emplace_back(button[lang]);
    }
    const std::size_t answer = co_await dialogs::show_dialog(main_window::find_main_window(app),
                                                             level, std::string(UPDATE_TITLE[lang]),
                                                             std::move(message), std::move(labels));
    co_return answer;
}

// Offers the download page when the program cannot update itself in place.
framework::Task<void> show_readonly_notice(const framework::AppHandle& app,
                                           ui_text::UiLanguage lang, const std::string& version) {
    // Named, not braced inside the co_await: g++ 12 refuses braced lists there.
    std::vector<ui_text::LocalizedText> buttons{ui_text::OPEN_DOWNLOAD_PAGE_LABEL,
                                                ui_text::CLOSE_LABEL};
    const std::size_t answer = co_await ask(
        app, lang, dialogs::DialogLevel::Warning,
        ui_text::fill_template(UPDATE_FOLDER_READONLY[lang], "version", version), buttons);
    if (answer == OPEN_DOWNLOAD_PAGE_ANSWER) {
        // Nothing more can be done for the user when even the browser does
        // not start.
        (void)app.opener().open_url(DOWNLOAD_PAGE_URL);
    }
}

framework::Task<void> handle_failure(const framework::AppHandle& app, State& state, bool manual,
                                     ui_text::UiLanguage lang, const std::string& error) {
    write_diagnostic(error);
    if (std::optional<std::string> version = readonly_version(error)) {
        if (!manual && state.readonly_notice_shown.exchange(true)) {
            co_return;
        }
        co_await show_readonly_notice(app, lang, *version);
        co_return;
    }
    if (manual) {
        co_await show_update_notice(
            app, ui_text::fill_template(UPDATE_CHECK_FAILED[lang], "error", error));
    }
}

}  // namespace

framework::Task<void> check_for_updates(framework::AppHandle app, bool manual) {
    const ui_text::UiLanguage lang = ui_text::ui_language();
    State& state = app.state<State>();
    if (std::optional<std::string> pending = state.pending_version()) {
        if (manual) {
            co_await prompt_restart(app, *pending);
        }
        co_return;
    }
    if (state.busy.exchange(true)) {
        if (manual) {
            co_await show_update_notice(app, std::string(UPDATE_DOWNLOADING[lang]));
        }
        co_return;
    }
    InstallOutcome outcome = co_await install_available_update(app);
    state.busy.store(false);

    if (auto* failed = std::get_if<UpdateFailed>(&outcome)) {
        co_await handle_failure(app, state, manual, lang, failed->error);
    } else if (std::holds_alternative<NoUpdate>(outcome)) {
        if (manual) {
            co_await show_update_notice(
                app, ui_text::fill_template(UPDATE_LATEST[lang], "version", app.package_version()));
        }
    } else {
        const std::string version = std::get<UpdateInstalled>(outcome).version;
        state.set_pending_version(version);
        co_await prompt_restart(app, version);
    }
}

framework::Task<InstallOutcome> install_available_update(const framework::AppHandle& app) {
    Result<std::unique_ptr<framework::UpdateChecker>> checker = app.update_checker();
    if (!checker) {
        co_return UpdateFailed{checker.error().display()};
    }
    Result<std::unique_ptr<framework::OfferedUpdate>> offered = co_await (*checker)->check();
    if (!offered) {
        co_return UpdateFailed{offered.error().display()};
    }
    if (!*offered) {
        co_return NoUpdate{};
    }
    std::string version = (*offered)->version();
    Status installed = co_await (*offered)->download_and_install();
    if (!installed) {
        co_return UpdateFailed{installed.error().display()};
    }
    co_return UpdateInstalled{std::move(version)};
}

framework::Task<void> prompt_restart(const framework::AppHandle& app, const std::string& version) {
    const ui_text::UiLanguage lang = ui_text::ui_language();
    std::vector<ui_text::LocalizedText> buttons{RESTART_NOW_LABEL, LATER_LABEL};
    const std::size_t answer =
        co_await ask(app, lang, dialogs::DialogLevel::Info,
                     ui_text::fill_template(RESTART_PROMPT[lang], "version", version), buttons);
    if (answer == RESTART_NOW_ANSWER) {
        app.restart();
    }
}

framework::Task<void> show_update_notice(const framework::AppHandle& app, std::string text) {
    std::vector<ui_text::LocalizedText> buttons{ui_text::OK_LABEL};
    (void)co_await ask(app, ui_text::ui_language(), dialogs::DialogLevel::Info, std::move(text),
                       buttons);
}

}  // namespace corvella_shell::updater
