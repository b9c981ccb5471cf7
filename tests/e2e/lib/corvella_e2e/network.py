"""The desktop's network state as the system reports it to programs.

GLib's network monitor, and through it WebKit, calls the network available while there
is a default route. The harness's namespace starts without one, so pages start with
navigator.onLine false; adding the route is the system saying that the network is
back, which reaches pages as an "online" event (a few seconds later: the monitor
settles first). Nothing is sent over the route: every name the tests use is on
loopback.
"""

import subprocess

# The harness's non-loopback link (tests/e2e/harness/run-hermetic).
LINK = "e2e0"


def _route(action):
    subprocess.run(["ip", "route", action, "default", "dev", LINK], check=True,
                   capture_output=True, text=True, timeout=10)


def come_back():
    """The system reports the network available (an "online" event for pages)."""
    _route("replace")


def go_away():
    """The system reports the network gone, as at the harness's start."""
    subprocess.run(["ip", "route", "del", "default", "dev", LINK], capture_output=True,
                   text=True, timeout=10)
