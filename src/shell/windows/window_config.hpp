#pragma once
// What every webview window of the program gets before it is built: the
// filled start script, the zoom hotkeys and the navigation, new-window,
// title and download handlers. The main window and every pop-up go through
// configure_window, so they behave alike.

#include <string>
#include <string_view>

#include "framework/api/handle.hpp"
#include "framework/api/window.hpp"
#include "url/url.hpp"

namespace corvella_shell {

// Adds the start script (main frame only, after the builder's own scripts),
// the zoom hotkeys and the four handlers; every other setting stays.
framework::WebviewWindowBuilder configure_window(framework::WebviewWindowBuilder builder,
                                                 const framework::AppHandle& app,
                                                 const url::Url& remote);

// The document-title handler: follows every title that is not blank
// (Unicode White_Space only), and sets it untrimmed.
void sync_title(const framework::WebviewWindow& window, const std::string& title);

}  // namespace corvella_shell
