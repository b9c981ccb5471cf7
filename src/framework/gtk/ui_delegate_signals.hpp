#pragma once
// WebKit's "script-dialog" and "print" signals, answered by a window's UI
// delegate. Main thread only.

#include <webkit2/webkit2.h>

#include "framework/api/ui_delegate.hpp"
#include "framework/api/window.hpp"
#include "framework/glib/gobject_ptr.hpp"

namespace corvella_shell::framework::gtk {

// A "script-dialog" handler's return value: TRUE when the delegate answered
// the page, FALSE to leave the dialog to WebKit (no delegate, or a
// before-unload confirmation).
gboolean answer_script_dialog(const UiDelegate& delegate, const WebviewWindow& window,
                              WebKitScriptDialog* dialog);

// A "print" handler's return value: FALSE lets WebKit show its print dialog
// for the calling frame, with the settings the delegate chose set on
// `operation` (or WebKit's defaults without a delegate); TRUE when the
// delegate asked for no print.
gboolean answer_print(const UiDelegate& delegate, const WebviewWindow& window,
                      WebKitPrintOperation* operation);

// The framework's print settings as GTK's.
GObjectPtr<GtkPrintSettings> to_gtk_print_settings(const PrintSettings& settings);

}  // namespace corvella_shell::framework::gtk
