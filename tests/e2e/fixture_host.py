#!/usr/bin/python3
"""The fixture service host of the e2e desktop: a stand-in for the Corvella service.

It serves, over HTTPS with the run's test certificate (and plain HTTP where asked):

  /                                   the console root; its module entry script is
                                      /assets/index-<hash>.js (the hash is switchable to
                                      simulate a published update)
  /assets/index-<hash>.js             the entry script (any hash; it defines
                                      window.fixtureReport and runs the scenario's
                                      "console" page script)
  /login                              a login form
  /links                              links to a foreign site, a pop-up and mail
  /frames                             a page with a same-origin and a foreign iframe
  /frame                              the page shown in those iframes
  /report (POST)  /reports (GET)      pages post JSON results; tests read them back
  /fixture/report.js                  window.fixtureReport(name, data) for any page
  /api/public/desktop/latest.json     the update manifest of the scenario (404 without)
  /packages/<file>                    files of the scenario's packages folder
  /download/<name>                    an attachment named <name>
  /binary/<name>                      bytes that a browser cannot show, no attachment
  /status/<code>                      an empty answer with that status

The scenario (a JSON object, from --scenario FILE and the control API) changes it:

  mode            "up" (default), "down" (listeners closed: connections are refused),
                  "hang" (connections accepted, never answered; released after
                  hang_seconds or when the mode changes) or "error" (every answer 500)
  port_modes      {"8443": "down", ...}: a mode for one port, over "mode"
  hang_seconds    how long a hanging connection is held (default 30)
  console_hash    the entry script's hash in the console root (default "a1b2c3d4")
  console_entry   the entry script's whole address in the root instead, e.g.
                  "/assets/index-a1b2c3d4.js?v=2" (a query-only change)
  console_title   the console root's title
  page_scripts    {"console": js, "frame": js, "login": js, "links": js, "frames": js}
  manifest        the update manifest (any JSON value); manifest_raw: its exact text
  packages_dir    the folder served under /packages/
  download_body   the bytes of /download/<name> (text; default a short text)
  routes          {"/path": {"status", "body", "content_type", "headers", "delay",
                  "stop_after", "trickle", "gate", "gate_after"}}: answers that replace
                  the built-in ones, query ignored; with "stop_after" N the answer
                  announces the whole body, sends its first N bytes, waits a second and
                  drops the connection (a transfer that breaks off midway); with
                  "trickle" N it sends the body one byte at a time, N bytes a second,
                  until the client goes (a server that keeps a transfer alive without
                  ever finishing); with "gate" NAME it sends its first "gate_after"
                  bytes (default half the body; "stop_after" when given) and waits, at
                  most 30 s, until NAME is among open_gates before it goes on (a
                  transfer the test lets end when it is ready)
  open_gates      the gates of the routes that are open (default none)

The control API (plain HTTP on --control, never affected by the modes):

  GET  /control/health                 200 when ready
  GET  /control/scenario               the scenario in force
  POST /control/scenario               merge the posted members into it
  POST /control/reset                  back to the start scenario; logs emptied
  GET  /control/requests[?since=T]     the request log: time, scheme, host, port,
                                       method, path, headers (lower-case names), body
                                       (as text), status
  GET  /control/reports[?since=T]      the reports pages posted
"""

import argparse
import copy
import html
import http.server
import json
import mimetypes
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

DEFAULT_SCENARIO = {
    "mode": "up",
    "port_modes": {},
    "hang_seconds": 30,
    "console_hash": "a1b2c3d4",
    "console_entry": None,
    "console_title": "Corvella Console",
    "page_scripts": {},
    "manifest": None,
    "manifest_raw": None,
    "packages_dir": None,
    "download_body": "Corvella fixture download\n",
    "routes": {},
    "open_gates": [],
}

# The longest a gated answer waits for its gate.
GATE_SECONDS = 30

# Paths that pages use to talk back; they keep working while the host hangs or fails,
# so that a page can still report what it saw.
REPORTING_PATHS = ("/report", "/reports", "/fixture/report.js")

REPORT_SCRIPT = """
window.fixtureReport = function (name, data) {
  return fetch("/report", {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify({name: name, data: data === undefined ? null : data}),
  });
};
"""


class State:
    """The scenario, the request log and the reports, shared by every listener."""

    def __init__(self, scenario, request_log_path, report_log_path):
        self.lock = threading.Condition()
        self.start_scenario = scenario
        self.scenario = copy.deepcopy(scenario)
        self.requests = []
        self.reports = []
        self.request_log_path = request_log_path
        self.report_log_path = report_log_path
        self.on_mode_change = lambda: None

    def get(self, key):
        with self.lock:
            return copy.deepcopy(self.scenario[key])

    def mode_for(self, port):
        with self.lock:
            return self.scenario["port_modes"].get(str(port), self.scenario["mode"])

    def update(self, members):
        unknown = set(members) - set(DEFAULT_SCENARIO)
        if unknown:
            raise ValueError("unknown scenario members: " + ", ".join(sorted(unknown)))
        with self.lock:
            self.scenario.update(copy.deepcopy(members))
            self.lock.notify_all()
        self.on_mode_change()

    def reset(self):
        with self.lock:
            self.scenario = copy.deepcopy(self.start_scenario)
            self.requests.clear()
            self.reports.clear()
            self.lock.notify_all()
        self.on_mode_change()

    def wait_while_hanging(self, port):
        """Holds a connection while its port hangs, at most hang_seconds."""
        with self.lock:
            deadline = time.monotonic() + float(self.scenario["hang_seconds"])
            while self.mode_for(port) == "hang":
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return
                self.lock.wait(remaining)

    def wait_for_gate(self, name):
        """Holds an answer until its gate is open, at most GATE_SECONDS."""
        with self.lock:
            deadline = time.monotonic() + GATE_SECONDS
            while name not in self.scenario["open_gates"]:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return
                self.lock.wait(remaining)

    def record(self, kind, entry):
        entries, path = {
            "request": (self.requests, self.request_log_path),
            "report": (self.reports, self.report_log_path),
        }[kind]
        with self.lock:
            entries.append(entry)
            if path:
                with open(path, "a", encoding="utf-8") as log:
                    log.write(json.dumps(entry) + "\n")

    def since(self, kind, since):
        entries = {"request": self.requests, "report": self.reports}[kind]
        with self.lock:
            return [entry for entry in entries if entry["time"] >= since]


def page(title, body, script_name, state, head=""):
    """A small HTML page with the reporting helper and the scenario's script for it."""
    script = state.get("page_scripts").get(script_name, "")
    return (
        "<!doctype html>\n<html><head><meta charset=\"utf-8\">"
        f"<title>{html.escape(title)}</title>{head}"
        "<script src=\"/fixture/report.js\"></script></head>\n"
        f"<body>{body}<script>{script}</script></body></html>\n"
    )


class ServiceHandler(http.server.BaseHTTPRequestHandler):
    """Answers the service's paths on one listener (scheme and port in the server)."""

    protocol_version = "HTTP/1.1"
    server_version = "CorvellaFixture/1"
    # The status line and headers go out in one write and the body in the next: with
    # Nagle's algorithm the body would wait for the client's delayed acknowledgement
    # (40 ms and more), which no real server makes its clients wait.
    disable_nagle_algorithm = True

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        sys.stderr.write("%s:%s %s\n" % (self.server.scheme, self.server.port, format % args))

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        self.serve()

    def do_HEAD(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def do_OPTIONS(self):
        self.serve()

    def serve(self):
        path = urllib.parse.urlsplit(self.path).path
        # Read the whole body first: a kept-alive connection would otherwise read its
        # unread bytes as the next request.
        self.body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
        entry = {
            "time": time.time(),
            "scheme": self.server.scheme,
            "host": self.headers.get("Host", ""),
            "port": self.server.port,
            "method": self.command,
            "path": self.path,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "body": self.body[:65536].decode("utf-8", "replace"),
        }
        mode = self.state.mode_for(self.server.port)
        reporting = path in REPORTING_PATHS
        if mode == "down":
            # A kept-alive connection from before the port closed: drop it unanswered.
            self.close_connection = True
            return
        if mode == "hang" and not reporting:
            entry["status"] = None
            self.state.record("request", entry)
            self.state.wait_while_hanging(self.server.port)
            self.close_connection = True
            return
        if mode == "error" and not reporting:
            status, headers, body = 500, {"Content-Type": "text/plain"}, b"fixture error\n"
        else:
            status, headers, body = self.answer(path)
        entry["status"] = status
        self.state.record("request", entry)
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.write_body(path, body)

    def write_body(self, path, body):
        """Sends the body, or only its start for a route that breaks off midway, or byte
        by byte for a route that trickles."""
        route = self.state.get("routes").get(path) or {}
        stop_after = route.get("stop_after")
        gate = route.get("gate")
        if route.get("trickle"):
            self.trickle(body, float(route["trickle"]))
            return
        if stop_after is None and gate is None:
            self.wfile.write(body)
            return
        first = int(stop_after if stop_after is not None else route.get("gate_after", len(body) // 2))
        self.wfile.write(body[:first])
        self.wfile.flush()
        if gate is not None:
            self.state.wait_for_gate(gate)
        else:
            # Long enough for the client to have started writing what it received.
            time.sleep(1)
        if stop_after is not None:
            self.close_connection = True
            return
        try:
            self.wfile.write(body[first:])
        except OSError:
            pass  # the client gave up meanwhile

    def trickle(self, body, bytes_per_second):
        try:
            for offset in range(len(body)):
                self.wfile.write(body[offset : offset + 1])
                self.wfile.flush()
                time.sleep(1 / bytes_per_second)
        except OSError:
            pass  # the client gave up, as it should
        self.close_connection = True

    def answer(self, path):
        """The (status, headers, body) for a path."""
        route = self.state.get("routes").get(path)
        if route is not None:
            time.sleep(min(float(route.get("delay", 0)), 30))
            headers = {"Content-Type": route.get("content_type", "text/html; charset=utf-8")}
            headers.update(route.get("headers", {}))
            return route.get("status", 200), headers, route.get("body", "").encode()
        if path in EXACT_PATHS:
            return EXACT_PATHS[path](self)
        for prefix, handler in PREFIX_PATHS:
            if path.startswith(prefix):
                return handler(self, urllib.parse.unquote(path[len(prefix) :]))
        if path in PAGES:
            return html_answer(PAGES[path](self.state))
        return text(404, "not found\n")

    def take_report(self):
        if self.command == "OPTIONS":
            return 204, cors_headers(), b""
        raw = self.body.decode("utf-8", "replace")
        try:
            report = json.loads(raw)
        except ValueError:
            report = {"name": None, "data": raw}
        if not isinstance(report, dict):
            report = {"name": None, "data": report}
        self.state.record(
            "report",
            {
                "time": time.time(),
                "origin": self.headers.get("Origin"),
                "host": self.headers.get("Host", ""),
                "port": self.server.port,
                "name": report.get("name"),
                "data": report.get("data"),
            },
        )
        return 204, cors_headers(), b""

    def entry_script(self, name):
        if not (name.startswith("index-") and name.endswith(".js")):
            return text(404, "not found\n")
        entry_hash = name[len("index-") : -len(".js")]
        script = (
            REPORT_SCRIPT
            + f"window.fixtureConsoleEntry = {json.dumps(entry_hash)};\n"
            + self.state.get("page_scripts").get("console", "")
        )
        return 200, {"Content-Type": "text/javascript", "Cache-Control": "no-cache"}, script.encode()

    def package(self, name):
        folder = self.state.get("packages_dir")
        if not folder or "/" in name or name.startswith("."):
            return text(404, "no such package\n")
        file_path = os.path.join(folder, name)
        if not os.path.isfile(file_path):
            return text(404, "no such package\n")
        with open(file_path, "rb") as package_file:
            body = package_file.read()
        content_type = mimetypes.guess_type(name)[0] or "application/octet-stream"
        return 200, {"Content-Type": content_type}, body

    def download(self, name):
        quoted = urllib.parse.quote(name)
        headers = {
            "Content-Type": "application/octet-stream",
            "Content-Disposition": f"attachment; filename*=UTF-8''{quoted}",
        }
        return 200, headers, self.state.get("download_body").encode()

    def binary(self, name):
        del name  # any name: the bytes are what matter
        return 200, {"Content-Type": "application/x-corvella-binary"}, bytes(range(256))

    def status(self, code):
        if not code.isdigit() or not 200 <= int(code) <= 599:
            return text(404, "not a status\n")
        if int(code) in (204, 304):  # answers that carry no body
            return int(code), {}, b""
        return text(int(code), f"status {code}\n")

    def manifest(self):
        raw = self.state.get("manifest_raw")
        if raw is None:
            manifest = self.state.get("manifest")
            if manifest is None:
                return text(404, "no manifest\n")
            raw = json.dumps(manifest)
        return 200, {"Content-Type": "application/json", "Cache-Control": "no-store"}, raw.encode()

    def reports(self):
        body = json.dumps(self.state.since("report", 0)).encode()
        return 200, {"Content-Type": "application/json", **cors_headers()}, body

    def report_script(self):
        return 200, {"Content-Type": "text/javascript"}, REPORT_SCRIPT.encode()



def text(status, body):
    return status, {"Content-Type": "text/plain; charset=utf-8"}, body.encode()


def html_answer(body):
    return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-cache"}, body.encode()


def cors_headers():
    return {
        "Access-Control-Allow-Origin": "*",
        "Access-Control-Allow-Methods": "GET, POST, OPTIONS",
        "Access-Control-Allow-Headers": "Content-Type",
    }


def console_root(state):
    entry = state.get("console_entry") or f"/assets/index-{state.get('console_hash')}.js"
    head = f'<script type="module" crossorigin src="{html.escape(entry)}"></script>'
    return (
        "<!doctype html>\n<html><head><meta charset=\"utf-8\">"
        f"<title>{html.escape(state.get('console_title'))}</title>{head}</head>\n"
        '<body><div id="app">Corvella console</div></body></html>\n'
    )


def login_page(state):
    form = (
        '<form id="login" method="post" action="/login">'
        '<input id="phone" name="phone" autocomplete="username">'
        '<input id="password" name="password" type="password">'
        '<button id="submit" type="submit">Sign in</button></form>'
    )
    return page("Sign in", form, "login", state)


def links_page(state):
    links = (
        '<a id="same" href="/login">same origin</a> '
        '<a id="foreign" href="https://foreign.test/">foreign</a> '
        '<a id="foreign-blank" href="https://foreign.test/page" target="_blank">foreign pop-up</a> '
        '<a id="same-blank" href="/login" target="_blank">same-origin pop-up</a> '
        '<a id="sub" href="https://sub.corvella.test/">sub-domain</a> '
        '<a id="mail" href="mailto:support@corvella.test">mail</a> '
        '<a id="download" href="/download/report.csv">download</a>'
    )
    return page("Links", links, "links", state)


def frames_page(state):
    frames = (
        '<iframe id="same-frame" src="/frame"></iframe>'
        '<iframe id="foreign-frame" src="https://foreign.test/frame"></iframe>'
    )
    return page("Frames", frames, "frames", state)


def frame_page(state):
    return page("Frame", "<p>frame</p>", "frame", state)


EXACT_PATHS = {
    "/report": ServiceHandler.take_report,
    "/reports": ServiceHandler.reports,
    "/fixture/report.js": ServiceHandler.report_script,
    "/api/public/desktop/latest.json": ServiceHandler.manifest,
}
PREFIX_PATHS = (
    ("/assets/", ServiceHandler.entry_script),
    ("/packages/", ServiceHandler.package),
    ("/download/", ServiceHandler.download),
    ("/binary/", ServiceHandler.binary),
    ("/status/", ServiceHandler.status),
)
PAGES = {
    "/": console_root,
    "/login": login_page,
    "/links": links_page,
    "/frames": frames_page,
    "/frame": frame_page,
}


class ControlHandler(http.server.BaseHTTPRequestHandler):
    """The tests' side door: scenario changes and the logs."""

    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002
        sys.stderr.write("control %s\n" % (format % args))

    def reply(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        since = float(urllib.parse.parse_qs(url.query).get("since", ["0"])[0])
        state = self.server.state
        if url.path == "/control/health":
            self.reply(200, {"ok": True})
        elif url.path == "/control/scenario":
            with state.lock:
                self.reply(200, state.scenario)
        elif url.path == "/control/requests":
            self.reply(200, state.since("request", since))
        elif url.path == "/control/reports":
            self.reply(200, state.since("report", since))
        else:
            self.reply(404, {"error": "no such control path"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b"{}"
        if self.path == "/control/reset":
            self.server.state.reset()
            self.reply(200, {"ok": True})
            return
        if self.path != "/control/scenario":
            self.reply(404, {"error": "no such control path"})
            return
        try:
            members = json.loads(body)
            if not isinstance(members, dict):
                raise ValueError("the scenario is a JSON object")
            self.server.state.update(members)
        except ValueError as error:
            self.reply(400, {"error": str(error)})
            return
        self.reply(200, {"ok": True})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Listener:
    """One service port: open while its mode is not "down", closed (refusing) while it is."""

    def __init__(self, state, port, tls_context):
        self.state = state
        self.port = port
        self.tls_context = tls_context
        self.server = None

    def sync(self):
        wanted = self.state.mode_for(self.port) != "down"
        if wanted and self.server is None:
            self.open()
        elif not wanted and self.server is not None:
            server, self.server = self.server, None
            server.shutdown()
            server.server_close()

    def open(self):
        server = Server(("127.0.0.1", self.port), ServiceHandler, bind_and_activate=True)
        server.state = self.state
        server.port = self.port
        server.scheme = "https" if self.tls_context else "http"
        if self.tls_context:
            # The handshake runs in the connection's own thread, so that a client that
            # never finishes it cannot stall the listener.
            server.socket = self.tls_context.wrap_socket(
                server.socket, server_side=True, do_handshake_on_connect=False
            )
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.server = server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cert", help="server certificate (PEM), needed with --https")
    parser.add_argument("--key", help="its private key (PEM)")
    parser.add_argument("--https", type=int, action="append", default=[], help="an HTTPS port")
    parser.add_argument("--http", type=int, action="append", default=[], help="a plain HTTP port")
    parser.add_argument("--control", default="127.0.0.1:9900", help="host:port of the control API")
    parser.add_argument("--scenario", help="a JSON file with the start scenario")
    parser.add_argument("--request-log", help="also append the request log here (JSON lines)")
    parser.add_argument("--report-log", help="also append the reports here (JSON lines)")
    args = parser.parse_args()

    scenario = copy.deepcopy(DEFAULT_SCENARIO)
    state = State(scenario, args.request_log, args.report_log)
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as scenario_file:
            state.update(json.load(scenario_file))
        state.start_scenario = copy.deepcopy(state.scenario)

    tls_context = None
    if args.https:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)
    listeners = [Listener(state, port, tls_context) for port in args.https]
    listeners += [Listener(state, port, None) for port in args.http]
    sync_lock = threading.Lock()

    def sync_listeners():
        with sync_lock:
            for listener in listeners:
                listener.sync()

    state.on_mode_change = sync_listeners
    sync_listeners()

    host, port = args.control.rsplit(":", 1)
    control = Server((host, int(port)), ControlHandler)
    control.state = state
    control.serve_forever()


if __name__ == "__main__":
    main()
