"""What the downloads end-to-end tests share: a console page that downloads what the
test plans, the Downloads folder and the download notices as the user sees them."""

import json
import os

from corvella_e2e import a11y, x11
from corvella_e2e.waits import wait_until

DOWNLOADS = os.path.expanduser("~/Downloads")

# The console's top page asks the fixture for the plan every 300 ms: a list of
# rounds, each a list of addresses. Each new round's addresses start at once, each
# in a hidden frame of its own, as a page's download links do; "popup:<address>"
# opens the address in a pop-up window instead.
PLAN_PATH = "/fixture/download-plan"
CONSOLE_SCRIPT = """
(function () {
  if (window.top !== window) return;
  let started = 0;
  function download(address) {
    if (address.startsWith("popup:")) {
      window.open(address.slice("popup:".length));
      return;
    }
    const frame = document.createElement("iframe");
    frame.style.display = "none";
    frame.src = address;
    document.body.appendChild(frame);
  }
  async function poll() {
    try {
      const plan = await (await fetch("%s", {cache: "no-store"})).json();
      for (; started < plan.length; started++) plan[started].forEach(download);
    } catch (error) {}
    setTimeout(poll, 300);
  }
  poll();
})();
""" % PLAN_PATH


def attachment(name, body, stop_after=None, gate=None, trickle=None):
    """A route answering with `body` as an attachment the server names `name`; it breaks
    off after `stop_after` bytes, holds its transfer midway until the fixture's `gate`
    opens, or trickles `trickle` bytes a second without end (see fixture_host.py)."""
    route = {
        "body": body,
        "content_type": "application/octet-stream",
        "headers": {"Content-Disposition": f'attachment; filename="{name}"'},
    }
    for member, value in (("stop_after", stop_after), ("gate", gate), ("trickle", trickle)):
        if value is not None:
            route[member] = value
    return route


def page_downloading(*addresses):
    """A route answering with a page that downloads these addresses as it loads."""
    frames = "".join(f'<iframe src="{address}" hidden></iframe>' for address in addresses)
    return {"body": f"<!doctype html><title>Downloading</title>{frames}"}


class DownloadPlan:
    """The fixture's routes and the rounds of downloads the console page starts."""

    def __init__(self, fixture, routes=None):
        self.fixture = fixture
        self.routes = dict(routes or {})
        self.rounds = []
        self._publish()

    def start(self, *addresses):
        """Has the console page start these downloads at once."""
        self.rounds.append(list(addresses))
        self._publish()

    def clear(self):
        """Starts nothing more: a page that loads from now on finds no rounds."""
        self.rounds = []
        self._publish()

    def _publish(self):
        routes = dict(self.routes)
        routes[PLAN_PATH] = {"body": json.dumps(self.rounds), "content_type": "application/json"}
        self.fixture.scenario(routes=routes, page_scripts={"console": CONSOLE_SCRIPT})


def empty_downloads():
    """Starts a test with an empty Downloads folder (the tests of one run share it)."""
    for name in os.listdir(DOWNLOADS):
        os.remove(os.path.join(DOWNLOADS, name))


def downloaded_files():
    """The files in the Downloads folder, by name, with their contents."""
    files = {}
    for name in os.listdir(DOWNLOADS):
        with open(os.path.join(DOWNLOADS, name), "rb") as file:
            files[name] = file.read()
    return files


def bytes_on_disk():
    """How many bytes the files in the Downloads folder hold, hidden ones included; a
    file removed while it is looked at counts nothing."""
    total = 0
    for name in os.listdir(DOWNLOADS):
        try:
            total += os.path.getsize(os.path.join(DOWNLOADS, name))
        except FileNotFoundError:
            pass
    return total


def wait_for_files(names, timeout=30):
    """The Downloads folder once it holds exactly these names, each written in full
    (nothing is left of a transfer still running)."""

    def complete():
        present = sorted(os.listdir(DOWNLOADS))
        return present == sorted(names) and downloaded_files()

    return wait_until(complete, timeout, f"the Downloads folder to hold {sorted(names)}", interval=0.25)


def wait_for_notice(app, title, answered=(), timeout=30):
    """The next download notice with this title (or one of these titles): one whose
    message is not among the `answered` ones (a dialog just answered may linger on the
    accessibility bus for a moment). Checked to be the program's only notice on
    screen: they come one at a time."""
    titles = (title,) if isinstance(title, str) else tuple(title)

    def fresh():
        return next((d for d in a11y.find_dialogs()
                     if d.title in titles and d.texts[-1:] and d.texts[-1] not in answered), None)

    dialog = wait_until(fresh, timeout, f"a new notice titled {' or '.join(titles)}", interval=0.25)
    mapped = windows_titled(app, lambda shown: shown in titles)
    assert mapped == [dialog.window], f"notice windows on screen: {mapped}"
    return dialog


def windows_titled(app, title_test):
    """The program's windows on screen whose title passes `title_test`; a window that
    closes while it is looked at is left out."""
    found = []
    for window in x11.find_windows(pid=app.pid):
        try:
            if title_test(x11.title(window)):
                found.append(window)
        except RuntimeError:
            continue
    return found


def window_labelled(app, label, timeout=40):
    """The program's window with this label (its X11 window role)."""

    def find():
        return next((w for w in x11.find_windows(pid=app.pid) if x11.role(w) == label), None)

    return wait_until(find, timeout, f"the window labelled {label!r}")


def main_window(app, timeout=40):
    return window_labelled(app, "main", timeout)
