#pragma once
// What a page asks of the person in front of it: alert(), confirm(),
// prompt() and window.print(). A window hands these to its UI delegate once
// one is set (WebviewWindow::set_ui_delegate); until then the engine's own
// dialogs answer them. Also here: the native modal alert and the shared
// print settings that a delegate builds its answers from.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell::framework {

class WebviewWindow;

// One alert(), confirm() or prompt() call of a page's script. A
// before-unload confirmation is not one of them: it keeps the engine's
// dialog.
struct ScriptDialog {
    enum class Kind { Alert, Confirm, Prompt };
    Kind kind = Kind::Alert;
    // The text the page passed: the alert's or confirm's message, the
    // prompt's question.
    std::string message;
    // The prompt's initial answer ("" when the page gave none).
    std::string default_text;
};

// What the page's call returns: confirm() reads `confirmed`, prompt() reads
// `text` (none is null); alert() returns once answered and reads neither.
struct ScriptDialogAnswer {
    bool confirmed = false;
    std::optional<std::string> text;
    friend bool operator==(const ScriptDialogAnswer&, const ScriptDialogAnswer&) = default;
};

// Print settings as the platform's key/value texts (on GTK, the keys of
// GtkPrintSettings). Empty means the system's defaults.
struct PrintSettings {
    std::map<std::string, std::string> values;
    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// A page's window.print(), as the webview hands it to the delegate.
class PrintRequest {
  public:
    virtual ~PrintRequest() = default;
    // Asks for the system's print dialog for the frame that called print(),
    // starting from `settings`; what the user confirms there is printed.
    // The dialog opens once the delegate has returned, as a modal loop on
    // the main thread. A request that is never asked prints nothing.
    virtual void print_with_dialog(PrintSettings settings) = 0;
};

// The window's answers to its pages' panels and prints. Both run on the main
// thread while the page's script waits for them.
struct UiDelegate {
    std::function<ScriptDialogAnswer(const WebviewWindow& window, const ScriptDialog& dialog)>
        on_script_dialog;
    std::function<void(const WebviewWindow& window, PrintRequest& request)> on_print;
};

// A native alert that holds the whole application until it is answered.
struct ModalAlert {
    // A one-line text field below the message.
    struct TextField {
        int width = 0;  // logical pixels
        int height = 0;
        std::string text;  // its initial text
    };

    // Shown as the alert's only text, as written (no markup).
    std::string message;
    // Its buttons; the first is the default one (Return presses it).
    std::vector<std::string> buttons;
    // The field takes the keyboard focus as soon as the alert shows.
    std::optional<TextField> text_field;
};

struct ModalAlertResult {
    // The index of the pressed button; none when the alert was closed in
    // another way (Escape, the window's close button).
    std::optional<std::size_t> button;
    // The text field's text when the alert closed ("" without a field).
    std::string text;
    friend bool operator==(const ModalAlertResult&, const ModalAlertResult&) = default;
};

// Main thread only. Shows the alert over `over` (free-standing when it has
// no native window), runs a modal loop until it is answered and returns how
// it ended. Input to every other window of the program waits meanwhile.
ModalAlertResult run_modal_alert(const ModalAlert& alert, const WebviewWindow* over);

// The print settings every print starts from. The program never changes
// them: each print works on its own copy.
PrintSettings shared_print_settings();

}  // namespace corvella_shell::framework
