"""The X11 startup-notification messages on the harness's display, as a launcher's
busy cursor follows them (freedesktop Startup Notification Protocol): each message
("new: ID=...", "remove: ID=...") goes to the root window as _NET_STARTUP_INFO_BEGIN
and _NET_STARTUP_INFO client messages of 20 bytes, ended by a NUL byte."""

import shlex

from Xlib import X, display

from .waits import wait_until


def parse(message):
    """(kind, {key: value}) of a message such as 'remove: ID="a b"': values are quoted
    and escaped as a POSIX shell quotes and escapes words."""
    kind, _, rest = message.partition(":")
    return kind, dict(word.split("=", 1) for word in shlex.split(rest) if "=" in word)


class StartupMonitor:
    """Collects every message sent from the moment it is made; use as a context manager."""

    def __init__(self):
        self.display = display.Display()
        self.display.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.begin = self.display.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.display.intern_atom("_NET_STARTUP_INFO")
        self.display.sync()
        self.partial = {}  # sending window -> bytes received so far
        self.received = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.display.close()

    def messages(self):
        """Every complete message so far, in the order they were sent."""
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            _, data = event.data
            start = b"" if event.client_type == self.begin else self.partial.get(event.window.id)
            if start is None:
                continue  # the rest of a message whose beginning came before the monitor
            text = start + bytes(data)
            if b"\0" in text:
                self.received.append(text.split(b"\0", 1)[0].decode("utf-8", "replace"))
                self.partial.pop(event.window.id, None)
            else:
                self.partial[event.window.id] = text
        return list(self.received)

    def wait_for(self, kind, timeout=20, **fields):
        """Waits until a message of `kind` ("new", "change", "remove") with `fields` among
        its own has been sent, and returns its fields."""
        def sent():
            for message_kind, message_fields in map(parse, self.messages()):
                if message_kind == kind and fields.items() <= message_fields.items():
                    return message_fields
            return None

        return wait_until(sent, timeout, f"a startup message {kind}: {fields}")
