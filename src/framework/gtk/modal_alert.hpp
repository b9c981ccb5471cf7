#pragma once
// The framework's modal alert as a GtkMessageDialog, with an optional text
// field. Main thread only.

#include <gtk/gtk.h>

#include "framework/api/ui_delegate.hpp"

namespace corvella_shell::framework::gtk {

// Runs the alert in a nested loop, modal and transient for `parent` when
// given (centred and kept above otherwise), and returns how it ended.
ModalAlertResult run_modal_alert(const ModalAlert& alert, GtkWindow* parent);

}  // namespace corvella_shell::framework::gtk
