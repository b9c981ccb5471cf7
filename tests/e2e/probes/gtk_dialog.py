#!/usr/bin/python3
"""A GTK 3 message dialog for the harness's self-test: prints the answer and exits.

Usage: gtk_dialog.py TITLE TEXT BUTTON... ; prints "response: <label>" (or
"response: none" when the dialog was closed otherwise) and exits 0.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

title, text, *labels = sys.argv[1:]
dialog = Gtk.MessageDialog(message_type=Gtk.MessageType.INFO, text=title, title=title)
dialog.format_secondary_text(text)
# A role, as Corvella gives its windows, for the harness's window searches.
dialog.set_role("harness-probe")
for index, label in enumerate(labels):
    dialog.add_button(label, index)
GLib.timeout_add_seconds(60, lambda: dialog.response(Gtk.ResponseType.DELETE_EVENT))
response = dialog.run()
print("response: " + (labels[response] if 0 <= response < len(labels) else "none"), flush=True)
