"""What the saved-login tests share: the keyring item as secret-tool sees it, console
pages that a test drives (corvella_e2e.remote_page), and the page-side calls of the
three commands, each settling into {"ok": true, "text": <JSON of the value>} or
{"ok": false, "error": <the rejection as text>}."""

import json
import subprocess

from corvella_e2e.fixture import Fixture
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

SERVICE = "org.example.corvella-shell"
ACCOUNT = "corvella-login"
ATTRIBUTES = ["service", SERVICE, "account", ACCOUNT]
LOGIN_COLLECTION = "/org/freedesktop/secrets/collection/login"
CONSOLE = "https://corvella.test/"
NOT_LOGIN_PAGE = "only available on the login page"
NULL = {"ok": True, "text": "null"}


def refused(text):
    return {"ok": False, "error": text}


def saved_text(phone, password):
    """The item's secret, as the program writes it (compact JSON, phone first)."""
    return json.dumps({"phone": phone, "password": password}, separators=(",", ":"),
                      ensure_ascii=False)


# The keyring, as another program sees it.

def items_in_keyring():
    """How many items have the saved login's service and account (locked ones too)."""
    listing = subprocess.run(["secret-tool", "search", "--all", *ATTRIBUTES],
                             capture_output=True, timeout=20).stdout
    return listing.count(b"[/")


def secret_in_keyring():
    """The item's secret bytes; None when there is no item."""
    found = subprocess.run(["secret-tool", "lookup", *ATTRIBUTES], capture_output=True,
                           timeout=20)
    return found.stdout if found.returncode == 0 else None


def put_in_keyring(secret):
    """Stores `secret` (bytes) as the item, as another program would."""
    subprocess.run(["secret-tool", "store", "--label=Corvella saved login", *ATTRIBUTES],
                   input=secret, check=True, timeout=20)


def lock_keyring():
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                    "--object-path", "/org/freedesktop/secrets", "--method",
                    "org.freedesktop.Secret.Service.Lock", f"['{LOGIN_COLLECTION}']"],
                   check=True, capture_output=True, timeout=20)


# Calls as a page makes them; RemotePage evaluates them and waits for the promise.

def _settled(call):
    return (f"({call}).then(v => ({{ok: true, text: JSON.stringify(v)}}), "
            "e => ({ok: false, error: String(e)}))")


LOAD = _settled("__CORVELLA_SHELL__.credentials.load()")
CLEAR = _settled("__CORVELLA_SHELL__.credentials.clear()")


def save(phone, password):
    return _settled(f"__CORVELLA_SHELL__.credentials.save({json.dumps(phone)}, "
                    f"{json.dumps(password)})")


def invoke(command, args):
    """A call straight through the command bridge, with arguments of any shape."""
    return _settled(f"window.__CORVELLA_IPC__.invoke({json.dumps(command)}, {json.dumps(args)})")


def driven_page(title, body=""):
    """A page for a route: the reporting helper and the driving script."""
    return ('<!doctype html><html><head><meta charset="utf-8">'
            f'<title>{title}</title><script src="/fixture/report.js"></script></head>'
            f"<body>{body}<script>{SCRIPT}</script></body></html>")


class ConsolePages:
    """The console's pages in the main window, driven one call at a time: the root and
    /login with the driving script, and `extra_routes` (path to body) and the fixture's
    other `page_scripts` beside them."""

    def __init__(self, extra_routes=None, page_scripts=None):
        self.fixture = Fixture()
        self.fixture.reset()
        routes = {path: {"body": body} for path, body in (extra_routes or {}).items()}
        scripts = {"console": SCRIPT, "login": SCRIPT, **(page_scripts or {})}
        self.fixture.scenario(page_scripts=scripts, routes=routes)
        self.remote = RemotePage(self.fixture, routes)

    def wait_for_page(self, href, since, timeout=40, where="main"):
        """Waits until a page of that kind reports that it shows `href`."""

        def shown():
            return next((r for r in self.fixture.reports(since)
                         if r["name"] == f"page-{where}" and r["data"]["href"] == href), None)

        return wait_until(shown, timeout, f"the {where} page {href}")

    def go(self, address, href):
        """Sends the main window's page to `address` and waits until it shows `href`."""
        since = Fixture.now()
        self.remote.navigate(address)
        self.wait_for_page(href, since)

    def run(self, call, where="main", timeout=30):
        """What a page answers to `call`; fails on a page error."""
        answer = self.remote.run(call, where=where, timeout=timeout)
        if answer["error"] is not None:
            raise AssertionError(f"the page failed: {answer['error']}")
        return answer["value"]
