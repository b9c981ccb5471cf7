#!/usr/bin/python3
"""The boot page while the service host is down, hangs or fails: what it shows, when it
tries again (after 8 s, on Retry, when the network comes back), how it leaves for the
console, and the style nonce each load of it is served with."""

import re
import time
import unittest

import boot_page
from corvella_e2e import network, page_probe, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

RETRY_S = boot_page.RETRY_S
# The fixture holds each attempt this long before closing it unanswered, so that every
# attempt is seen in its request log and fails quickly.
HANG_S = 0.3


# Runs in the boot page through the page probe: reports the nonce of the page's style
# element, whether its styles apply, and the policy the page was served with (read from
# the violation that a style element without the nonce causes); then reloads once.
REPORT_STYLE_NONCE = r"""
(() => {
  if (location.protocol !== "corvella:") return;
  const loaded = performance.getEntriesByType("navigation")[0].type;
  const report = (data) => fetch("https://corvella.test/report", {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify({name: "boot-page-style", data: data}),
  });
  let refused = null;
  addEventListener("securitypolicyviolation", (event) => {
    if (event.violatedDirective.startsWith("style-src")) refused = event.originalPolicy;
  });
  addEventListener("load", () => {
    const own = document.querySelector("style");
    const unmarked = document.createElement("style");
    unmarked.textContent = "#title { color: rgb(1, 2, 3) }";
    document.head.append(unmarked);
    const started = Date.now();
    const send = () => {
      if (refused === null && Date.now() - started < 3000) return setTimeout(send, 50);
      report({
        loaded: loaded,
        nonce: own.nonce || own.getAttribute("nonce"),
        applies: getComputedStyle(document.body).display === "grid",
        unmarkedApplies: getComputedStyle(document.getElementById("title")).color === "rgb(1, 2, 3)",
        policy: refused,
      }).finally(() => { if (loaded !== "reload") location.reload(); });
    };
    send();
  });
})();
"""


# Runs in the boot page through the page probe: samples the spinner's rotation as the page
# computes it, every few milliseconds for two seconds, and reports the samples with the
# animation's declared timing.
REPORT_SPINNER_TURN = r"""
(() => {
  if (location.protocol !== "corvella:") return;
  addEventListener("load", () => {
    const spinner = document.getElementById("spinner");
    const style = getComputedStyle(spinner);
    const samples = [];
    const started = performance.now();
    const sample = () => {
      const now = performance.now();
      const matrix = new DOMMatrixReadOnly(getComputedStyle(spinner).transform);
      samples.push([now, Math.atan2(matrix.b, matrix.a) * 180 / Math.PI]);
      if (now - started < 2000) return setTimeout(sample, 7);
      fetch("https://corvella.test/report", {
        method: "POST",
        headers: {"Content-Type": "application/json"},
        body: JSON.stringify({name: "boot-page-spinner", data: {
          name: style.animationName, duration: style.animationDuration,
          timing: style.animationTimingFunction, count: style.animationIterationCount,
          samples: samples,
        }}),
      });
    };
    sample();
  });
})();
"""


def mean_turn_rate(samples):
    """Degrees a second over the samples, unwrapping the angle between samples taken
    close together (the spinner turns clockwise, far less than half a turn in 0.1 s);
    a longer gap, a page stalled by a busy machine, is left out."""
    turned = elapsed = 0
    for (t0, a0), (t1, a1) in zip(samples, samples[1:]):
        if 0 < t1 - t0 < 100:
            turned += (a1 - a0) % 360
            elapsed += t1 - t0
    return turned / elapsed * 1000 if elapsed else 0

class BootPageTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()

    def attempts(self, since):
        """Times of the boot page's connection tests (and any load) of the console root."""
        return [r["time"] for r in self.fixture.requests(since)
                if r["path"] == "/" and r["host"] == "corvella.test"]

    def wait_attempts(self, since, count, timeout):
        def enough():
            attempts = self.attempts(since)
            return attempts if len(attempts) >= count else None

        return wait_until(enough, timeout, f"{count} attempts")

    def test_offline_state_then_an_attempt_every_eight_seconds(self):
        self.fixture.scenario(mode="hang", hang_seconds=HANG_S)
        started = Fixture.now()
        with start_app() as app:
            state = boot_page.wait_offline(app.pid)
            self.assertEqual(state.status, boot_page.OFFLINE_TEXT["en"])
            self.assertEqual(state.retry.name, "Retry")
            self.assertFalse(state.spinner)
            x11.screenshot("boot-page-offline")
            attempts = self.wait_attempts(started, 3, timeout=40)
            for earlier, later in zip(attempts, attempts[1:]):
                # An attempt fails when the host lets it go, HANG_S after it arrived;
                # the next one starts RETRY_S after that failure.
                self.assertGreaterEqual(later - earlier, RETRY_S + HANG_S)
                self.assertLess(later - earlier, RETRY_S + HANG_S + boot_page.TIMER_SLACK_S)

    def test_retry_while_waiting_starts_one_attempt_and_cancels_the_pending_one(self):
        self.fixture.scenario(mode="hang", hang_seconds=HANG_S)
        started = Fixture.now()
        with start_app() as app:
            state = boot_page.wait_offline(app.pid)
            first = self.attempts(started)
            self.assertEqual(len(first), 1)
            time.sleep(3)
            pressed = Fixture.now()
            boot_page.press(state.retry)
            at_once = self.wait_attempts(pressed, 1, timeout=5)[0]
            self.assertLess(at_once - pressed, 3)
            # The attempt the first failure scheduled would come about 8 s after it; only
            # the one 8 s after the pressed attempt's failure may follow.
            next_ones = self.wait_attempts(pressed, 2, timeout=RETRY_S + 4)
            self.assertGreaterEqual(next_ones[1] - at_once, RETRY_S)
            self.assertEqual(len(self.attempts(started)), 3)

    def test_the_network_coming_back_while_waiting_starts_an_attempt_at_once(self):
        self.fixture.scenario(mode="hang", hang_seconds=HANG_S)
        self.addCleanup(network.go_away)
        started = Fixture.now()
        with start_app():
            first = self.wait_attempts(started, 1, timeout=boot_page.STARTUP_S)[0]
            failed = first + HANG_S
            time.sleep(max(0.0, failed - Fixture.now()))
            back = Fixture.now()
            network.come_back()
            attempt = self.wait_attempts(back, 1, timeout=RETRY_S)[0]
            # Before the retry that the failure scheduled could start.
            self.assertLess(attempt, failed + RETRY_S)

    def test_the_network_coming_back_during_an_attempt_starts_no_second_one(self):
        # The host holds every attempt past the page's limit, so the attempt runs its
        # whole 10 s, and the system reports the network back at its start.
        self.fixture.scenario(mode="hang", hang_seconds=40)
        self.addCleanup(network.go_away)
        started = Fixture.now()
        with start_app() as app:
            first = self.wait_attempts(started, 1, timeout=boot_page.STARTUP_S)[0]
            network.come_back()
            boot_page.wait_offline(app.pid, timeout=boot_page.ATTEMPT_LIMIT_S + boot_page.SLACK_S)
            self.assertEqual(self.attempts(started), [first])
            # The next attempt is the retry, RETRY_S after the attempt's limit: the
            # "online" event came while the attempt ran (a later one would have started
            # an attempt at once). The limit's timer starts before the request reaches
            # the host, by up to a first connection's time.
            retry = self.wait_attempts(started, 2, timeout=RETRY_S + boot_page.SLACK_S)[1]
            self.assertGreater(retry - first, boot_page.ATTEMPT_LIMIT_S + RETRY_S
                               - boot_page.FIRST_CONNECTION_S)

    def test_every_load_gets_a_style_nonce_of_its_own(self):
        self.fixture.scenario(mode="hang", hang_seconds=40)
        started = Fixture.now()
        with start_app(env=page_probe.environment(REPORT_STYLE_NONCE)):
            def both_loads():
                loads = [r["data"] for r in self.fixture.reports(started)
                         if r["name"] == "boot-page-style"]
                return loads if len(loads) >= 2 else None

            loads = wait_until(both_loads, boot_page.STARTUP_S + 10, "two loads of the boot page")
        self.assertEqual([load["loaded"] for load in loads], ["navigate", "reload"])
        for load in loads:
            self.assertRegex(load["nonce"], r"^[0-9]+$")
            self.assertIsNotNone(load["policy"], "a style element without the nonce was let in")
            style_src = next(d for d in load["policy"].split(";") if d.split()[0] == "style-src")
            self.assertEqual(re.findall(r"'nonce-([^']*)'", style_src), [load["nonce"]])
            self.assertTrue(load["applies"], load)
            self.assertFalse(load["unmarkedApplies"], load)
        self.assertNotEqual(loads[0]["nonce"], loads[1]["nonce"])

    def test_the_spinner_turns_evenly_once_in_0_8_seconds(self):
        self.fixture.scenario(mode="hang", hang_seconds=40)
        started = Fixture.now()
        with start_app(env=page_probe.environment(REPORT_SPINNER_TURN)):
            spinner = self.fixture.wait_for_report("boot-page-spinner", since=started,
                                                   timeout=boot_page.STARTUP_S + 10)["data"]
        self.assertEqual((spinner["name"], spinner["duration"], spinner["timing"],
                          spinner["count"]), ("spin", "0.8s", "linear", "infinite"))
        # A turn in steps shows only multiples of 45 degrees; a linear one shows new
        # angles all the time, at the same mean speed.
        angles = [angle for _, angle in spinner["samples"]]
        self.assertGreater(len({round(angle) for angle in angles}), 40, angles)
        on_steps = [a for a in angles if min(a % 45, 45 - a % 45) < 1]
        self.assertLess(len(on_steps), len(angles) / 4, angles)
        self.assertAlmostEqual(mean_turn_rate(spinner["samples"]), 360 / 0.8,
                               delta=360 / 0.8 / 10)

    def enter_console(self, **scenario):
        """Starts Corvella with the host in the given scenario; returns the app."""
        self.fixture.scenario(**scenario)
        return start_app()

    def assert_enters_console_without_history(self, app, since, timeout=20):
        report = self.fixture.wait_for_report("console-history", since=since, timeout=timeout)
        self.assertEqual(report["data"], {"length": 1, "href": "https://corvella.test/"})
        # The console went back once: a boot page left in the history would come back
        # and enter the console a second time.
        time.sleep(2)
        self.assertEqual(len([r for r in self.fixture.reports(since)
                              if r["name"] == "console-history"]), 1)

    CONSOLE_SCRIPT = """
        fixtureReport("console-history", {length: history.length, href: location.href});
        history.back();
    """

    def test_host_up_replaces_the_boot_page_with_the_console(self):
        started = Fixture.now()
        with self.enter_console(page_scripts={"console": self.CONSOLE_SCRIPT}) as app:
            self.fixture.wait_for_request(r"/assets/index-a1b2c3d4\.js", since=started)
            self.assert_enters_console_without_history(app, started)

    def test_an_error_answer_still_counts_as_reachable(self):
        started = Fixture.now()
        with self.enter_console(mode="error") as app:
            # The connection test and then the console's own load, both answered 500.
            attempts = self.wait_attempts(started, 2, timeout=boot_page.STARTUP_S)
            self.assertLess(attempts[1] - attempts[0], 3)
            document = boot_page.wait_for(app.pid, lambda s: "Corvella" not in s.document,
                                          "the console's error page", timeout=10)
            self.assertIsNone(document.retry)

    def test_a_hanging_host_gives_up_after_ten_seconds_then_enters_once_up(self):
        self.fixture.scenario(mode="hang", hang_seconds=40,
                              page_scripts={"console": self.CONSOLE_SCRIPT})
        started = Fixture.now()
        with start_app() as app:
            attempt = self.wait_attempts(started, 1, timeout=boot_page.STARTUP_S)[0]
            connecting = boot_page.wait_for(app.pid, lambda s: s.spinner, "the spinner")
            self.assertEqual(connecting.status, "Connecting to the server…")
            self.assertIsNone(connecting.retry)
            x11.screenshot("boot-page-connecting")
            boot_page.wait_offline(app.pid, timeout=boot_page.ATTEMPT_LIMIT_S + boot_page.SLACK_S)
            # The 10 s limit runs from the request's start, a little before the host
            # logs it; the offline state shows once the limit has passed.
            self.assertGreater(Fixture.now() - attempt, 8.5)
            self.fixture.scenario(mode="up")
            self.assert_enters_console_without_history(app, started, timeout=15)


if __name__ == "__main__":
    unittest.main(verbosity=2)
