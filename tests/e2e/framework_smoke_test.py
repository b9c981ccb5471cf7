#!/usr/bin/python3
"""The framework layer on a real WebKitGTK window: the smoke program's asset page checks
the security policy, the main-frame script and the command bridge (an iframe cannot
forge a call; an oversized or too deeply nested call is refused unread), then the
program shows a free-standing dialog that is read and answered here through AT-SPI."""

import sys
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.process import start_app

SMOKE = "corvella_framework_smoke"
EXPECTED_RESULTS = {
    "bridge_present": "true",
    "inline_script_blocked": "true",
    "nonce_style_applied": "true",
    "main_frame_script": "true",
    "admitted_call_resolved": "true",
    "refused_call_text": "Command forbidden not allowed by ACL",
    "subframe_without_bridge": "true",
    "subframe_without_main_frame_script": "true",
    "subframe_forgery_refused": "true",
    "oversized_call_refused": "true",
    "deep_call_refused": "true",
}


def smoke_results(output):
    """The program's "SMOKE name=value" lines as a dict."""
    lines = [line[len("SMOKE "):] for line in output.splitlines() if line.startswith("SMOKE ")]
    return dict(line.split("=", 1) for line in lines if "=" in line)


class FrameworkSmokeTest(unittest.TestCase):
    def run_until_dialog(self, program):
        window = x11.wait_for_window(title="^Corvella smoke$", pid=program.pid, timeout=30)
        dialog = a11y.wait_for_dialog(title="Smoke test", timeout=30)
        x11.wait_until_drawn(window)
        x11.screenshot("smoke-dialog")
        results = smoke_results(program.stdout())
        for name, value in EXPECTED_RESULTS.items():
            with self.subTest(result=name):
                self.assertEqual(results.get(name), value)
        # A command that no handler takes is rejected with the framework's own text.
        self.assertNotIn(results.get("unhandled_call_text"), (None, "", "resolved"))
        return window, dialog

    def test_page_checks_pass_and_the_dialog_answers_with_the_pressed_label(self):
        with start_app(target=SMOKE, name="smoke") as program:
            window, dialog = self.run_until_dialog(program)
            geometry = x11.geometry(window)
            self.assertEqual((geometry.width, geometry.height), (800, 600))
            screen_width, screen_height = x11.screen_size()
            self.assertLess(abs(geometry.x + geometry.width / 2 - screen_width / 2), 40)
            self.assertLess(abs(geometry.y + geometry.height / 2 - screen_height / 2), 40)

            self.assertEqual(dialog.texts, ["Smoke test", "The framework smoke run is complete."])
            self.assertEqual(dialog.buttons, ["Continue", "Stop"])
            self.assertIsNone(x11.transient_for(dialog.window), "the dialog has no parent window")
            dialog.press("Stop")
            self.assertEqual(program.wait(20), 0)
            self.assertTrue(program.stdout().endswith("SMOKE dialog=custom:Stop\nSMOKE done\n"))

    def test_closing_the_dialog_otherwise_is_cancel(self):
        with start_app(target=SMOKE, name="smoke-close") as program:
            _, dialog = self.run_until_dialog(program)
            x11.close(dialog.window)
            self.assertEqual(program.wait(20), 0)
            self.assertIn("SMOKE dialog=cancel\n", program.stdout())


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
