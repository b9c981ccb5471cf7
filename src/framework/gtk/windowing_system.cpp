#include "framework/gtk/windowing_system.hpp"

#include <gdk/gdkx.h>

#include <utility>

namespace corvella_shell::framework::gtk {

void LaunchActivation::hold(std::optional<std::string> token) {
    std::scoped_lock lock(mutex_);
    token_ = std::move(token);
}

std::optional<std::string> LaunchActivation::take() {
    std::scoped_lock lock(mutex_);
    return std::exchange(token_, std::nullopt);
}

void present_window(GtkWindow* window, const std::optional<std::string>& activation_token) {
    if (activation_token) {
        // GTK passes the token with the focus request that follows: to the
        // compositor's activation protocol on Wayland; on X11 the launch's
        // time becomes the window's user time, and the launcher's startup
        // notification ends.
        gtk_window_set_startup_id(window, activation_token->c_str());
    }
    gtk_window_present(window);
}

bool places_windows_where_asked(GtkWindow* window) {
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

std::optional<facilities::WindowPosition> window_position(GtkWindow* window) {
    if (!places_windows_where_asked(window)) {
        return std::nullopt;
    }
    facilities::WindowPosition position;
    gtk_window_get_position(window, &position.x, &position.y);
    return position;
}

}  // namespace corvella_shell::framework::gtk
