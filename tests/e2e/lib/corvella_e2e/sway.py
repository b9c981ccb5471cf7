"""Windows under the harness's headless Wayland compositor (sway), through swaymsg,
wtype and grim: the same operations as the x11 module, where Wayland has them.

Every answer is the compositor's own: its tree of windows (titles, process ids,
geometry, focus). A window is its sway container id. Geometry is the client area in
output coordinates. Windows float at the size they ask for (harness/sway-config);
sway maximizes and minimizes nothing, so those operations are missing here.
"""

import json
import re
import subprocess

from .environment import artifact_path
from .waits import wait_until
from .x11 import Geometry  # one record for both desktops

SCRATCHPAD = "__i3_scratch"


def _run(*argv, check=True):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=10)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed: {result.stderr.strip() or result.stdout.strip()}")
    return result.stdout


def _command(window, command):
    """Runs a sway command on one window; fails when sway refuses it."""
    replies = json.loads(_run("swaymsg", "--raw", f"[con_id={window}] {command}", check=False) or "[]")
    if not replies or not all(reply.get("success") for reply in replies):
        raise RuntimeError(f"sway refused {command!r} on {window}: {replies}")


def _views():
    """(view, workspace name) for every window the compositor manages."""
    found = []

    def walk(node, workspace):
        if node.get("type") == "workspace":
            workspace = node.get("name")
        if node.get("pid") is not None:
            found.append((node, workspace))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child, workspace)

    walk(json.loads(_run("swaymsg", "--raw", "-t", "get_tree")), None)
    return found


def _view(window):
    for view, _ in _views():
        if view["id"] == window:
            return view
    raise LookupError(f"no window {window}")


def screen_size():
    output = json.loads(_run("swaymsg", "--raw", "-t", "get_outputs"))[0]
    return output["rect"]["width"], output["rect"]["height"]


def find_windows(title=None, pid=None, visible_only=True):
    """Ids of the windows matching every criterion given (title is a regular
    expression)."""
    if title is None and pid is None:
        raise ValueError("give a title or pid")
    return [
        view["id"]
        for view, workspace in _views()
        if (pid is None or view["pid"] == pid)
        and (title is None or re.search(title, view.get("name") or ""))
        and not (visible_only and workspace == SCRATCHPAD)
    ]


def wait_for_window(timeout=20, **criteria):
    """The first window matching the criteria of find_windows, once it exists."""
    found = wait_until(lambda: find_windows(**criteria), timeout, f"a window with {criteria}")
    return found[0]


def title(window):
    return _view(window).get("name") or ""


def geometry(window):
    view = _view(window)
    outer, inner = view["rect"], view["window_rect"]
    return Geometry(outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])


def is_fullscreen(window):
    return _view(window).get("fullscreen_mode", 0) != 0


def fullscreen(window):
    """Puts the window in full screen, as the user does with the compositor's key."""
    _command(window, "fullscreen enable")
    wait_until(lambda: is_fullscreen(window), 10, f"window {window} in full screen")


def active_window():
    """The window that has the keyboard focus, by the compositor's own account."""
    for view, _ in _views():
        if view.get("focused"):
            return view["id"]
    return None


def activate(window):
    _command(window, "focus")


def move(window, x, y):
    _command(window, f"move position {x} {y}")


def resize(window, width, height):
    """Gives the window's client area this size (sway's own size counts its frame, and
    its title bar once the window has one: sway draws it above the container's rect)."""
    view = _view(window)
    frame_width = view["rect"]["width"] - view["window_rect"]["width"]
    frame_height = view["rect"]["height"] - view["window_rect"]["height"] + view["deco_rect"]["height"]
    _command(window, f"resize set width {width + frame_width} px height {height + frame_height} px")


def close(window):
    """Asks the window to close, as a close button does (the program may refuse)."""
    _command(window, "kill")


def key(window, *keys):
    """Types key combinations ("Return", "ctrl+plus") into a window as the keyboard
    does: the window is focused, then the keys go through a virtual keyboard."""
    activate(window)
    wait_until(lambda: active_window() == window, 10, f"window {window} to be active")
    for combination in keys:
        *modifiers, name = combination.split("+")
        argv = ["wtype"]
        for modifier in modifiers:
            argv += ["-M", modifier]
        argv += ["-k", name]
        for modifier in reversed(modifiers):
            argv += ["-m", modifier]
        _run(*argv)


def screenshot(name, window=None):
    """Saves the output (or one window's area) as <artifacts>/<name>.png and returns the path."""
    path = artifact_path(f"{name}.png")
    argv = ["grim"]
    if window is not None:
        g = geometry(window)
        argv += ["-g", f"{g.x},{g.y} {g.width}x{g.height}"]
    _run(*argv, path)
    return path
