/*
 * Turns WebKit's script-dialog and print signals into calls on a window's UiDelegate and writes
 * the delegate's answers back into the WebKit objects. kind_of decides which script dialogs the
 * delegate sees. For printing, a GtkPrintRequest records the settings the delegate asks for.
 * answer_print then either stops the print or converts those settings with to_gtk_print_settings
 * and lets WebKit show its own dialog.
 */
#include "framework/gtk/ui_delegate_signals.hpp"

#include <optional>
#include <utility>

namespace corvella_shell::framework::gtk {
namespace {

// A before-unload confirmation maps to nothing, so answer_script_dialog returns FALSE and WebKit
// handles it.
std::optional<ScriptDialog::Kind> kind_of(WebKitScriptDialogType type) {
    switch (type) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            return ScriptDialog::Kind::Alert;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            return ScriptDialog::Kind::Confirm;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            return ScriptDialog::Kind::Prompt;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            break;
    }
    return std::nullopt;
}

// Building a std::string from a null pointer is undefined behaviour, so a null text becomes "".
std::string text_or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// Remembers what the delegate asked for; WebKit shows the dialog afterwards.
class GtkPrintRequest final : public PrintRequest {
  public:
    // A second call replaces the first call's settings.
    void print_with_dialog(PrintSettings settings) override { asked_ = std::move(settings); }
    const std::optional<PrintSettings>& asked() const { return asked_; }

  private:
    std::optional<PrintSettings> asked_;
};

}  // namespace

gboolean answer_script_dialog(const UiDelegate& delegate, const WebviewWindow& window,
                              WebKitScriptDialog* dialog) {
    const std::optional<ScriptDialog::Kind> kind =
        kind_of(webkit_script_dialog_get_dialog_type(dialog));
    if (!delegate.on_script_dialog || !kind) {
        return FALSE;
    }
    // default_text stays empty for anything but a prompt.
    ScriptDialog request{*kind, text_or_empty(webkit_script_dialog_get_message(dialog)), {}};
    if (*kind == ScriptDialog::Kind::Prompt) {
        request.default_text = text_or_empty(webkit_script_dialog_prompt_get_default_text(dialog));
    }
    // An alert's answer is not read; only confirm and prompt write anything back.
    const ScriptDialogAnswer answer = delegate.on_script_dialog(window, request);
    if (*kind == ScriptDialog::Kind::Confirm) {
        webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
    } else if (*kind == ScriptDialog::Kind::Prompt && answer.text) {
        // Left unset, the page's prompt() returns null.
        webkit_script_dialog_prompt_set_text(dialog, answer.text->c_str());
    }
    return TRUE;
}

gboolean answer_print(const UiDelegate& delegate, const WebviewWindow& window,
                      WebKitPrintOperation* operation) {
    if (!delegate.on_print) {
        return FALSE;
    }
    GtkPrintRequest request;
    delegate.on_print(window, request);
    // A delegate that never calls print_with_dialog cancels the print: TRUE tells WebKit the
    // signal was handled.
    if (!request.asked()) {
        return TRUE;
    }
    // WebKit's own dialog prints the frame that called print(), which a
    // dialog of ours could not name; it starts from these settings.
    webkit_print_operation_set_print_settings(operation,
                                              to_gtk_print_settings(*request.asked()).get());
    return FALSE;
}

GObjectPtr<GtkPrintSettings> to_gtk_print_settings(const PrintSettings& settings) {
    // gtk_print_settings_new returns a fresh reference, which adopt keeps rather than adding
    // another.
    GObjectPtr<GtkPrintSettings> converted = adopt(gtk_print_settings_new());
    // Each key and value is set as a plain string setting, so the keys must be names GTK's print
    // settings know.
    for (const auto& [key, value] : settings.values) {
        gtk_print_settings_set(converted.get(), key.c_str(), value.c_str());
    }
    return converted;
}

}  // namespace corvella_shell::framework::gtk
