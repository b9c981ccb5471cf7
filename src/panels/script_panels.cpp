/*
 * Turns a page's script dialog into a native modal alert over its window and maps the pressed
 * button back to the page's answer. run_script_panel picks one of three runners by the dialog's
 * kind. Each runner builds an alert with the page's text, adds localized buttons and waits in
 * run_modal_alert until the alert closes. Each runner first checks that it is on the main thread;
 * if not, it answers at once without showing anything.
 */
#include "panels/script_panels.hpp"

#include <vector>

#include "framework/api/platform.hpp"
#include "ui_text/shared_labels.hpp"
#include "ui_text/ui_language.hpp"

namespace corvella_shell::panels {
namespace {

// Button indices follow the order of alert.buttons, so OK at index 0 is the only answer that
// counts as acceptance.
constexpr std::size_t FIRST_BUTTON = 0;

bool on_main_thread() {
    return framework::platform().is_main_thread();
}

// An alert with the page's text and nothing else set.
framework::ModalAlert new_alert(const std::string& message) {
    framework::ModalAlert alert;
    alert.message = message;
    return alert;
}

// The language is read once, the first time a panel needs it, and then kept
// for the process.
std::vector<std::string> ok_cancel_buttons() {
    const ui_text::UiLanguage language = ui_text::cached_ui_language();
    return {std::string(PANEL_OK_LABEL[language]), std::string(PANEL_CANCEL_LABEL[language])};
}

}  // namespace

void run_alert_panel(const framework::WebviewWindow& window, const std::string& message) {
    if (!on_main_thread()) {
        return;
    }
    framework::ModalAlert alert = new_alert(message);
    // alert() has a single button, labelled with the shared OK_LABEL rather than PANEL_OK_LABEL,
    // and its result is ignored.
    alert.buttons = {std::string(ui_text::OK_LABEL[ui_text::cached_ui_language()])};
    (void)framework::run_modal_alert(alert, &window);
}

bool run_confirm_panel(const framework::WebviewWindow& window, const std::string& message) {
    if (!on_main_thread()) {
        return false;
    }
    framework::ModalAlert alert = new_alert(message);
    alert.buttons = ok_cancel_buttons();
    // Any index other than 0, Cancel at 1 included, answers false.
    return framework::run_modal_alert(alert, &window).button == FIRST_BUTTON;
}

std::optional<std::string> run_prompt_panel(const framework::WebviewWindow& window,
                                            const std::string& prompt,
                                            const std::string& default_text) {
    if (!on_main_thread()) {
        return std::nullopt;
    }
    framework::ModalAlert alert = new_alert(prompt);
    alert.buttons = ok_cancel_buttons();
    alert.text_field =
        framework::ModalAlert::TextField{PROMPT_FIELD_WIDTH, PROMPT_FIELD_HEIGHT, default_text};
    framework::ModalAlertResult result = framework::run_modal_alert(alert, &window);
    // Cancel or any other ending throws away whatever was typed.
    if (result.button != FIRST_BUTTON) {
        return std::nullopt;
    }
    return std::move(result.text);
}

framework::ScriptDialogAnswer run_script_panel(const framework::WebviewWindow& window,
                                               const framework::ScriptDialog& dialog) {
    // Stays default-constructed for Alert, and for whichever field the chosen kind does not set.
    framework::ScriptDialogAnswer answer;
    switch (dialog.kind) {
        case framework::ScriptDialog::Kind::Alert:
            run_alert_panel(window, dialog.message);
            break;
        case framework::ScriptDialog::Kind::Confirm:
            answer.confirmed = run_confirm_panel(window, dialog.message);
            break;
        case framework::ScriptDialog::Kind::Prompt:
            answer.text = run_prompt_panel(window, dialog.message, dialog.default_text);
            break;
    }
    return answer;
}

}  // namespace corvella_shell::panels
