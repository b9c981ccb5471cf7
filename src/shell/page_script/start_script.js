// The start script: injected at document start into every main-frame
// document of every Corvella window, before the page's own scripts.
//
// The program fills the four values below with JSON string literals before it
// hands the script to the webview. Each of them must appear exactly once in
// this file and only where a string literal belongs, so do not repeat their
// names anywhere else (comments included).
(function () {
  "use strict";

  var LAUNCH = __LAUNCH__;
  var VERSION = __VERSION__;
  var PLATFORM = __PLATFORM__;
  var REMOTE = __REMOTE__;

  // The window property under which the framework's page-side command bridge
  // lives. Looked up at every call: the bridge may arrive after this script.
  var BRIDGE = "__CORVELLA_IPC__";

  function invoke(command, args) {
    var bridge = window[BRIDGE];
    if (bridge && typeof bridge.invoke === "function") {
      return bridge.invoke(command, args);
    }
    return Promise.reject(new Error("desktop bridge unavailable"));
  }

  var credentials = Object.freeze({
    load: function () {
      return invoke("credentials_load");
    },
    save: function (phone, password) {
      return invoke("credentials_save", {
        phone: String(phone),
        password: password ? String(password) : ""
      });
    },
    clear: function () {
      return invoke("credentials_clear");
    }
  });

  var info = Object.freeze({
    version: VERSION,
    platform: PLATFORM,
    remote: REMOTE,
    launch: LAUNCH,
    credentials: credentials
  });

  function defineHidden(name, value) {
    Object.defineProperty(window, name, {
      value: value,
      enumerable: false,
      writable: false,
      configurable: false
    });
  }

  try {
    defineHidden("__CORVELLA_SHELL__", info);
  } catch (ignored) {
    // A page that already owns the name keeps it; the rest still runs.
  }

  // The framework's own page script replaces the main frame's print by a
  // command that remote pages may not call. Put the browser's print back so
  // that WebKit asks the native print panel, and keep it there.
  function isNative(fn) {
    return typeof fn === "function" &&
        Function.prototype.toString.call(fn).indexOf("[native code]") !== -1;
  }

  function installPrint() {
    var nativePrint = isNative(window.print) ? window.print : null;
    var replacement = function print() {
      if (nativePrint) {
        return nativePrint.call(window);
      }
      // No native print on this window: borrow a fresh frame's.
      var frame = document.createElement("iframe");
      frame.style.display = "none";
      (document.body || document.documentElement).appendChild(frame);
      try {
        return frame.contentWindow.print.call(window);
      } finally {
        if (frame.parentNode) {
          frame.parentNode.removeChild(frame);
        }
      }
    };
    try {
      Object.defineProperty(window, "print", {
        get: function () {
          return replacement;
        },
        set: function () {},
        enumerable: true,
        configurable: false
      });
    } catch (ignored) {
      // The page fixed its own print before this script ran. A plain
      // assignment is the last try; in strict mode it throws when the
      // property is read-only, and printing is not worth losing the rest
      // of this script for.
      try {
        window.print = replacement;
      } catch (alsoIgnored) {
        // The page keeps its own print.
      }
    }
  }

  if (info.platform === "macos" && window.top === window) {
    installPrint();
  }

  // Everything below keeps a long-running console current: it belongs to the
  // console's own top-level pages only.
  var consoleAddress;
  try {
    consoleAddress = new URL(info.remote);
  } catch (ignored) {
    return;
  }
  if (window.top !== window || location.origin !== consoleAddress.origin) {
    return;
  }

  // The console's root page names its entry module as /assets/index-<hash>.js;
  // a new hash means a new web-app build was published.
  var ENTRY = /<script[^>]+src="([^"]*\/assets\/index-[^"]+\.js)"/;
  var MIN_GAP = 60 * 1000;
  var EVERY = 10 * 60 * 1000;
  var FIRST_CHECK = 5 * 1000;

  var stale = false;
  var checking = false;
  var last = 0;

  function loadedEntry() {
    var scripts = document.querySelectorAll("script");
    for (var i = 0; i < scripts.length; i++) {
      var src = scripts[i].getAttribute("src");
      if (scripts[i].getAttribute("type") === "module" && src !== null &&
          src.indexOf("/assets/index-") !== -1) {
        return new URL(src, location.href).pathname;
      }
    }
    return null;
  }

  function fetchRoot(cacheMode) {
    return fetch("/", {
      cache: cacheMode,
      credentials: "same-origin",
      headers: { accept: "text/html" }
    });
  }

  async function check(force) {
    if (stale || checking || (!force && Date.now() - last < MIN_GAP)) {
      return;
    }
    var mine = loadedEntry();
    if (mine === null) {
      return;
    }
    checking = true;
    last = Date.now();
    try {
      var response = await fetchRoot("no-store");
      if (!response.ok) {
        return;
      }
      var match = ENTRY.exec(await response.text());
      if (match && new URL(match[1], location.href).pathname !== mine) {
        stale = true;
        // Refresh the cached root page so that the coming full load does
        // not get the old one back from the cache.
        fetchRoot("reload").catch(function () {});
      }
    } catch (ignored) {
      // No network or an unreadable body: the next trigger tries again.
    } finally {
      checking = false;
    }
  }

  function checkQuietly(force) {
    check(force).catch(function () {});
  }

  // Once stale, the console's next in-page navigation becomes a full load of
  // its target; it leaves the current view anyway, so nothing is lost.
  var pushState = history.pushState;
  history.pushState = function (state, title, url) {
    if (stale && url !== undefined && url !== null) {
      var target = null;
      try {
        target = new URL(String(url), location.href);
      } catch (ignored) {
        target = null;
      }
      if (target !== null && target.origin === location.origin &&
          (target.pathname !== location.pathname || target.search !== location.search)) {
        location.assign(target.href);
        return;
      }
    }
    return pushState.apply(this, arguments);
  };

  defineHidden("__CORVELLA_SHELL_WEB_UPDATE__", Object.freeze({
    check: function () {
      return check(true);
    },
    stale: function () {
      return stale;
    }
  }));

  setTimeout(function () {
    checkQuietly(true);
  }, FIRST_CHECK);
  setInterval(function () {
    checkQuietly(false);
  }, EVERY);
  window.addEventListener("focus", function () {
    checkQuietly(false);
  });
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") {
      checkQuietly(false);
    }
  });
})();
