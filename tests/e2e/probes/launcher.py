#!/usr/bin/python3
"""A launcher as a desktop has one: a GTK 3 window titled "Launcher" that, on every
key press it receives, asks GDK's launch context for a startup id (an activation token
from the compositor on Wayland, a startup-notification id with the key's time on X11),
as a dock does before it starts a program, and prints "token: <id>".

The token is valid only because a real input event reached this focused window:
exactly what a second launch of Corvella carries when a user starts it.
"""
import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

# What the launcher would start; only its name reaches the startup id.
PROGRAM = Gio.AppInfo.create_from_commandline(
    "corvella", "Corvella", Gio.AppInfoCreateFlags.SUPPORTS_STARTUP_NOTIFICATION)


def on_key_press(window, event):
    context = window.get_display().get_app_launch_context()
    context.set_timestamp(event.time)
    print(f"token: {context.get_startup_notify_id(PROGRAM, [])}", flush=True)
    return True


window = Gtk.Window(title="Launcher")
window.set_default_size(320, 200)
window.connect("key-press-event", on_key_press)
window.connect("destroy", Gtk.main_quit)
GLib.timeout_add_seconds(120, Gtk.main_quit)
window.show_all()
Gtk.main()
