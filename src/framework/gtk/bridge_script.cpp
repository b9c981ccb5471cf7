/*
 * Builds the two injected scripts of the command bridge and the secret that binds them. The page
 * script numbers each invoke call, keeps its resolve and reject under that id, and fires a
 * corvella-ipc-request event whose detail is the JSON call. The relay script posts the call with
 * the secret to the IPC scheme and fires a corvella-ipc-response event that carries the reply and
 * the same id, which settles the kept promise. The page world drops responses it cannot parse or
 * whose id it no longer holds, and the relay turns a failed fetch into a rejected reply.
 */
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
    // The address is read here, in the calling document itself, as the call
    // is made: the program refuses it unless the webview still shows it.
    var address = location.href;
    fetch("{scheme}://localhost/", {
      method: "POST",
      body: secret + "\n" + JSON.stringify({ address: address, command: call.command, args: call.args })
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

}  // namespace

// Each nonce is zero-padded to at least 16 hex digits, so a small nonce such as 0xab still fills
// its half as "00000000000000ab".
std::string new_bridge_secret() {
    return fmt::format("{:016x}{:016x}", random_nonce(), random_nonce());
}

// Returned unchanged. The script returns early when __CORVELLA_IPC__ already exists, so a second
// run keeps the first frozen, non-writable definition.
std::string page_bridge_script() {
    return std::string(PAGE_SCRIPT);
}

// The scheme is filled in first, then the secret. The secret goes verbatim into a double-quoted
// JavaScript literal, so it must hold no quote or backslash, as the hex text of new_bridge_secret
// never does.
std::string relay_bridge_script(std::string_view secret) {
    return replace_all(replace_all(RELAY_SCRIPT, "{scheme}", IPC_SCHEME), "{secret}", secret);
}

}  // namespace corvella_shell::framework::gtk
