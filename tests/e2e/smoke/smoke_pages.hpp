#pragma once
// The pages the smoke program serves through the asset protocol.

#include <string_view>

namespace corvella_shell::smoke {

// The policy the pages are served with: no inline script without a nonce,
// styles only from the page's own origin or with the page's nonce.
inline constexpr std::string_view POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:";

// The main page: an inline script without a nonce (must not run), a
// nonce-styled element, the check script and a same-origin iframe.
inline constexpr std::string_view INDEX_HTML = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>smoke</title>
<style nonce="__CORVELLA_STYLE_NONCE__">#styled { color: rgb(0, 128, 0); }</style>
<script>window.inlineScriptRan = true;</script>
<script src="smoke.js" defer></script>
</head><body>
<p id="styled">styled</p>
<iframe id="child" src="frame.html"></iframe>
</body></html>
)HTML";

inline constexpr std::string_view SMOKE_JS = R"JS((function () {
  "use strict";
  var ipc = window.__CORVELLA_IPC__;
  function report(results) {
    return ipc.invoke("report", results);
  }
  function outcome(command, args) {
    return ipc.invoke(command, args).then(function () { return "resolved"; },
                                           function (error) { return String(error); });
  }
  function refusal(command) {
    return outcome(command, {});
  }
  // Calls the bridge refuses unread: a body over its 64 KiB, and arguments
  // nested deeper than it parses.
  var oversized = new Array(70 * 1024).join("x");
  var deep = {};
  for (var level = 0, inner = deep; level < 40; ++level) {
    inner.next = {};
    inner = inner.next;
  }
  var styled = getComputedStyle(document.getElementById("styled")).color;
  var own = {
    inline_script_blocked: window.inlineScriptRan !== true,
    nonce_style_applied: styled === "rgb(0, 128, 0)",
    main_frame_script: window.__smokeInjected === true,
    bridge_present: typeof ipc === "object"
  };
  var frameResults = new Promise(function (resolve) {
    window.addEventListener("message", function (event) { resolve(event.data); });
  });
  report(own)
    .then(function (answer) {
      return report({ admitted_call_resolved: answer === "recorded" });
    })
    .then(function () { return refusal("forbidden"); })
    .then(function (text) { return report({ refused_call_text: text }); })
    .then(function () { return refusal("unhandled"); })
    .then(function (text) { return report({ unhandled_call_text: text }); })
    .then(function () { return outcome("report", { oversized: oversized }); })
    .then(function (text) {
      return report({ oversized_call_refused: text === "invalid command bridge call" });
    })
    .then(function () { return outcome("report", { deep: deep }); })
    .then(function (text) {
      return report({ deep_call_refused: text === "invalid command bridge call" });
    })
    .then(function () { return frameResults; })
    .then(function (frame) { return report(frame); })
    .then(function () {
      var popup = window.open("popup.html", "_blank", "width=420,height=320");
      return report({ popup_opened: popup !== null });
    })
    .then(function () {
      return ipc.invoke("done", {});
    });
})();
)JS";

inline constexpr std::string_view FRAME_HTML = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><script src="frame.js"></script></head>
<body>frame</body></html>
)HTML";

// The sub-frame: it must not have the main-frame script or the bridge, and
// a call posted straight to the IPC scheme must be refused.
inline constexpr std::string_view FRAME_JS = R"JS((function () {
  "use strict";
  var results = {
    subframe_without_main_frame_script: window.__smokeInjected !== true,
    subframe_without_bridge: window.__CORVELLA_IPC__ === undefined
  };
  var forged = "0123456789abcdef0123456789abcdef\n" +
      JSON.stringify({ address: "corvella://localhost/index.html", command: "report",
                       args: { forged_call_accepted: true } });
  function done(refused) {
    results.subframe_forgery_refused = refused;
    parent.postMessage(results, "*");
  }
  fetch("corvella-ipc://localhost/", { method: "POST", body: forged })
    .then(function (response) { return response.json(); })
    .then(function (reply) { done(reply.ok !== true); }, function () { done(true); });
})();
)JS";

// The pop-up's page: its own bridge must carry its calls, labelled with
// the pop-up's window.
inline constexpr std::string_view POPUP_HTML = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>popup</title><script src="popup.js"></script></head>
<body>popup</body></html>
)HTML";

inline constexpr std::string_view POPUP_JS = R"JS((function () {
  "use strict";
  window.__CORVELLA_IPC__.invoke("popup_report", {});
})();
)JS";

}  // namespace corvella_shell::smoke
