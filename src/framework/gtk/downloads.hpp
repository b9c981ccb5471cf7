#pragma once
// Downloads: WebKit's download signals turned into the window's download
// events (requested with a replaceable destination, then finished). A
// destination the handler reserved keeps its placeholder while the transfer
// runs under a short name of its own beside it, which replaces the
// placeholder when the transfer succeeds; a transfer that fails or is
// cancelled leaves neither behind.

#include <webkit2/webkit2.h>

#include <functional>

namespace corvella_shell::framework::gtk {

// Routes every download of `context` to the handler of the window whose
// webview started it; the download keeps that handler, so that it still
// ends in its finished event when the window has closed meanwhile.
// Downloads of views without a window proceed to the proposed destination;
// a download left without a destination (the server suggested no usable
// name and the handler named none) is cancelled.
void connect_downloads(WebKitWebContext* context);

// The program is ending: cancels every download still running and removes
// what it left in its folder (the reserved name, the partial and temporary
// files). No finished event reaches a handler for them. `done` runs on the
// main thread once WebKit has confirmed every cancellation or a few seconds
// have passed, at once when nothing runs. Main thread, while the loop runs.
void cancel_running_downloads(std::function<void()> done);

}  // namespace corvella_shell::framework::gtk
