/*
 * Reads one command-bridge request. read_bridge_call first reads exactly the secret's length plus
 * one byte and checks them for the secret and a line feed. Only then does it read the rest, within
 * MAX_CALL_BYTES in total, and hand it to parse_bridge_call. That parser builds a JSON tree
 * through a depth-limiting callback, then picks out the members.
 */
#include "framework/protocol/bridge_call.hpp"

namespace corvella_shell::framework {
namespace {

// Compares without an early exit, so timing tells nothing about the secret.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // ORs the XOR of each byte pair, so any differing byte leaves a bit set, and every byte is
    // visited whatever the first difference.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

bool has_secret_line(std::string_view head, std::string_view secret) {
    // For a 3-byte secret the head must be exactly 4 bytes: the last a line feed, the first 3
    // equal to the secret.
    return head.size() == secret.size() + 1 && head.back() == '\n' &&
           same_secret(head.substr(0, secret.size()), secret);
}

// Parses `json` into a tree, or nothing when it is not JSON or nests deeper
// than MAX_CALL_DEPTH.
std::optional<nlohmann::json> parse_shallow(std::string_view json) {
    bool too_deep = false;
    nlohmann::json::parser_callback_t limit_depth =
        [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            // Returning false drops only that container, and the rest may still parse, so too_deep
            // is what reports the refusal.
            if (opens && depth >= MAX_CALL_DEPTH) {
                too_deep = true;  // the parser skips what it would keep
                return false;
            }
            return true;
        };
    // With exceptions off, invalid JSON gives a discarded value instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(json, limit_depth, /*allow_exceptions=*/false);
    if (too_deep || parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> string_member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

}  // namespace

std::optional<BridgeCall> read_bridge_call(const ReadChunk& read, std::string_view secret) {
    // An empty secret would let a lone line feed pass as the head, so every request is refused
    // instead.
    if (secret.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> head = read_exactly(secret.size() + 1, read);
    if (!head || !has_secret_line(*head, secret)) {
        return std::nullopt;
    }
    // Gives read_to_end what is left of MAX_CALL_BYTES after the head, so head and JSON together
    // stay within the limit.
    std::optional<std::string> json = read_to_end(MAX_CALL_BYTES - head->size(), read);
    if (!json) {
        return std::nullopt;
    }
    return parse_bridge_call(*json);
}

std::optional<BridgeCall> parse_bridge_call(std::string_view json) {
    std::optional<nlohmann::json> parsed = parse_shallow(json);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    std::optional<std::string> address = string_member(*parsed, "address");
    std::optional<std::string> command = string_member(*parsed, "command");
    if (!address || !command) {
        return std::nullopt;
    }
    // args stays an empty object unless present, and is then taken as any JSON value, null
    // included.
    BridgeCall call{std::move(*address), std::move(*command), nlohmann::json::object()};
    if (auto args = parsed->find("args"); args != parsed->end()) {
        call.args = std::move(*args);
    }
    return call;
}

std::string bridge_reply(bool resolved, std::string_view value_json) {
    // value_json is spliced in as given; the reply is JSON only when it holds exactly one value.
    std::string reply = resolved ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)";
    reply += value_json;
    reply += '}';
    return reply;
}

}  // namespace corvella_shell::framework
