#include "shell/startup/startup_error.hpp"

#include "framework/api/platform.hpp"
#include "framework/facilities/opener.hpp"
#include "shell/startup/startup_error_text.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell {
namespace {

bool is_first_button(const framework::DialogOutcome& outcome, const std::string& first_label) {
    using Kind = framework::DialogOutcome::Kind;
    return outcome.kind == Kind::Ok ||
           (outcome.kind == Kind::Custom && outcome.label == first_label);
}

void show_on_main_thread(std::string_view message,
                         const std::function<void(const std::string&)>& open_link) {
    const StartupErrorDialog dialog = startup_error_dialog(message, ui_text::ui_language());
    const framework::DialogOutcome outcome =
        framework::platform().show_message_dialog_sync(framework::MessageDialog{
            .level = framework::DialogLevel::Error,
            .title = dialog.title,
            .message = dialog.text,
            .labels = {dialog.first_label, dialog.close_label},
        });
    if (is_first_button(outcome, dialog.first_label)) {
        open_link(dialog.link);
    }
}

}  // namespace

void open_link_in_browser(const std::string& link) {
    // The system opener needs no application (there may be none yet). The
    // browser is not waited for, and a missing opener is not worth a second
    // failure report.
    (void)framework::facilities::XdgOpener().open_url(link);
}

void show_startup_error(std::string_view message) {
    show_startup_error(message, open_link_in_browser);
}

void show_startup_error(std::string_view message,
                        const std::function<void(const std::string& link)>& open_link) {
    // Runs at once on the main thread; from another thread only while the
    // loop runs, and otherwise shows nothing (the previous panic hook has
    // already reported the panic on standard error).
    (void)framework::platform().run_on_main_and_wait(
        [message, &open_link] { show_on_main_thread(message, open_link); });
}

}  // namespace corvella_shell
