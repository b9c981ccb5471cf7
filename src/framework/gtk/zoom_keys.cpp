/*
 * Changes a WebKitWebView's zoom level for Ctrl key presses in steps of 0.1, clamped between 0.3
 * and 5.0.
 */
#include "framework/gtk/zoom_keys.hpp"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

namespace corvella_shell::framework::gtk {
namespace {

constexpr double ZOOM_STEP = 0.1;
constexpr double ZOOM_MIN = 0.3;
constexpr double ZOOM_MAX = 5.0;

}  // namespace

bool apply_zoom_key(WebKitWebView* view, const GdkEventKey& event) {
    // Only Ctrl is tested, so Ctrl+Shift still counts; that is how "+" and "_" arrive on many
    // layouts.
    if ((event.state & GDK_CONTROL_MASK) == 0) {
        return false;
    }
    double zoom = webkit_web_view_get_zoom_level(view);
    switch (event.keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add:
            zoom += ZOOM_STEP;
            break;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract:
            zoom -= ZOOM_STEP;
            break;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
            zoom = 1.0;
            break;
        default:
            return false;
    }
    // For example, 4.95 + 0.1 is stored as 5.0, and 0.35 - 0.1 becomes 0.3.
    webkit_web_view_set_zoom_level(view, std::clamp(zoom, ZOOM_MIN, ZOOM_MAX));
    return true;
}

}  // namespace corvella_shell::framework::gtk
