"""The run's desktop, whichever run-hermetic started: the x11 module on Xvfb, the sway
module under the headless Wayland compositor. Tests that run on both reach windows
through this module (`desktop.geometry(window)`, ...) and ask `desktop.KIND` only
where the two desktops differ on purpose."""

import os

from . import sway, x11

KIND = os.environ.get("CORVELLA_E2E_DISPLAY", "x11")
_backend = sway if KIND == "wayland" else x11

# Whether the windowing system tells a program where its window is (X11) or keeps
# that to itself (Wayland).
REPORTS_POSITIONS = KIND != "wayland"

# The states in which a user can leave a window and find it again: sway maximizes
# nothing, but shows a window in full screen.
SAVED_STATES = ("fullscreen",) if KIND == "wayland" else ("maximized",)


_ENTER = {"maximized": "maximize", "fullscreen": "fullscreen"}


def enter_state(window, state):
    """Puts the window in one of SAVED_STATES as the user does."""
    getattr(_backend, _ENTER[state])(window)


def in_state(window, state):
    return getattr(_backend, f"is_{state}")(window)


def __getattr__(name):
    return getattr(_backend, name)
