#pragma once
// The page side of the command bridge and the check of what it sends.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace corvella_shell::framework::gtk {

// The script message handler's name (window.webkit.messageHandlers.<name>).
inline constexpr const char* BRIDGE_HANDLER = "corvellaIpc";

// A fresh per-webview secret: 32 hexadecimal digits from the system's
// random source.
std::string new_bridge_secret();

// The script that defines window.__CORVELLA_IPC__ with invoke(command, args)
// in the main frame. The secret lives only in the script's closure, so a
// sub-frame that posts to the handler directly cannot make a valid call.
std::string bridge_script(std::string_view secret);

struct BridgeCall {
    std::string command;
    nlohmann::json args;
};

// The call in a message that carries `secret`; nothing for anything else
// (not JSON, wrong or missing secret, no command name).
std::optional<BridgeCall> read_bridge_call(std::string_view message, std::string_view secret);

// The reply text the page-side script reads: {"ok":true|false,"value":...}.
std::string bridge_reply(bool resolved, const nlohmann::json& value);

}  // namespace corvella_shell::framework::gtk
