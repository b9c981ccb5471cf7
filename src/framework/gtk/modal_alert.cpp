#include "framework/gtk/modal_alert.hpp"

#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// Destroys the dialog when the alert ends. The reference it holds keeps the
// pointer valid when the parent's destruction already destroyed the dialog
// during its loop.
class OwnedDialog {
  public:
    explicit OwnedDialog(GtkWidget* dialog) : dialog_(retain(dialog)) {}
    ~OwnedDialog() { gtk_widget_destroy(dialog_.get()); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;
    GtkWidget* get() const { return dialog_.get(); }

  private:
    GObjectPtr<GtkWidget> dialog_;
};

// The first button is the default one and sits rightmost, where both GNOME
// and macOS put the affirmative answer; each answers with its index.
void add_buttons(GtkDialog* dialog, const std::vector<std::string>& labels) {
    for (std::size_t index = labels.size(); index-- > 0;) {
        GtkWidget* button =
            gtk_dialog_add_button(dialog, labels[index].c_str(), static_cast<gint>(index));
        // A page's or a translator's "_" is shown, not read as a mnemonic.
        gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    }
    if (!labels.empty()) {
        gtk_dialog_set_default_response(dialog, 0);
    }
}

GObjectPtr<GtkEntry> add_text_field(GtkMessageDialog* dialog, const ModalAlert::TextField& field) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_size_request(entry, field.width, field.height);
    gtk_entry_set_text(GTK_ENTRY(entry), field.text.c_str());
    // Return in the field answers with the default button, as in the alert.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)), entry);
    gtk_widget_show(entry);
    // Typing goes into the field at once.
    gtk_widget_grab_focus(entry);
    return retain(GTK_ENTRY(entry));
}

}  // namespace

ModalAlertResult run_modal_alert(const ModalAlert& alert, GtkWindow* parent) {
    // The message is the alert's only text; "%s" keeps a page's text from
    // being read as a format or as markup.
    OwnedDialog dialog(gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", alert.message.c_str()));
    if (parent == nullptr) {
        gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
        gtk_window_set_keep_above(GTK_WINDOW(dialog.get()), TRUE);
    }
    add_buttons(GTK_DIALOG(dialog.get()), alert.buttons);
    GObjectPtr<GtkEntry> entry;
    if (alert.text_field) {
        entry = add_text_field(GTK_MESSAGE_DIALOG(dialog.get()), *alert.text_field);
    }

    const gint response = gtk_dialog_run(GTK_DIALOG(dialog.get()));
    ModalAlertResult result;
    if (response >= 0 && static_cast<std::size_t>(response) < alert.buttons.size()) {
        result.button = static_cast<std::size_t>(response);
    }
    if (entry) {
        result.text = gtk_entry_get_text(entry.get());
    }
    return result;
}

}  // namespace corvella_shell::framework::gtk
