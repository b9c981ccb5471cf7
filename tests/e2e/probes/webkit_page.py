#!/usr/bin/python3
"""A bare WebKitGTK 4.1 window for the harness's self-test: loads one address.

Usage: webkit_page.py URL ; prints "loaded <uri>" when the main frame finished, or
"failed <uri> <error>" (TLS failures included) and stays up until ended (at most 60 s)
so that the page can report to the fixture host.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def on_load_changed(view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        print("loaded " + view.get_uri(), flush=True)


def on_load_failed(view, event, uri, error):
    print(f"failed {uri} {error.message}", flush=True)
    return False


def on_tls_failed(view, uri, certificate, errors):
    print(f"failed {uri} TLS errors {int(errors)}", flush=True)
    return False


window = Gtk.Window(title="webkit probe")
window.set_default_size(800, 600)
view = WebKit2.WebView()
view.connect("load-changed", on_load_changed)
view.connect("load-failed", on_load_failed)
view.connect("load-failed-with-tls-errors", on_tls_failed)
window.add(view)
window.show_all()
view.load_uri(sys.argv[1])
GLib.timeout_add_seconds(60, Gtk.main_quit)
window.connect("destroy", Gtk.main_quit)
Gtk.main()
