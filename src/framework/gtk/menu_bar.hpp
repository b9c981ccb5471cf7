#pragma once
// The application menu as a GtkMenuBar at the top of each window.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "framework/api/menu.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::framework::gtk {

// What the menu's items ask of the application (main thread).
class MenuHost {
  public:
    virtual ~MenuHost() = default;

    // One of the application's own items was chosen.
    virtual void menu_item_activated(const std::string& id) = 0;
    // Quit.
    virtual void exit(int code) = 0;
    // Hide acts on every window.
    virtual std::vector<WebviewWindow> webview_windows() = 0;
};

// A menu accelerator text in GTK's form: "CmdOrCtrl+Shift+H" ->
// "<Control><Shift>h", "CmdOrCtrl+[" -> "<Control>bracketleft".
std::string gtk_accelerator(const std::string& text);

// Own items report their id to `host`; standard items act on `window`, the
// one whose menu bar or keys were used, and its webview `view` (editing
// commands, full screen, minimize, zoom, close, about), or on the
// application (quit; hide minimizes every window). Kinds with no counterpart
// here (Services, Hide Others, Show All) are left out.
GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* window, GtkWidget* view, MenuHost& host);

}  // namespace corvella_shell::framework::gtk
