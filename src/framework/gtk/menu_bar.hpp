#pragma once
// The application menu as a GtkMenuBar at the top of each window.

#include <gtk/gtk.h>

#include <string>

#include "framework/api/menu.hpp"

namespace corvella_shell::framework::gtk {

class GtkApp;
class GtkWindowCore;

// A menu accelerator text in GTK's form: "CmdOrCtrl+Shift+H" ->
// "<Control><Shift>h", "CmdOrCtrl+[" -> "<Control>bracketleft".
std::string gtk_accelerator(const std::string& text);

// Own items report their id to the application; standard items act on
// `window`, the one whose menu bar or keys were used (editing commands, full
// screen, minimize, zoom, close, about), or on the application (quit; hide
// minimizes every window). Kinds with no counterpart here (Services, Hide
// Others, Show All) are left out.
GtkWidget* build_menu_bar(const Menu& menu, GtkWindowCore& window, GtkApp& app);

}  // namespace corvella_shell::framework::gtk
