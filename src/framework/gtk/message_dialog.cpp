/*
 * Builds GTK message dialogs for the framework's MessageDialog and maps the button pressed back to
 * a DialogOutcome. create_dialog makes the widget: the title is the primary text and the window
 * title, the message is the secondary text, and the buttons are up to three escaped custom labels
 * answering with their index, or a single OK. run_message_dialog blocks in a nested loop and
 * destroys the widget itself. present_message_dialog gives a copy of the dialog and the callback
 * to a heap PendingDialog, which the "response" handler reads and the signal's destroy notify
 * deletes. Both paths end in outcome_for, which rebuilds the same truncated label list, so a
 * response index names the same label that made the button.
 */
#include "framework/gtk/message_dialog.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace corvella_shell::framework::gtk {
namespace {

// button_labels drops labels past the third, both when buttons are made and when responses are
// read back; five labels give buttons 0 to 2 only.
constexpr std::size_t MAX_LABELS = 3;

// Info falls through to the final return, which also catches any value outside the three cases.
GtkMessageType message_type(DialogLevel level) {
    switch (level) {
        case DialogLevel::Warning:
            return GTK_MESSAGE_WARNING;
        case DialogLevel::Error:
            return GTK_MESSAGE_ERROR;
        case DialogLevel::Info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

// GTK reads "_" in button texts as a mnemonic marker; doubling it shows the
// label as written.
std::string escape_mnemonic(const std::string& label) {
    std::string escaped;
    // Each underscore is copied twice, so "Save_As" becomes "Save__As".
    for (char c : label) {
        escaped += c;
        if (c == '_') {
            escaped += '_';
        }
    }
    return escaped;
}

std::vector<std::string> button_labels(const MessageDialog& dialog) {
    std::vector<std::string> labels = dialog.labels;
    labels.resize(std::min(labels.size(), MAX_LABELS));
    return labels;
}

// Custom buttons answer with their index as response id; the plain OK
// button with GTK_RESPONSE_OK.
GtkWidget* create_dialog(const MessageDialog& dialog, GtkWindow* parent) {
    // Only a dialog with a parent is modal. GTK_BUTTONS_NONE leaves every button to the code
    // below, and "%s" keeps the title from being read as a format.
    GtkWidget* widget = gtk_message_dialog_new(
        parent, parent != nullptr ? GTK_DIALOG_MODAL : GtkDialogFlags{}, message_type(dialog.level),
        GTK_BUTTONS_NONE, "%s", dialog.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s",
                                             dialog.message.c_str());
    gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
    std::vector<std::string> labels = button_labels(dialog);
    if (labels.empty()) {
        gtk_dialog_add_button(GTK_DIALOG(widget), "OK", GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    }
    // Response ids 0, 1 and 2 cannot clash with GTK's predefined responses, which are all
    // negative.
    for (std::size_t index = 0; index < labels.size(); ++index) {
        gtk_dialog_add_button(GTK_DIALOG(widget), escape_mnemonic(labels[index]).c_str(),
                              static_cast<gint>(index));
    }
    if (!labels.empty()) {
        // The first custom label is the default, so Enter answers with index 0.
        gtk_dialog_set_default_response(GTK_DIALOG(widget), 0);
    }
    // With no parent to sit over, the dialog is centred and kept above other windows.
    if (parent == nullptr) {
        gtk_window_set_position(GTK_WINDOW(widget), GTK_WIN_POS_CENTER);
        gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
    }
    return widget;
}

// Holds its own copy of the dialog, because outcome_for reads its labels when the response comes,
// after present_message_dialog has returned.
struct PendingDialog {
    MessageDialog dialog;
    std::function<void(DialogOutcome)> done;
};

void on_response(GtkDialog* widget, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    DialogOutcome outcome = outcome_for(pending->dialog, response);
    // The callback is moved out first: gtk_widget_destroy deletes `pending`, so neither it nor its
    // callback can be touched after that line.
    std::function<void(DialogOutcome)> done = std::move(pending->done);
    gtk_widget_destroy(GTK_WIDGET(widget));  // frees `pending` through the destroy notify
    if (done) {
        done(std::move(outcome));
    }
}

}  // namespace

// The index check comes first, so labels {"Save", "Discard"} with response 1 give
// custom("Discard"). Response 3, or any other negative id such as a closed window, falls to the
// switch and gives cancel().
DialogOutcome outcome_for(const MessageDialog& dialog, gint response) {
    std::vector<std::string> labels = button_labels(dialog);
    if (response >= 0 && static_cast<std::size_t>(response) < labels.size()) {
        return DialogOutcome::custom(labels[static_cast<std::size_t>(response)]);
    }
    switch (response) {
        case GTK_RESPONSE_OK:
            return DialogOutcome::ok();
        case GTK_RESPONSE_YES:
            return DialogOutcome::yes();
        case GTK_RESPONSE_NO:
            return DialogOutcome::no();
        default:
            return DialogOutcome::cancel();
    }
}

DialogOutcome run_message_dialog(const MessageDialog& dialog) {
    GtkWidget* widget = create_dialog(dialog, nullptr);
    gint response = gtk_dialog_run(GTK_DIALOG(widget));
    gtk_widget_destroy(widget);
    return outcome_for(dialog, response);
}

void present_message_dialog(const MessageDialog& dialog, GtkWindow* parent,
                            std::function<void(DialogOutcome)> done) {
    GtkWidget* widget = create_dialog(dialog, parent);
    auto* pending = new PendingDialog{dialog, std::move(done)};
    // The lambda is the destroy notify: it deletes `pending` when the handler is disconnected,
    // which also happens when the widget is destroyed.
    g_signal_connect_data(
        widget, "response", G_CALLBACK(on_response), pending,
        [](gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); },
        GConnectFlags{});
    gtk_widget_show_all(widget);
    gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace corvella_shell::framework::gtk
