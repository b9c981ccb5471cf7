#pragma once
// A window's geometry as the window-state store keeps it: what was saved for
// its label is applied before the first show, its size and position are
// followed while it is neither maximized nor full screen (what a maximized
// window returns to, and what is saved), and the whole state is recorded
// when the store is saved.

#include <gtk/gtk.h>

#include <string>

#include "framework/facilities/window_state.hpp"

namespace corvella_shell::framework::gtk {

class WindowGeometryTracker {
  public:
    // Applies to `window` what `store` saved for `label`, as far as the
    // store's flags say. True when the saved state has the window start
    // hidden.
    bool restore(GtkWindow* window, const facilities::WindowStateStore& store,
                 const std::string& label);
    // The window moved or was resized ("configure-event").
    void follow(GtkWindow* window);
    // Records the window's state in `store` when the store tracks `label`.
    void record(GtkWindow* window, facilities::WindowStateStore& store, const std::string& label);

  private:
    facilities::WindowGeometry normal_geometry_;
    bool has_normal_geometry_ = false;
};

// Writes the store's file. A failure is reported on standard error: the
// window closes, or the program ends, all the same.
void save_window_state_file(const facilities::WindowStateStore& store);

}  // namespace corvella_shell::framework::gtk
