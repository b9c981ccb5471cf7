#!/usr/bin/python3
"""The start script's print replacement in a real webview page, with the template
filled for "macos" (the one platform whose framework takes the native print away):
assigning window.print leaves the native print in place, and without a native print
the replacement prints through a hidden frame that it removes again."""

import json
import os
import unittest

from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                        "src", "shell", "page_script", "start_script.js")


def start_script_for_macos():
    with open(TEMPLATE, encoding="utf-8") as template:
        script = template.read()
    # Another console origin: the program's own copy already installed the
    # detector on this page, and its global cannot be defined twice.
    values = {"__LAUNCH__": "1-1", "__VERSION__": "1.0.9", "__PLATFORM__": "macos",
              "__REMOTE__": "https://elsewhere.test/"}
    for placeholder, value in values.items():
        script = script.replace(placeholder, json.dumps(value))
    return script


NATIVE_PRINT = """
window.addEventListener("error", (e) => fixtureReport("js-error", {{message: e.message, line: e.lineno}}));
const before = window.print;
{script}
const replacement = window.print;
window.print = function () {{ return "page's own"; }};
const d = Object.getOwnPropertyDescriptor(window, "print");
fixtureReport("print-native", {{
  nativeBefore: Function.prototype.toString.call(before).includes("[native code]"),
  name: replacement.name, replaced: replacement !== before, kept: window.print === replacement,
  accessor: typeof d.get === "function", enumerable: d.enumerable, configurable: d.configurable,
}}).finally(() => location.assign("/links"));
"""

FRAME_FALLBACK = """
window.addEventListener("error", (e) => fixtureReport("js-error", {message: e.message, line: e.lineno}));
window.print = function framework() { return "framework command"; };
const calls = [];
const appendChild = Node.prototype.appendChild;
Node.prototype.appendChild = function (node) {
  const added = appendChild.call(this, node);
  if (node.tagName === "IFRAME") {
    calls.push({hidden: node.style.display === "none"});
    node.contentWindow.print = function () { calls.push({receiverIsPage: this === window}); return "frame print"; };
  }
  return added;
};
%s
fixtureReport("print-fallback", {
  result: window.print(), calls, framesLeft: document.querySelectorAll("iframe").length,
});
"""


class PrintReplacementTest(unittest.TestCase):
    def test_native_print_stays_and_the_frame_fallback_cleans_up(self):
        fixture = Fixture()
        fixture.reset()
        script = start_script_for_macos()
        fixture.scenario(page_scripts={
            "console": 'if (!sessionStorage.getItem("went")) {'
                       ' sessionStorage.setItem("went", "1"); location.assign("/login"); }',
            "login": NATIVE_PRINT.format(script=script),
            "links": FRAME_FALLBACK % script,
        })
        since = fixture.now()
        with start_app(language="en_US"):
            native = fixture.wait_for_report("print-native", since, timeout=40)["data"]
            self.assertEqual(native, {"nativeBefore": True, "name": "print", "replaced": True,
                                      "kept": True, "accessor": True, "enumerable": True,
                                      "configurable": False})
            fallback = fixture.wait_for_report("print-fallback", since, timeout=20)["data"]
            self.assertEqual(fallback, {"result": "frame print",
                                        "calls": [{"hidden": True}, {"receiverIsPage": True}],
                                        "framesLeft": 0})


if __name__ == "__main__":
    unittest.main()
