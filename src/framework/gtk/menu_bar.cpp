/*
 * Turns the application's Menu description into a GtkMenuBar for one window. build_menu_bar makes
 * one accelerator group, which the window holds. It then builds each submenu through build_submenu
 * and append_entry, which call each other for nested submenus. Every item that can be chosen gets
 * a heap-allocated action that is freed along with its "activate" handler: run_own reports the
 * item's id to the host, and run_standard acts on the window, its webview or the application.
 * tidy_separators removes the separators that dropped standard items leave stranded.
 * gtk_accelerator turns accelerator text into GTK's form.
 */
#include "framework/gtk/menu_bar.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace corvella_shell::framework::gtk {
namespace {

using Kind = StandardItem::Kind;

// What the items of one window's menu bar act on.
struct MenuTarget {
    // Raw pointers that are not owned. Each StandardAction holds its own copy of this struct.
    GtkWindow* window;
    WebKitWebView* view;  // the editing commands' target
    MenuHost* host;
};

// Holds the item by value, so the callback still works after the Menu it came from is gone.
struct StandardAction {
    MenuTarget target;
    StandardItem item;
};

struct OwnAction {
    MenuHost* host;
    std::string id;
};

// Services, Hide Others and Show All have nothing to act on here.
bool has_counterpart(Kind kind) {
    return kind != Kind::Services && kind != Kind::HideOthers && kind != Kind::ShowAll;
}

// The key shown beside a standard item. Editing keys are only shown: the
// webview handles them itself where the focus is.
const char* standard_accelerator(Kind kind) {
    // Kinds that fall to default show no key, because append_entry calls show_accelerator only
    // when this is non-null.
    switch (kind) {
        case Kind::Quit:
            return "<Control>q";
        case Kind::Undo:
            return "<Control>z";
        case Kind::Redo:
            return "<Control><Shift>z";
        case Kind::Cut:
            return "<Control>x";
        case Kind::Copy:
            return "<Control>c";
        case Kind::Paste:
            return "<Control>v";
        case Kind::SelectAll:
            return "<Control>a";
        case Kind::ToggleFullScreen:
            return "F11";
        case Kind::Minimize:
            return "<Control>m";
        case Kind::CloseWindow:
            return "<Control>w";
        default:
            return nullptr;
    }
}

// These kinds go to the webview's editing commands, and their keys are displayed but never bound.
bool is_editing(Kind kind) {
    return kind == Kind::Undo || kind == Kind::Redo || kind == Kind::Cut || kind == Kind::Copy ||
           kind == Kind::Paste || kind == Kind::SelectAll;
}

// Called only after is_editing, so the default case is reached only by SelectAll.
const char* editing_command(Kind kind) {
    switch (kind) {
        case Kind::Undo:
            return WEBKIT_EDITING_COMMAND_UNDO;
        case Kind::Redo:
            return WEBKIT_EDITING_COMMAND_REDO;
        case Kind::Cut:
            return WEBKIT_EDITING_COMMAND_CUT;
        case Kind::Copy:
            return WEBKIT_EDITING_COMMAND_COPY;
        case Kind::Paste:
            return WEBKIT_EDITING_COMMAND_PASTE;
        default:
            return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    }
}

// With bind set, the key becomes a visible "activate" accelerator in the group. Otherwise it is
// only written on the item's label. A text that does not parse leaves key at 0, and then nothing
// is shown.
void show_accelerator(GtkWidget* item, const char* accelerator, GtkAccelGroup* group, bool bind) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator, &key, &modifiers);
    if (key == 0) {
        return;
    }
    if (bind) {
        gtk_widget_add_accelerator(item, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
    } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    }
}

// GTK has no hiding of a whole application; minimizing every window of the
// program leaves each one in the task bar, from where the user brings it
// back, as a hidden application comes back from its dock.
void minimize_every_window(MenuHost& host) {
    for (const WebviewWindow& window : host.webview_windows()) {
        // Windows with no native handle are skipped.
        if (auto* native = static_cast<GtkWindow*>(window.native_window().handle)) {
            gtk_window_iconify(native);
        }
    }
}

void run_standard(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<StandardAction*>(data);
    GtkWindow* window = action->target.window;
    Kind kind = action->item.kind;
    if (is_editing(kind)) {
        webkit_web_view_execute_editing_command(action->target.view, editing_command(kind));
        return;
    }
    switch (kind) {
        case Kind::Quit:
            action->target.host->exit(0);
            break;
        case Kind::Hide:
            minimize_every_window(*action->target.host);
            break;
        case Kind::Minimize:
            gtk_window_iconify(window);
            break;
        case Kind::Zoom:
            // Zoom switches between maximized and normal size.
            if (gtk_window_is_maximized(window)) {
                gtk_window_unmaximize(window);
            } else {
                gtk_window_maximize(window);
            }
            break;
        case Kind::ToggleFullScreen: {
            // Before the window is realized there is no GdkWindow, so it counts as not full screen
            // and this call enters full screen.
            GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
            bool full =
                gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
            full ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
            break;
        }
        case Kind::CloseWindow:
            gtk_window_close(window);
            break;
        case Kind::About: {
            const AboutMetadata& about = action->item.about;
            // With no name given, the application name is used. A missing version is passed as
            // NULL, and the final nullptr ends the property list.
            gtk_show_about_dialog(
                window, "program-name", about.name ? about.name->c_str() : g_get_application_name(),
                "version", about.version ? about.version->c_str() : nullptr, nullptr);
            break;
        }
        default:
            break;
    }
}

void run_own(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<OwnAction*>(data);
    action->host->menu_item_activated(action->id);
}

// The destroy notify deletes the action when the handler is disconnected, for example when the
// item is destroyed, so each action lives exactly as long as its item.
template <typename T>
void connect_owned(GtkWidget* item, T* action, void (*callback)(GtkMenuItem*, gpointer)) {
    g_signal_connect_data(
        item, "activate", G_CALLBACK(callback), action,
        [](gpointer data, GClosure*) { delete static_cast<T*>(data); }, GConnectFlags{});
}

// Declared ahead because build_submenu and append_entry call each other.
GtkWidget* build_submenu(const Submenu& submenu, const MenuTarget& target, GtkAccelGroup* group);

// Appends one entry; false when it has no counterpart here.
bool append_entry(GtkWidget* shell, const MenuEntry& entry, const MenuTarget& target,
                  GtkAccelGroup* group) {
    GtkWidget* item = nullptr;
    if (const auto* own = std::get_if<MenuItem>(&entry.value)) {
        item = gtk_menu_item_new_with_label(own->text.c_str());
        gtk_widget_set_sensitive(item, own->enabled);
        if (own->accelerator) {
            // The application's own accelerator text is converted first and then bound, so its key
            // activates the item.
            show_accelerator(item, gtk_accelerator(*own->accelerator).c_str(), group, true);
        }
        connect_owned(item, new OwnAction{target.host, own->id}, run_own);
    } else if (const auto* standard = std::get_if<StandardItem>(&entry.value)) {
        if (!has_counterpart(standard->kind)) {
            return false;
        }
        item = gtk_menu_item_new_with_label(std::string(standard_title(standard->kind)).c_str());
        if (const char* accelerator = standard_accelerator(standard->kind)) {
            // Editing keys are left unbound so that the webview handles them where the focus is.
            show_accelerator(item, accelerator, group, !is_editing(standard->kind));
        }
        connect_owned(item, new StandardAction{target, *standard}, run_standard);
    } else if (std::holds_alternative<Separator>(entry.value)) {
        item = gtk_separator_menu_item_new();
    } else {
        // The one alternative left is Submenu, which is built recursively with the same target and
        // group.
        item = build_submenu(std::get<Submenu>(entry.value), target, group);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    return true;
}

// Drops separators left at the ends or doubled by left-out items.
void tidy_separators(GtkWidget* menu) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    // Starting as true drops a leading separator. For example, [Sep, A, Sep, Sep, B, Sep] keeps A,
    // Sep, B and the trailing Sep; the check after the loop then removes that trailing Sep.
    bool previous_was_separator = true;  // no separator at the start
    GtkWidget* last = nullptr;
    for (GList* at = children; at != nullptr; at = at->next) {
        auto* child = GTK_WIDGET(at->data);
        bool separator = GTK_IS_SEPARATOR_MENU_ITEM(child);
        if (separator && previous_was_separator) {
            gtk_widget_destroy(child);
            continue;
        }
        previous_was_separator = separator;
        last = child;
    }
    if (last != nullptr && GTK_IS_SEPARATOR_MENU_ITEM(last)) {
        gtk_widget_destroy(last);
    }
    // This frees only the list. Surviving children stay in the menu.
    g_list_free(children);
}

GtkWidget* build_submenu(const Submenu& submenu, const MenuTarget& target, GtkAccelGroup* group) {
    GtkWidget* item = gtk_menu_item_new_with_label(submenu.title.c_str());
    gtk_widget_set_sensitive(item, submenu.enabled);
    GtkWidget* menu = gtk_menu_new();
    // Every submenu shares the window's one group, so bound keys work from any of them.
    gtk_menu_set_accel_group(GTK_MENU(menu), group);
    for (const MenuEntry& entry : submenu.entries) {
        append_entry(menu, entry, target, group);
    }
    tidy_separators(menu);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    return item;
}

}  // namespace

// Each piece before a '+' is read as a modifier, and unknown modifiers are dropped. A '+' at the
// very end ends the splitting, so "Ctrl++" gives modifier "Ctrl", key "+", and the result
// "<Control>+".
std::string gtk_accelerator(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    while (true) {
        std::size_t plus = text.find('+', start);
        if (plus == std::string::npos || plus + 1 == text.size()) {
            break;
        }
        std::string modifier = text.substr(start, plus - start);
        if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
            modifier == "Control" || modifier == "Cmd" || modifier == "Command") {
            result += "<Control>";
        } else if (modifier == "Shift") {
            result += "<Shift>";
        } else if (modifier == "Alt" || modifier == "Option") {
            result += "<Alt>";
        } else if (modifier == "Super") {
            result += "<Super>";
        }
        start = plus + 1;
    }
    std::string key = text.substr(start);
    if (key == "[") {
        key = "bracketleft";
    } else if (key == "]") {
        key = "bracketright";
    } else if (key.size() == 1) {
        // A single character is lowercased, so "Shift+A" gives "<Shift>a".
        key[0] = static_cast<char>(g_ascii_tolower(key[0]));
    }
    return result + key;
}

GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* window, GtkWidget* view, MenuHost& host) {
    const MenuTarget target{window, WEBKIT_WEB_VIEW(view), &host};
    GtkAccelGroup* group = gtk_accel_group_new();
    gtk_window_add_accel_group(window, group);
    // The window keeps its own reference, so the group lives as long as the window.
    g_object_unref(group);  // the window holds it
    GtkWidget* bar = gtk_menu_bar_new();
    for (const Submenu& submenu : menu.submenus) {
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_submenu(submenu, target, group));
    }
    return bar;
}

}  // namespace corvella_shell::framework::gtk
