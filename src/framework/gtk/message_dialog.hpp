#pragma once
// GtkMessageDialog for the framework's message dialogs. Main thread only.

#include <gtk/gtk.h>

#include <functional>

#include "framework/api/dialog.hpp"

namespace corvella_shell::framework::gtk {

// The outcome of a GTK response id: custom buttons answer with their index
// (their label's text), the plain OK button with GTK_RESPONSE_OK; anything
// else (Escape, the close button) is Cancel.
DialogOutcome outcome_for(const MessageDialog& dialog, gint response);

// Runs the dialog modally in a nested loop (works before the main loop
// runs) and returns its outcome.
DialogOutcome run_message_dialog(const MessageDialog& dialog);

// Shows the dialog, modal to `parent` when given, free-standing otherwise,
// and calls `done` once with the outcome.
void present_message_dialog(const MessageDialog& dialog, GtkWindow* parent,
                            std::function<void(DialogOutcome)> done);

}  // namespace corvella_shell::framework::gtk
