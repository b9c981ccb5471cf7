"""Windows on the harness's virtual display, through xdotool, xwininfo, xprop and import.

The display runs a small window manager (openbox), so minimizing, focusing and the
minimum-size hints behave as on a desktop. Geometry is the client area (what the
program calls its inner size), in root coordinates.
"""

import os
import re
import subprocess
import tempfile
from dataclasses import dataclass

from .environment import artifact_path
from .waits import wait_until


def _run(*argv, check=True):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=10)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
    return result.stdout


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int


def screen_size():
    width, height = _run("xdotool", "getdisplaygeometry").split()
    return int(width), int(height)


def find_windows(title=None, window_class=None, pid=None, role=None, visible_only=True):
    """Ids of the top-level windows matching every criterion given (title and class
    are regular expressions, as xdotool takes them; role is the exact WM_WINDOW_ROLE,
    which Corvella sets to the window's label), in the order xdotool lists them.

    A Corvella window is best found by its role: its title follows the page it shows,
    and its process owns its dialogs too."""
    # xdotool joins criteria with "or" unless told otherwise: "--pid P --name T" alone
    # would list every window of P, dialogs included, whatever their titles.
    argv = ["xdotool", "search", "--all"]
    if visible_only:
        argv.append("--onlyvisible")
    if pid is not None:
        argv += ["--pid", str(pid)]
    if title is not None:
        argv += ["--name", title]
    if window_class is not None:
        argv += ["--class", window_class]
    if title is None and window_class is None and pid is None:
        raise ValueError("give a title, class or pid")
    output = _run(*argv, check=False)
    found = [int(line) for line in output.split()]
    return found if role is None else [window for window in found if _window_role(window) == role]


def wait_for_window(timeout=20, **criteria):
    """The first window matching the criteria of find_windows, once it exists."""
    found = wait_until(lambda: find_windows(**criteria), timeout, f"a window with {criteria}")
    return found[0]


def title(window):
    return _run("xdotool", "getwindowname", str(window)).rstrip("\n")


def geometry(window):
    info = _run("xwininfo", "-id", str(window))

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))

    return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))


def _property(window, name):
    return _run("xprop", "-id", str(window), name, check=False)


def minimum_size(window):
    """The minimum size from the window's size hints, or None without one."""
    match = re.search(r"program specified minimum size: (\d+) by (\d+)", _property(window, "WM_NORMAL_HINTS"))
    return (int(match.group(1)), int(match.group(2))) if match else None


def transient_for(window):
    """The window that this one is a dialog of (WM_TRANSIENT_FOR), or None."""
    match = re.search(r"window id # (0x[0-9a-f]+)", _property(window, "WM_TRANSIENT_FOR"))
    return int(match.group(1), 16) if match else None


def _window_role(window):
    match = re.search(r'WM_WINDOW_ROLE\(STRING\) = "(.*)"', _property(window, "WM_WINDOW_ROLE"))
    return match.group(1) if match else None


def role(window):
    """The window's WM_WINDOW_ROLE (Corvella sets it to the window's label), or None."""
    return _window_role(window)


def placed_by_program(window):
    """Whether the window asked for its own position (a user- or program-specified
    location in its size hints) instead of leaving it to the window manager."""
    hints = _property(window, "WM_NORMAL_HINTS")
    return "user specified location" in hints or "program specified location" in hints


def has_state(window, state):
    """Whether the window manager lists _NET_WM_STATE_<state> ("FULLSCREEN",
    "MAXIMIZED_VERT", ...) for the window."""
    return f"_NET_WM_STATE_{state}" in _property(window, "_NET_WM_STATE")


def is_minimized(window):
    return "Iconic" in _property(window, "WM_STATE") or "_NET_WM_STATE_HIDDEN" in _property(window, "_NET_WM_STATE")


def is_viewable(window):
    return "Map State: IsViewable" in _run("xwininfo", "-id", str(window), check=False)


def is_maximized(window):
    """Whether the window manager shows the window maximized both ways."""
    return has_state(window, "MAXIMIZED_VERT") and has_state(window, "MAXIMIZED_HORZ")


def maximize(window):
    """Maximizes the window as its title bar's maximize button does."""
    _run("wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz")
    wait_until(lambda: is_maximized(window), 10, f"window {window} maximized")


def is_fullscreen(window):
    return has_state(window, "FULLSCREEN")


def fullscreen(window):
    """Puts the window in full screen, as the window manager's key does."""
    _run("wmctrl", "-i", "-r", hex(window), "-b", "add,fullscreen")
    wait_until(lambda: is_fullscreen(window), 10, f"window {window} in full screen")


def active_window():
    output = _run("xdotool", "getactivewindow", check=False).strip()
    return int(output) if output else None


def minimize(window):
    _run("xdotool", "windowminimize", str(window))
    wait_until(lambda: is_minimized(window), 10, f"window {window} minimized")


def activate(window):
    _run("xdotool", "windowactivate", str(window), check=False)


def move(window, x, y):
    _run("xdotool", "windowmove", str(window), str(x), str(y))


def resize(window, width, height):
    _run("xdotool", "windowsize", str(window), str(width), str(height))


def close(window):
    """Asks the window to close, as its title bar's close button does (the program sees a
    delete request and may refuse it; nothing is destroyed behind its back)."""
    _run("wmctrl", "-i", "-c", hex(window))


def focus(window):
    """Activates the window and waits until the window manager has given it the keyboard."""
    activate(window)
    wait_until(lambda: active_window() == window, 10, f"window {window} to be active")


def key(window, *keys):
    """Types key combinations (xdotool names, e.g. "ctrl+plus") into a window as the
    keyboard does: the window is focused, then the keys go in through XTEST. (Keys
    sent to a window directly arrive marked as synthetic, and GTK runs no menu
    accelerators for them.)"""
    focus(window)
    _run("xdotool", "key", "--clearmodifiers", *keys)


def screenshot(name, window=None):
    """Saves the screen (or one window) as <artifacts>/<name>.png and returns the path."""
    path = artifact_path(f"{name}.png")
    _run("import", "-window", "root" if window is None else str(window), path)
    return path


def _drawn(window):
    """Whether the window shows more than one colour (a fresh WebKit view is one flat
    background until its first paint)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "window.png")
        _run("import", "-window", str(window), path)
        deviation = _run("convert", path, "-format", "%[fx:standard_deviation]", "info:")
    return float(deviation) > 0


def wait_until_drawn(window, timeout=15):
    """Waits for the window's first paint (screenshots taken before it are blank)."""
    wait_until(lambda: _drawn(window), timeout, f"window {window} to be drawn", interval=0.25)
