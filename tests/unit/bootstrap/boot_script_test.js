// The boot page's script run against a stand-in page: its language rule, the
// console address it tests, and the timing of its attempts, on a fake clock.
//
//   node boot_script_test.js <boot.js> <fallback console address>

"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const test = require("node:test");
const vm = require("node:vm");

const [scriptPath, fallbackAddress] = process.argv.slice(2);
const source = fs.readFileSync(scriptPath, "utf8");

class Element {
  constructor() {
    this.hidden = false;
    this.textContent = "";
    this.listeners = {};
  }
  addEventListener(type, listener) {
    (this.listeners[type] ||= []).push(listener);
  }
  fire(type) {
    for (const listener of this.listeners[type] || []) listener({ type });
  }
}

// A page as the script finds it after parsing, with a clock that only moves when the
// test says so and fetches that stay pending until the test settles them.
function bootPage({ languages = ["en-US"], language, shell } = {}) {
  const elements = { title: new Element(), spinner: new Element(), status: new Element(),
                     retry: new Element() };
  elements.retry.hidden = true;
  const page = { now: 0, timers: [], fetches: [], replaced: [], elements };
  const window = new Element();
  const context = {
    window,
    navigator: { languages, language },
    document: {
      documentElement: { lang: "zh-CN" },
      title: "Corvella",
      getElementById: (id) => elements[id],
    },
    location: { replace: (address) => page.replaced.push(address) },
    AbortController,
    setTimeout: (callback, delay) => {
      const timer = { at: page.now + delay, callback };
      page.timers.push(timer);
      return timer;
    },
    clearTimeout: (timer) => {
      page.timers = page.timers.filter((t) => t !== timer);
    },
    fetch: (address, options) =>
      new Promise((resolve, reject) => {
        options.signal.addEventListener("abort", () => reject(new Error("aborted")));
        page.fetches.push({ address, options, resolve, reject, at: page.now });
      }),
  };
  if (shell !== undefined) window.__CORVELLA_SHELL__ = shell;
  context.window = Object.assign(window, context);
  page.context = vm.createContext(context);
  page.advance = async (ms) => {
    const until = page.now + ms;
    for (;;) {
      const due = page.timers.filter((t) => t.at <= until).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      page.timers = page.timers.filter((t) => t !== due);
      page.now = due.at;
      due.callback();
      await settle();
    }
    page.now = until;
  };
  page.globals = () => Object.keys(page.context).sort();
  return page;
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

async function start(options) {
  const page = bootPage(options);
  const before = page.globals();
  vm.runInContext(source, page.context);
  await settle();
  assert.deepEqual(page.globals(), before, "the script defines no global");
  return page;
}

async function failLatestFetch(page) {
  page.fetches.at(-1).reject(new TypeError("Load failed"));
  await settle();
}

function assertOffline(page) {
  assert.equal(page.elements.spinner.hidden, true);
  assert.equal(page.elements.retry.hidden, false);
  assert.equal(page.elements.status.textContent,
    "Cannot reach the server. Please check your network; we will continue automatically once it is back.");
}

test("the page's own language rule picks texts and document language", async () => {
  const cases = [
    [["zh-TW"], "zh-HK"], [["zh-HK"], "zh-HK"], [["zh-MO"], "zh-HK"], [["ZH-tw"], "zh-HK"],
    [["zh-Hant"], "zh-HK"], [["zh-Hant-CN"], "zh-HK"], [["zh-hk-x-private"], "zh-HK"],
    [["zh_TW"], "zh-CN"], [["zh-hkx"], "zh-CN"], [["zh-tw_x"], "zh-CN"], [["zh-CN"], "zh-CN"],
    [["zh-SG"], "zh-CN"], [["zh"], "zh-CN"], [["en-US"], "en"], [["ja-JP"], "en"],
    [["x-zh-TW"], "en"], [[], "en"], [undefined, "en"],
  ];
  const retryLabel = { "zh-HK": "重試", "zh-CN": "重试", en: "Retry" };
  for (const [languages, lang] of cases) {
    const page = await start({ languages });
    assert.equal(page.context.document.documentElement.lang, lang, String(languages));
    assert.equal(page.elements.retry.textContent, retryLabel[lang]);
    assert.equal(page.context.document.title, "Corvella");
    assert.equal(page.elements.title.textContent, "Corvella");
  }
  const fromLanguage = await start({ languages: [], language: "zh-TW" });
  assert.equal(fromLanguage.context.document.documentElement.lang, "zh-HK");
});

test("tests the start script's console address, else the built-in one", async () => {
  const cases = [
    [{ remote: "https://console.example/" }, "https://console.example/"],
    [{ remote: "" }, fallbackAddress],
    [{ remote: 42 }, fallbackAddress],
    [{}, fallbackAddress],
    [undefined, fallbackAddress],
  ];
  for (const [shell, address] of cases) {
    const page = await start({ shell });
    assert.equal(page.fetches.length, 1);
    assert.equal(page.fetches[0].address, address);
    assert.equal(page.fetches[0].options.mode, "no-cors");
    assert.equal(page.fetches[0].options.cache, "no-store");
  }
});

test("any answer replaces the page with the console, and nothing starts after", async () => {
  const page = await start();
  assert.equal(page.elements.spinner.hidden, false);
  assert.equal(page.elements.status.textContent, "Connecting to the server…");
  page.fetches[0].resolve({ type: "opaque", status: 0 });
  await settle();
  assert.deepEqual(page.replaced, [fallbackAddress]);
  page.elements.retry.fire("click");
  page.context.window.fire("online");
  await page.advance(60000);
  assert.equal(page.fetches.length, 1);
});

test("a failed attempt shows the offline state and the next one follows 8 s later", async () => {
  const page = await start();
  await failLatestFetch(page);
  assertOffline(page);
  await page.advance(7999);
  assert.equal(page.fetches.length, 1);
  await page.advance(1);
  assert.equal(page.fetches.length, 2);
  assert.equal(page.elements.spinner.hidden, false);
  assert.equal(page.elements.retry.hidden, true);
});

test("an attempt gives up after 10 s, then waits 8 s", async () => {
  const page = await start();
  await page.advance(9999);
  assert.equal(page.elements.retry.hidden, true);
  await page.advance(1);
  assert.equal(page.fetches[0].options.signal.aborted, true);
  assertOffline(page);
  await page.advance(8000);
  assert.deepEqual(page.fetches.map((f) => f.at), [0, 18000]);
});

test("Retry while waiting starts one attempt at once and cancels the pending one", async () => {
  const page = await start();
  await failLatestFetch(page);
  await page.advance(3000);
  page.elements.retry.fire("click");
  assert.equal(page.fetches.length, 2);
  await failLatestFetch(page);
  await page.advance(7999);
  assert.equal(page.fetches.length, 2, "the attempt due at 8 s was cancelled");
  await page.advance(1);
  assert.deepEqual(page.fetches.map((f) => f.at), [0, 3000, 11000]);
});

test("Retry or the network coming back during an attempt does nothing", async () => {
  const page = await start();
  page.elements.retry.fire("click");
  page.context.window.fire("online");
  assert.equal(page.fetches.length, 1);
  await failLatestFetch(page);
  page.context.window.fire("online");
  assert.equal(page.fetches.length, 2, "online while offline starts an attempt");
});
