#pragma once
// Native JavaScript panels and printing on a window's webview.

namespace corvella_shell::panels {

// Installs the panel and print handlers on the platform webview. Nothing is
// installed yet: the webview keeps its own defaults.
inline void install_panel_delegate(void* /*platform_webview*/) {}

}  // namespace corvella_shell::panels
