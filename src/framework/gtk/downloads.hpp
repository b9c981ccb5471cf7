#pragma once
// Downloads: WebKit's download signals turned into the window's download
// events (requested with a replaceable destination, then finished). A
// destination the handler reserved is written over by the transfer and
// removed again when the transfer fails.

#include <webkit2/webkit2.h>

namespace corvella_shell::framework::gtk {

// Routes every download of `context` to the handler of the window whose
// webview started it. Downloads of views without a window proceed to the
// proposed destination; a download left without a destination (the server
// suggested no usable name and the handler named none) is cancelled.
void connect_downloads(WebKitWebContext* context);

}  // namespace corvella_shell::framework::gtk
