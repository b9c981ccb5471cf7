#pragma once
// The command bridge's wire format: what its relay script posts for one
// page call, and the reply it reads back. Pure rules, no GTK.
//
// A request body is the bridge secret, a line feed, and a JSON object
//   {"address": <the calling document's address>, "command": <name>, "args": <value>}
// The secret comes first, so that a request without it is refused after
// reading that many bytes: nothing more is read and nothing is parsed.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/bounded_read.hpp"

namespace corvella_shell::framework {

// A whole request body at most; page arguments are small.
inline constexpr std::size_t MAX_CALL_BYTES = 64 * 1024;
// Arrays and objects nested deeper than this are refused.
inline constexpr int MAX_CALL_DEPTH = 32;

struct BridgeCall {
    std::string address;
    std::string command;
    nlohmann::json args = nlohmann::json::object();
};

// The call in a request body read through `read`: nothing for a body that
// does not start with `secret` and a line feed (then only that many bytes
// are read), one larger than MAX_CALL_BYTES, or one whose JSON part
// parse_bridge_call refuses.
std::optional<BridgeCall> read_bridge_call(const ReadChunk& read, std::string_view secret);

// The JSON part alone: an object with the strings "address" and "command"
// and any "args" (an empty object when absent), nested no deeper than
// MAX_CALL_DEPTH. Nothing for anything else.
std::optional<BridgeCall> parse_bridge_call(std::string_view json);

// The reply text the relay reads: {"ok":true|false,"value":<value_json>},
// where `value_json` is one JSON value.
std::string bridge_reply(bool resolved, std::string_view value_json);

}  // namespace corvella_shell::framework
