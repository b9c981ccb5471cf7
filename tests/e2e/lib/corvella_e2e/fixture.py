"""The fixture service host as a test sees it: its control API and its addresses."""

import json
import os
import re
import time
import urllib.request

from .waits import wait_until

CONSOLE_HOST = "corvella.test"


def url(path="/", host=CONSOLE_HOST, scheme="https", port=None):
    """An address on the fixture host, e.g. url("/login", port=8443)."""
    authority = host if port is None else f"{host}:{port}"
    return f"{scheme}://{authority}{path}"


class Fixture:
    """Client of the control API (plain HTTP on loopback, never affected by the modes)."""

    def __init__(self, base=None):
        self.base = base or os.environ["CORVELLA_FIXTURE_CONTROL"]

    def _call(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method="POST" if data else "GET")
        request.add_header("Content-Type", "application/json")
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.load(response)

    def scenario(self, **members):
        """Changes the scenario: members as described in fixture_host.py."""
        self._call("/control/scenario", members)

    def current_scenario(self):
        return self._call("/control/scenario")

    def reset(self):
        self._call("/control/reset", {})

    def requests(self, since=0.0):
        return self._call(f"/control/requests?since={since!r}")

    def reports(self, since=0.0):
        return self._call(f"/control/reports?since={since!r}")

    def wait_for_request(self, path_pattern, since=0.0, timeout=20, host=None):
        """The first request whose path (with query) fully matches the regular expression."""
        pattern = re.compile(path_pattern)

        def find():
            for entry in self.requests(since):
                if pattern.fullmatch(entry["path"]) and (host is None or entry["host"] == host):
                    return entry
            return None

        return wait_until(find, timeout, f"a request for {path_pattern}")

    def wait_for_report(self, name, since=0.0, timeout=20):
        """The first report posted under `name`: {"time", "origin", "host", "port", "name", "data"}."""

        def find():
            return next((r for r in self.reports(since) if r["name"] == name), None)

        return wait_until(find, timeout, f"the report {name!r}")

    @staticmethod
    def now():
        """A time to pass as `since`, so that a wait sees only what happens after it."""
        return time.time()
