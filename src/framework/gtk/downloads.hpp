#pragma once
// Downloads: WebKit's download signals turned into the window's download
// events (requested with a replaceable destination, then finished).

#include <webkit2/webkit2.h>

namespace corvella_shell::framework::gtk {

// Routes every download of `context` to the handler of the window whose
// webview started it. Downloads of views without a window proceed to the
// proposed destination.
void connect_downloads(WebKitWebContext* context);

}  // namespace corvella_shell::framework::gtk
