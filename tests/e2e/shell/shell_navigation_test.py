#!/usr/bin/python3
"""Where the window's navigations go, through the real webview: the console's own
origin stays in the window, other web sites and mail and telephone links go to the
system's handler (the recording xdg-open), the in-page schemes load, everything else
is refused without a word. Every step is one command to the page in the window (see
corvella_e2e.remote_page); a refusal leaves the same page instance in place."""

import json
import unittest

from corvella_e2e import a11y, opener, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

CONSOLE = "https://corvella.test/"
# From the start until the console's first page reports, on a busy machine.
START_S = 40
PAGES = ("console", "login", "links", "frames", "frame")
# A console address that the service host redirects to a foreign site.
REDIRECT = {"/away": {"status": 302, "headers": {"Location": "https://foreign.test/landing"}}}

# A frame that tells its parent it loaded.
FRAME_LOADED = """
new Promise((resolve) => {
  addEventListener("message", (event) => resolve(event.data), {once: true});
  const frame = document.createElement("iframe");
  frame.src = %s;
  if (frame.src.startsWith("about:")) frame.onload = () => resolve("loaded " + frame.src);
  document.body.appendChild(frame);
})
"""

# A page that the console page makes itself as a blob: it reports its address, then
# goes back to the links page.
BLOB_PAGE = """
URL.createObjectURL(new Blob([`<title>Blob page</title><script>
  fetch("https://corvella.test/report", {method: "POST",
        body: JSON.stringify({name: "blob-page", data: location.href})})
    .finally(() => location.replace("https://corvella.test/links"));
</` + `script>`], {type: "text/html"}))
"""


class NavigationTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={name: SCRIPT for name in PAGES}, routes=REDIRECT)
        self.page = RemotePage(self.fixture, routes=REDIRECT)

    def arrive(self, href, since, timeout=20):
        """The report of the main window's page once it is at `href`."""

        def arrived():
            return next((r["data"] for r in self.fixture.reports(since)
                         if r["name"] == "page-main" and r["data"]["href"] == href), None)

        return wait_until(arrived, timeout, f"the main window at {href}")

    def navigate(self, address, href, timeout=20):
        """Sends the main window to `address` and waits until it shows `href`."""
        since = Fixture.now()
        self.page.navigate(address)
        return self.arrive(href, since, timeout)

    def assert_handed_to_system(self, address, since, instance):
        """The system was asked to open `address`, and the window kept its page."""
        wait_until(lambda: [c for c in opener.calls() if c["time"] >= since and c["argv"] == [address]],
                   10, f"xdg-open {address}")
        self.assertEqual(self.page.run("location.href")["instance"], instance, address)

    def refuse_quietly_then_mark(self, addresses, instance):
        """Navigates to each address, then twice to a foreign marker address; only the
        markers reach the system and the page stays. (Each xdg-open is a process of its
        own: the second marker, seen to arrive, leaves time for any earlier call to
        show.)"""
        since = Fixture.now()
        for address in addresses:
            self.page.run("null", after=f"location.href = {json.dumps(address)}")
        markers = ["https://foreign.test/marker-1", "https://foreign.test/marker-2"]
        for marker in markers:
            self.page.run("null", after=f"location.href = {json.dumps(marker)}")
            self.assert_handed_to_system(marker, since, instance)
        opened = [c["argv"] for c in opener.calls() if c["time"] >= since]
        self.assertEqual(sorted(opened), [[marker] for marker in markers])

    def assert_no_foreign_requests(self, since):
        hosts = {r["host"].split(":")[0] for r in self.fixture.requests(since)}
        self.assertFalse(hosts & {"foreign.test", "www.foreign.test"}, hosts)

    def test_other_sites_and_mail_and_telephone_links_go_to_the_system(self):
        started = Fixture.now()
        with start_app(language="en_US") as app:
            self.arrive(CONSOLE, started, timeout=START_S)
            links = self.navigate("/links", CONSOLE + "links")

            # The user's clicks on a foreign link, in the window and with a target.
            for name, address in (("foreign", "https://foreign.test/"),
                                  ("foreign pop-up", "https://foreign.test/page")):
                since = Fixture.now()
                a11y.wait_and_press(pid=app.pid, role="link", name=name)
                self.assert_handed_to_system(address, since, links["instance"])
            self.assertEqual(len(x11.find_windows(pid=app.pid)), 1)

            # The console's host over plain http is another origin.
            since = Fixture.now()
            self.page.navigate("http://corvella.test/login")
            self.assert_handed_to_system("http://corvella.test/login", since, links["instance"])
            for address in ("mailto:support@corvella.test", "tel:+15550100"):
                since = Fixture.now()
                self.page.navigate(address)
                self.assert_handed_to_system(address, since, links["instance"])

            # The default port written out is the same origin.
            login = self.navigate("https://corvella.test:443/login", CONSOLE + "login")

            # A console address that redirects to a foreign site: the redirect is
            # handed to the system and the window keeps its page.
            since = Fixture.now()
            self.page.navigate("/away")
            self.assert_handed_to_system("https://foreign.test/landing", since, login["instance"])
            self.fixture.wait_for_request(r"/away", since)

            # A foreign frame in a console page does not load; the system gets it.
            since = Fixture.now()
            frames = self.navigate("/frames", CONSOLE + "frames")
            self.assert_handed_to_system("https://foreign.test/frame", since, frames["instance"])
            self.fixture.wait_for_request(r"/frame", since)

            self.assert_no_foreign_requests(started)
            self.assertNotIn("[navigation] open", app.stderr())

    def test_in_page_schemes_load_and_other_schemes_are_refused_without_a_word(self):
        started = Fixture.now()
        with start_app(language="en_US"):
            self.arrive(CONSOLE, started, timeout=START_S)
            links = self.navigate("/links", CONSOLE + "links")

            for source, loaded in (
                ('"data:text/html,<script>parent.postMessage(\'data frame\', \'*\')</script>"', "data frame"),
                ('"about:blank"', "loaded about:blank"),
                ('"about:srcdoc"', "loaded about:srcdoc"),
            ):
                self.assertEqual(self.page.run(FRAME_LOADED % source)["value"], loaded)

            # A blob: page of the console loads in the window itself. (WebKit itself
            # keeps a page from sending the whole window to a data: address, as
            # browsers do; in a frame it loads, above.)
            since = Fixture.now()
            self.page.run(BLOB_PAGE, after="location.href = lastCommandValue")
            blob = self.fixture.wait_for_report("blob-page", since)
            self.assertTrue(blob["data"].startswith("blob:https://corvella.test/"), blob)
            links = self.arrive(CONSOLE + "links", since)

            # The framework's localhost host loads in the window on any port (here the
            # service host's plain http port).
            self.navigate("http://corvella.localhost/links", "http://corvella.localhost/links")
            links = self.navigate(CONSOLE + "links", CONSOLE + "links")

            # Files and other applications' schemes neither load nor reach the system.
            self.refuse_quietly_then_mark(
                ["file:///etc/hostname", "slack://open?team=1", "ftp://corvella.test/"],
                links["instance"])
            self.assert_no_foreign_requests(started)


if __name__ == "__main__":
    unittest.main(verbosity=2)
