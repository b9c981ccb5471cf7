#pragma once
// The zoom keys a window's builder may turn on: Ctrl with +, = or the
// keypad's + zooms the page in, Ctrl with -, _ or the keypad's - zooms it
// out, and Ctrl+0 brings it back to its normal size.

#include <webkit2/webkit2.h>

namespace corvella_shell::framework::gtk {

// Applies `event` to the zoom of `view` when it is a zoom key, keeping the
// zoom between 30% and 500%. True when it was one: the key is then used up
// and the page does not see it.
bool apply_zoom_key(WebKitWebView* view, const GdkEventKey& event);

}  // namespace corvella_shell::framework::gtk
