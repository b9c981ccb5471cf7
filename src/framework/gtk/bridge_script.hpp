#pragma once
// The command bridge between pages and the program.
//
// A page calls window.__CORVELLA_IPC__.invoke(command, args), defined by a
// script in the page's own world. It hands the call, as a DOM event, to a
// script in a separate script world that the page cannot reach; that script
// holds the bridge secret and posts the call to the IPC scheme, with the
// address of the document that made it (the wire format is in
// framework/protocol/bridge_call.hpp). The program learns the calling
// webview from the request itself and accepts only calls carrying the
// secret, so neither a sub-frame nor a page posting to the scheme directly
// can make a call, and only while that document is still the webview's
// current one. Both scripts run in the main frame only.
//
// (A pop-up that WebKit creates for window.open runs its opener's scripts,
// so the scripts cannot tell windows apart; the request can.)

#include <string>
#include <string_view>

namespace corvella_shell::framework::gtk {

// The scheme page calls are posted to, and the script world of the relay.
inline constexpr const char* IPC_SCHEME = "corvella-ipc";
inline constexpr const char* BRIDGE_WORLD = "corvella-bridge";

// A fresh secret: 32 hexadecimal digits from the system's random source.
std::string new_bridge_secret();

// The page-world script that defines window.__CORVELLA_IPC__.
std::string page_bridge_script();

// The bridge-world script that relays calls with the secret.
std::string relay_bridge_script(std::string_view secret);

}  // namespace corvella_shell::framework::gtk
