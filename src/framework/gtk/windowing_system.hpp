#pragma once
// Where X11 and Wayland differ for the program's windows: who may take the
// focus, and whether a window learns where it is.

#include <gtk/gtk.h>

#include <mutex>
#include <optional>
#include <string>

#include "framework/facilities/window_state.hpp"

namespace corvella_shell::framework::gtk {

// The activation token of the later launch being handled. A Wayland
// compositor lets a window take the focus only with a token that a user's
// action produced, and the running instance has none of its own: the later
// launch's launcher gave it one. The token is held while that launch's
// window operations run and serves the first window brought forward; it is
// dropped after them, so that it never lends its right to some later focus.
class LaunchActivation {
  public:
    void hold(std::optional<std::string> token);
    std::optional<std::string> take();

  private:
    std::mutex mutex_;
    std::optional<std::string> token_;
};

// Shows, raises and focuses `window`; with a launcher's token, in the name of
// that launch.
void present_window(GtkWindow* window, const std::optional<std::string>& activation_token);

// Where the window is on screen, when the windowing system says: X11 does; a
// Wayland compositor never tells (GTK then reports the offset of the
// window's own shadow, which would place it near the corner elsewhere).
std::optional<facilities::WindowPosition> window_position(GtkWindow* window);

// Whether a position asked for is honoured (X11) or the compositor places
// windows itself (Wayland).
bool places_windows_where_asked(GtkWindow* window);

}  // namespace corvella_shell::framework::gtk
