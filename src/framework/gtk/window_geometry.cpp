/*
 * Keeps one window's normal geometry, meaning its size and position while neither maximized nor
 * full screen. restore seeds that geometry from the window-state store before the first show,
 * follow updates it on each configure event, and record writes it into the store with the window's
 * current flags. Positions are read and applied only where places_windows_where_asked is true;
 * elsewhere they stay empty.
 */
#include "framework/gtk/window_geometry.hpp"

#include <cstdio>
#include <optional>

#include "framework/api/facilities.hpp"
#include "framework/gtk/windowing_system.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// The window is not realized yet and has no GdkWindow, so no state is set: the result is false.
bool has_state(GtkWindow* window, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

}  // namespace

bool WindowGeometryTracker::restore(GtkWindow* window, const facilities::WindowStateStore& store,
                                    const std::string& label) {
    if (!store.tracks(label)) {
        return false;
    }
    std::optional<facilities::WindowGeometry> saved = store.find(label);
    if (!saved) {
        return false;
    }
    // A saved size of zero or less in either dimension is left unapplied.
    if (store.restores(STATE_SIZE) && saved->width > 0 && saved->height > 0) {
        gtk_window_resize(window, saved->width, saved->height);
    }
    if (store.restores(STATE_POSITION) && saved->position && places_windows_where_asked(window)) {
        // Clearing the position policy keeps GTK's placement, such as centring, from overriding
        // the move.
        gtk_window_set_position(window, GTK_WIN_POS_NONE);
        gtk_window_move(window, saved->position->x, saved->position->y);
    }
    if (store.restores(STATE_DECORATIONS)) {
        gtk_window_set_decorated(window, saved->decorated);
    }
    // Maximize and full screen come after the resize and move, so the saved normal size is what
    // the window returns to afterwards.
    if (store.restores(STATE_MAXIMIZED) && saved->maximized) {
        gtk_window_maximize(window);
    }
    if (store.restores(STATE_FULLSCREEN) && saved->fullscreen) {
        gtk_window_fullscreen(window);
    }
    // Seeding the normal geometry lets record keep the saved values when no configure event
    // arrives before it.
    normal_geometry_ = *saved;
    has_normal_geometry_ = true;
    // A saved visible=false with the STATE_VISIBLE flag set returns true, so the caller starts the
    // window hidden.
    return store.restores(STATE_VISIBLE) && !saved->visible;
}

void WindowGeometryTracker::follow(GtkWindow* window) {
    // While maximized or full screen, the enlarged size would overwrite the size to return to, so
    // it is not taken.
    if (has_state(window, GDK_WINDOW_STATE_MAXIMIZED) ||
        has_state(window, GDK_WINDOW_STATE_FULLSCREEN)) {
        return;
    }
    gtk_window_get_size(window, &normal_geometry_.width, &normal_geometry_.height);
    normal_geometry_.position = window_position(window);
    has_normal_geometry_ = true;
}

void WindowGeometryTracker::record(GtkWindow* window, facilities::WindowStateStore& store,
                                   const std::string& label) {
    if (!store.tracks(label)) {
        return;
    }
    // Neither restore nor follow has run yet, so the window's current geometry is taken.
    if (!has_normal_geometry_) {
        follow(window);
    }
    facilities::WindowGeometry geometry = normal_geometry_;
    geometry.maximized = has_state(window, GDK_WINDOW_STATE_MAXIMIZED);
    geometry.fullscreen = has_state(window, GDK_WINDOW_STATE_FULLSCREEN);
    geometry.visible = gtk_widget_get_visible(GTK_WIDGET(window));
    geometry.decorated = gtk_window_get_decorated(window);
    store.remember(label, geometry);
}

void save_window_state_file(const facilities::WindowStateStore& store) {
    if (Status saved = store.save(); !saved) {
        std::fprintf(stderr, "[window-state] %s\n", saved.error().display().c_str());
    }
}

}  // namespace corvella_shell::framework::gtk
