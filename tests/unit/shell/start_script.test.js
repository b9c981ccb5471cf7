// Tests of the start script template in a simulated page: a fake window,
// document, history, location and fetch, and a clock the test moves by hand.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const TEMPLATE_PATH = process.env.START_SCRIPT_TEMPLATE ||
    path.join(__dirname, "..", "..", "..", "src", "shell", "page_script", "start_script.js");
const TEMPLATE = fs.readFileSync(TEMPLATE_PATH, "utf8");
const BRIDGE = /var BRIDGE = "([^"]+)";/.exec(TEMPLATE)[1];

// Fills the template the way the program does: each placeholder by a JSON
// string literal.
function fill(values) {
  let script = TEMPLATE;
  for (const [key, value] of Object.entries(values)) {
    script = script.split(`__${key}__`).join(JSON.stringify(value));
  }
  return script;
}

class Clock {
  constructor() {
    this.now = 1_700_000_000_000;
    this.timers = [];
  }
  setTimeout(fn, ms) {
    this.timers.push({ fn, at: this.now + ms, every: 0 });
  }
  setInterval(fn, ms) {
    this.timers.push({ fn, at: this.now + ms, every: ms });
  }
  // Moves time forward, firing due timers in time order.
  async advance(ms) {
    const end = this.now + ms;
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.now = due.at;
      if (due.every) due.at += due.every;
      else this.timers.splice(this.timers.indexOf(due), 1);
      due.fn();
      await settle();
    }
    this.now = end;
    await settle();
  }
}

async function settle() {
  for (let i = 0; i < 10; i++) await new Promise((resolve) => setImmediate(resolve));
}

function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

function htmlResponse(body, status = 200) {
  return { ok: status >= 200 && status < 300, status, text: async () => body };
}

function rootPage(entry) {
  return `<!doctype html><html><head><script type="module" crossorigin src="${entry}"></script></head></html>`;
}

function scriptElement(attributes) {
  return { getAttribute: (name) => (name in attributes ? attributes[name] : null) };
}

function nativeFunction(impl) {
  // Bound functions print as "function () { [native code] }", like the
  // browser's own.
  return impl.bind(null);
}

// One simulated document. Options: href, remote, platform, top (false for a
// sub-frame), entry (the loaded entry src, null for none), bridge, print,
// printDescriptor (print defined with this descriptor instead), respond
// (fetch answer per call).
function page(options = {}) {
  const clock = new Clock();
  const href = options.href || "https://corvella.test/orders?tab=1";
  const url = new URL(href);
  const assigned = [];
  const location = {
    href, origin: url.origin, pathname: url.pathname, search: url.search,
    assign: (target) => assigned.push(target),
  };
  const historyCalls = [];
  const historyProto = {
    pushState(...args) { historyCalls.push(["pushState", this, ...args]); return "native"; },
    replaceState(...args) { historyCalls.push(["replaceState", this, ...args]); },
  };
  const history = Object.create(historyProto);
  const listeners = { window: {}, document: {} };
  const on = (target) => (type, fn) => { (listeners[target][type] ||= []).push(fn); };
  const entry = options.entry === undefined ? "/assets/index-aaa111.js" : options.entry;
  const elements = [scriptElement({ src: "/assets/vendor-1.js", type: "module" })];
  if (entry !== null) elements.push(scriptElement({ src: entry, type: "module" }));
  const appended = [];
  const body = {
    appendChild(node) { node.parentNode = body; appended.push(node); },
    removeChild(node) { node.parentNode = null; appended.splice(appended.indexOf(node), 1); },
  };
  const document = {
    visibilityState: "visible",
    body,
    documentElement: body,
    querySelectorAll: (selector) => (selector === "script" ? elements : []),
    addEventListener: on("document"),
    createElement: (tag) => ({ tag, style: {}, parentNode: null, contentWindow: options.frameWindow }),
  };
  const window = { addEventListener: on("window") };
  window.top = options.top === false ? {} : window;
  if (options.bridge) window[BRIDGE] = options.bridge;
  if (options.print) window.print = options.print;
  if (options.printDescriptor) Object.defineProperty(window, "print", options.printDescriptor);
  const fetches = [];
  const respond = options.respond || (() => Promise.resolve(htmlResponse(rootPage(entry))));
  const fetch = (resource, init) => {
    fetches.push({ resource, init });
    return respond(fetches.length, resource, init);
  };
  const script = fill({
    LAUNCH: "18c2a5f1e0b3d4a7-1a2b",
    VERSION: "1.0.9",
    PLATFORM: options.platform || "linux",
    REMOTE: options.remote || "https://corvella.test/",
  });
  const run = new Function("window", "document", "history", "location", "fetch",
      "setTimeout", "setInterval", "Date", "URL", script);
  run(window, document, history, location, fetch, clock.setTimeout.bind(clock),
      clock.setInterval.bind(clock), { now: () => clock.now }, URL);
  const fire = async (target, type) => {
    for (const fn of listeners[target][type] || []) fn();
    await settle();
  };
  return {
    window, document, history, historyCalls, location, assigned, fetches, clock, appended,
    fire, focus: () => fire("window", "focus"),
  };
}

test("the template names each placeholder exactly once", () => {
  for (const key of ["LAUNCH", "VERSION", "PLATFORM", "REMOTE"]) {
    assert.equal(TEMPLATE.split(`__${key}__`).length - 1, 1, key);
  }
});

test("__CORVELLA_SHELL__ is a frozen, hidden, fixed object with its members in order", () => {
  const p = page();
  const info = p.window.__CORVELLA_SHELL__;
  assert.deepEqual(Object.keys(info), ["version", "platform", "remote", "launch", "credentials"]);
  assert.equal(info.version, "1.0.9");
  assert.equal(info.platform, "linux");
  assert.equal(info.remote, "https://corvella.test/");
  assert.equal(info.launch, "18c2a5f1e0b3d4a7-1a2b");
  assert.deepEqual(Object.keys(info.credentials), ["load", "save", "clear"]);
  assert.ok(Object.isFrozen(info) && Object.isFrozen(info.credentials));
  for (const name of ["__CORVELLA_SHELL__", "__CORVELLA_SHELL_WEB_UPDATE__"]) {
    const d = Object.getOwnPropertyDescriptor(p.window, name);
    assert.deepEqual([d.enumerable, d.writable, d.configurable], [false, false, false], name);
    assert.ok(!Object.keys(p.window).includes(name));
    assert.throws(() => { "use strict"; p.window[name] = 1; }, TypeError);
    assert.throws(() => { "use strict"; delete p.window[name]; }, TypeError);
  }
  assert.equal(p.window.__CORVELLA_SHELL__, info);
});

test("a page that already owns __CORVELLA_SHELL__ keeps it and the script goes on", () => {
  const clock = new Clock();
  const window = { addEventListener() {} };
  window.top = window;
  Object.defineProperty(window, "__CORVELLA_SHELL__", { value: "page's own" });
  const script = fill({ LAUNCH: "1-1", VERSION: "1.0.9", PLATFORM: "linux", REMOTE: "https://corvella.test/" });
  const u = new URL("https://corvella.test/");
  new Function("window", "document", "history", "location", "fetch", "setTimeout", "setInterval", "Date", "URL", script)(
      window, { addEventListener() {} }, { pushState() {} }, { href: u.href, origin: u.origin },
      () => {}, clock.setTimeout.bind(clock), clock.setInterval.bind(clock), Date, URL);
  assert.equal(window.__CORVELLA_SHELL__, "page's own");
  assert.equal(typeof window.__CORVELLA_SHELL_WEB_UPDATE__.check, "function");
});

test("credentials calls go through the bridge with converted arguments", async () => {
  const calls = [];
  const bridge = { invoke: (command, args) => { calls.push([command, args]); return Promise.resolve(null); } };
  const { credentials } = page({ bridge }).window.__CORVELLA_SHELL__;
  const cases = [
    [["13800000000"], { phone: "13800000000", password: "" }],
    [[], { phone: "undefined", password: "" }],
    [[13800000000, "secret"], { phone: "13800000000", password: "secret" }],
    [[null, 0], { phone: "null", password: "" }],
    [["p", false], { phone: "p", password: "" }],
    [["p", NaN], { phone: "p", password: "" }],
    [["p", null], { phone: "p", password: "" }],
    [["p", ""], { phone: "p", password: "" }],
    [["p", 42], { phone: "p", password: "42" }],
  ];
  for (const [args, expected] of cases) {
    await credentials.save(...args);
    assert.deepEqual(calls.pop(), ["credentials_save", expected], JSON.stringify(args));
  }
  await credentials.load();
  await credentials.clear();
  assert.deepEqual(calls, [["credentials_load", undefined], ["credentials_clear", undefined]]);
});

test("the bridge's own promise and refusal reach the page unchanged", async () => {
  const answer = Promise.reject("Command credentials_load not allowed by ACL");
  answer.catch(() => {});
  const { credentials } = page({ bridge: { invoke: () => answer } }).window.__CORVELLA_SHELL__;
  assert.equal(credentials.load(), answer);
});

test("without a usable bridge every credentials call rejects and sends nothing", async () => {
  for (const bridge of [undefined, { invoke: "not a function" }]) {
    const { credentials } = page({ bridge }).window.__CORVELLA_SHELL__;
    for (const call of [() => credentials.load(), () => credentials.save("1", "2"), () => credentials.clear()]) {
      await assert.rejects(call(), (error) => error instanceof Error && error.message === "desktop bridge unavailable");
    }
  }
});

test("on macos the top window keeps its native print whatever is assigned", () => {
  const nativePrint = nativeFunction(function () { return "printed"; });
  const p = page({ platform: "macos", print: nativePrint });
  const replacement = p.window.print;
  assert.equal(replacement.name, "print");
  p.window.print = () => "page's own";
  assert.equal(p.window.print, replacement);
  assert.equal(p.window.print(), "printed");
  const d = Object.getOwnPropertyDescriptor(p.window, "print");
  assert.equal(d.enumerable, true);
  assert.equal(d.configurable, false);
});

test("the print replacement is installed only on macos in the top window", () => {
  const pagePrint = () => "framework";
  assert.equal(page({ platform: "linux", print: pagePrint }).window.print, pagePrint);
  assert.equal(page({ platform: "macos", top: false, print: pagePrint }).window.print, pagePrint);
});

test("a print the page fixed beforehand never stops the script", () => {
  const pagePrint = () => "page's own";
  const replacement = (p) => Object.getOwnPropertyDescriptor(p.window, "print").value;
  const cases = [
    // Not configurable but writable: the replacement is assigned plainly.
    { writable: true, expect: (p) => assert.equal(replacement(p).name, "print") },
    // Neither: the page keeps its own print.
    { writable: false, expect: (p) => assert.equal(p.window.print, pagePrint) },
  ];
  for (const { writable, expect } of cases) {
    const p = page({
      platform: "macos",
      printDescriptor: { value: pagePrint, writable, configurable: false, enumerable: true },
    });
    expect(p);
    assert.equal(typeof p.window.__CORVELLA_SHELL_WEB_UPDATE__.check, "function", `writable ${writable}`);
  }
});

test("without a native print the replacement prints through a hidden frame and removes it", () => {
  const receivers = [];
  const frameWindow = { print: function () { receivers.push(this); return "frame printed"; } };
  const p = page({ platform: "macos", print: () => "framework command", frameWindow });
  assert.equal(p.window.print(), "frame printed");
  assert.deepEqual(receivers, [p.window]);
  assert.equal(p.appended.length, 0);

  frameWindow.print = () => { throw new Error("no printer"); };
  assert.throws(() => p.window.print(), /no printer/);
  assert.equal(p.appended.length, 0);
});

test("the detector belongs to the console's own top-level pages only", () => {
  const cases = [
    { href: "https://corvella.test/orders", expected: true },
    { href: "https://corvella.test:8443/", expected: false },
    { href: "corvella://localhost/index.html", expected: false },
    { href: "https://elsewhere.test/", expected: false },
    { href: "https://corvella.test/", top: false, expected: false },
    { href: "https://corvella.test/", remote: "not an address", expected: false },
  ];
  for (const { expected, ...options } of cases) {
    const p = page(options);
    assert.equal("__CORVELLA_SHELL_WEB_UPDATE__" in p.window, expected, JSON.stringify(options));
    assert.equal(Object.hasOwn(p.history, "pushState"), expected, JSON.stringify(options));
    assert.equal(p.clock.timers.length, expected ? 2 : 0);
  }
});

test("the first check is forced 5 s after start and asks the root page fresh", async () => {
  const p = page();
  await p.clock.advance(4999);
  assert.equal(p.fetches.length, 0);
  await p.clock.advance(1);
  assert.deepEqual(p.fetches, [{
    resource: "/",
    init: { cache: "no-store", credentials: "same-origin", headers: { accept: "text/html" } },
  }]);
});

test("unforced checks keep a 60 s gap from the last check's start, by strict less-than", async () => {
  // However late the last check's answer came: the gap runs from its start.
  for (const answerAfter of [0, 10_000]) {
    const when = `answered after ${answerAfter} ms`;
    let p = null;
    p = page({
      respond: () => new Promise((resolve) => p.clock.setTimeout(
          () => resolve(htmlResponse(rootPage("/assets/index-aaa111.js"))), answerAfter)),
    });
    await p.clock.advance(5000);
    assert.equal(p.fetches.length, 1);
    await p.clock.advance(59_999);
    await p.focus();
    assert.equal(p.fetches.length, 1, `59.999 s after the last start, ${when}`);
    await p.clock.advance(1);
    await p.focus();
    assert.equal(p.fetches.length, 2, `exactly 60 s after the last start, ${when}`);
    await p.clock.advance(answerAfter);
    await p.focus();
    assert.equal(p.fetches.length, 2, when);
    p.window.__CORVELLA_SHELL_WEB_UPDATE__.check();
    await settle();
    assert.equal(p.fetches.length, 3, `a forced check ignores the gap, ${when}`);
  }
});

test("the repeated check runs every 10 minutes and visibility triggers only when visible", async () => {
  const p = page();
  await p.clock.advance(5000);
  await p.clock.advance(10 * 60 * 1000 - 5000);
  assert.equal(p.fetches.length, 2);
  await p.clock.advance(60_000);
  p.document.visibilityState = "hidden";
  await p.fire("document", "visibilitychange");
  assert.equal(p.fetches.length, 2);
  p.document.visibilityState = "visible";
  await p.fire("document", "visibilitychange");
  assert.equal(p.fetches.length, 3);
});

test("a check in flight blocks every trigger, forced ones included", async () => {
  const pending = deferred();
  const p = page({ respond: () => pending.promise });
  const update = p.window.__CORVELLA_SHELL_WEB_UPDATE__;
  const first = update.check();
  await settle();
  await update.check();
  await p.clock.advance(5000);
  assert.equal(p.fetches.length, 1);
  pending.resolve(htmlResponse(rootPage("/assets/index-aaa111.js")));
  await first;
  await update.check();
  assert.equal(p.fetches.length, 2);
});

test("a new entry marks the page stale and refreshes the cached root page once", async () => {
  const p = page({ respond: () => Promise.resolve(htmlResponse(rootPage("/assets/index-bbb222.js"))) });
  const update = p.window.__CORVELLA_SHELL_WEB_UPDATE__;
  assert.equal(update.stale(), false);
  await update.check();
  assert.equal(update.stale(), true);
  assert.deepEqual(p.fetches.map((f) => f.init.cache), ["no-store", "reload"]);
  assert.deepEqual(p.fetches[1].init, { cache: "reload", credentials: "same-origin", headers: { accept: "text/html" } });
  await update.check();
  await p.clock.advance(20 * 60 * 1000);
  assert.equal(p.fetches.length, 2, "a stale page asks nothing more");
});

test("only a different entry path makes the page stale", async () => {
  const cases = [
    { root: rootPage("/assets/index-aaa111.js?v=2"), stale: false },
    { root: rootPage("https://corvella.test/assets/index-aaa111.js#x"), stale: false },
    { root: rootPage("/console/assets/index-aaa111.js"), stale: true },
    { root: "<html><body>maintenance</body></html>", stale: false },
    { root: `<script src='/assets/index-bbb.js'></script>`, stale: false },
    { root: rootPage("/assets/index-ccc333.js"), status: 503, stale: false },
  ];
  for (const c of cases) {
    const p = page({ respond: () => Promise.resolve(htmlResponse(c.root, c.status)) });
    await p.window.__CORVELLA_SHELL_WEB_UPDATE__.check();
    assert.equal(p.window.__CORVELLA_SHELL_WEB_UPDATE__.stale(), c.stale, JSON.stringify(c));
  }
});

test("failed requests are ignored and the next trigger tries again", async () => {
  const p = page({ respond: (n) => (n === 1 ? Promise.reject(new TypeError("offline"))
                                           : Promise.resolve(htmlResponse(rootPage("/assets/index-new.js")))) });
  const update = p.window.__CORVELLA_SHELL_WEB_UPDATE__;
  await update.check();
  assert.equal(update.stale(), false);
  await update.check();
  assert.equal(update.stale(), true);
});

test("a page without an entry module never asks, and the gap is not used up", async () => {
  const p = page({ entry: null });
  await p.window.__CORVELLA_SHELL_WEB_UPDATE__.check();
  await p.clock.advance(30 * 60 * 1000);
  await p.focus();
  assert.equal(p.fetches.length, 0);
});

test("an unresolvable entry rejects the check before any request", async () => {
  const p = page({ entry: "http://[/assets/index-x.js" });
  await assert.rejects(p.window.__CORVELLA_SHELL_WEB_UPDATE__.check(), TypeError);
  assert.equal(p.fetches.length, 0);
});

test("once stale, pushState to another path or query becomes a full load", async () => {
  const p = page({
    href: "https://corvella.test/orders?tab=1#top",
    respond: () => Promise.resolve(htmlResponse(rootPage("/assets/index-bbb222.js"))),
  });
  p.history.pushState({}, "", "/orders?tab=2");
  assert.deepEqual(p.assigned, [], "not stale yet");
  await p.window.__CORVELLA_SHELL_WEB_UPDATE__.check();
  const cases = [
    [["/customers"], "https://corvella.test/customers"],
    [["?tab=2"], "https://corvella.test/orders?tab=2"],
    [[new URL("https://corvella.test/x#y")], "https://corvella.test/x#y"],
    [["#bottom"], null],
    [["/orders?tab=1#other"], null],
    [[], null],
    [[null], null],
    [["https://elsewhere.test/customers"], null],
    [["http://[broken"], null],
  ];
  for (const [url, full] of cases) {
    p.assigned.length = 0;
    p.historyCalls.length = 0;
    const result = p.history.pushState({ s: 1 }, "title", ...url);
    if (full) {
      assert.deepEqual(p.assigned, [full], String(url));
      assert.equal(p.historyCalls.length, 0);
    } else {
      assert.deepEqual(p.assigned, [], String(url));
      assert.equal(result, "native");
      assert.deepEqual(p.historyCalls, [["pushState", p.history, { s: 1 }, "title", ...url]]);
    }
  }
  p.history.replaceState({}, "", "/customers");
  assert.deepEqual(p.assigned, []);
  assert.equal(Object.hasOwn(p.history, "replaceState"), false);
});
