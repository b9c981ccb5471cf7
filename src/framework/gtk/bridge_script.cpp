#include "framework/gtk/bridge_script.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include "framework/protocol/csp.hpp"

namespace corvella_shell::framework::gtk {
namespace {

constexpr std::string_view SCRIPT_TEMPLATE = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.{handler};
  if (!channel || window.__CORVELLA_IPC__) {
    return;
  }
  var post = channel.postMessage.bind(channel);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var secret = "{secret}";
  function invoke(command, args) {
    var message;
    try {
      message = stringify({
        secret: secret,
        command: String(command),
        args: args === undefined ? {} : args
      });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then(function (reply) {
      var answer = parse(reply);
      if (answer.ok) {
        return answer.value;
      }
      throw answer.value;
    });
  }
  Object.defineProperty(window, "__CORVELLA_IPC__", {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)JS";

// Compares without an early exit, so timing tells nothing about the secret.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::string replace_all(std::string text, std::string_view key, std::string_view value) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

std::string new_bridge_secret() {
    return fmt::format("{:016x}{:016x}", random_nonce(), random_nonce());
}

std::string bridge_script(std::string_view secret) {
    std::string script = replace_all(std::string(SCRIPT_TEMPLATE), "{handler}", BRIDGE_HANDLER);
    return replace_all(std::move(script), "{secret}", secret);
}

std::optional<BridgeCall> read_bridge_call(std::string_view message, std::string_view secret) {
    nlohmann::json parsed = nlohmann::json::parse(message, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    auto sent_secret = parsed.find("secret");
    auto command = parsed.find("command");
    if (sent_secret == parsed.end() || !sent_secret->is_string() ||
        !same_secret(sent_secret->get_ref<const std::string&>(), secret) ||
        command == parsed.end() || !command->is_string()) {
        return std::nullopt;
    }
    BridgeCall call{command->get<std::string>(), nlohmann::json::object()};
    if (auto args = parsed.find("args"); args != parsed.end()) {
        call.args = std::move(*args);
    }
    return call;
}

std::string bridge_reply(bool resolved, const nlohmann::json& value) {
    nlohmann::json reply{{"ok", resolved}, {"value", value}};
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace corvella_shell::framework::gtk
