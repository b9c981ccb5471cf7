#include "framework/gtk/bridge_script.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include "base/replace_all.hpp"
#include "framework/protocol/csp.hpp"

namespace corvella_shell::framework::gtk {
namespace {

// Page world: keeps the promise of each call and trades DOM events with
// the relay. The built-ins it uses are taken before any page script runs.
constexpr std::string_view PAGE_SCRIPT = R"JS((function () {
  "use strict";
  if (window.__CORVELLA_IPC__) {
    return;
  }
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var Event = CustomEvent;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var pending = new Map();
  var lastId = 0;
  window.addEventListener("corvella-ipc-response", function (event) {
    var answer;
    try {
      answer = parse(event.detail);
    } catch (error) {
      return;
    }
    var call = pending.get(answer.id);
    if (!call) {
      return;
    }
    pending.delete(answer.id);
    if (answer.ok) {
      call.resolve(answer.value);
    } else {
      call.reject(answer.value);
    }
  });
  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var id = ++lastId;
      var detail;
      try {
        detail = stringify({ id: id, command: String(command), args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      dispatch.call(window, new Event("corvella-ipc-request", { detail: detail }));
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

// Bridge world: unreachable for page scripts; holds the secret.
constexpr std::string_view RELAY_SCRIPT = R"JS((function () {
  "use strict";
  var secret = "{secret}";
  function answer(id, reply) {
    reply.id = id;
    window.dispatchEvent(new CustomEvent("corvella-ipc-response", { detail: JSON.stringify(reply) }));
  }
  window.addEventListener("corvella-ipc-request", function (event) {
    var call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    fetch("{scheme}://localhost/", {
      method: "POST",
      body: JSON.stringify({ secret: secret, command: call.command, args: call.args })
    }).then(function (response) {
      return response.json();
    }).then(function (reply) {
      answer(call.id, reply);
    }, function (error) {
      answer(call.id, { ok: false, value: "command bridge failure: " + String(error) });
    });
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

}  // namespace

std::string new_bridge_secret() {
    return fmt::format("{:016x}{:016x}", random_nonce(), random_nonce());
}

std::string page_bridge_script() {
    return std::string(PAGE_SCRIPT);
}

std::string relay_bridge_script(std::string_view secret) {
    return replace_all(replace_all(RELAY_SCRIPT, "{scheme}", IPC_SCHEME), "{secret}", secret);
}

std::optional<BridgeCall> read_bridge_call(std::string_view body, std::string_view secret) {
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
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
