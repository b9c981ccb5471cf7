"""Dialogs through the accessibility bus (AT-SPI), as a screen reader would see them.

GTK names a message dialog's accessible after its kind ("Information", "Warning",
...), not after its title; the title is read from the dialog's X11 window, found as
the window of the same process that lies where the accessible says it is.
"""

import functools
import warnings
from dataclasses import dataclass

import pyatspi

from . import x11
from .waits import wait_until

def _quiet(function):
    """pyatspi's own wrappers call Atspi functions that the library has deprecated; those
    warnings say nothing about the test (unittest would show every one of them)."""

    @functools.wraps(function)
    def call(*args, **kwargs):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return function(*args, **kwargs)

    return call


DIALOG_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
MAX_DEPTH = 30


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None]


def descendants(node, depth=0):
    """Every accessible below `node`, depth first; dead ones are skipped."""
    if depth > MAX_DEPTH:
        return
    try:
        children = list(node)
    except Exception:  # noqa: BLE001 - an object that went away while we looked
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # noqa: BLE001
        return False


@dataclass
class Dialog:
    """A message dialog: its window title, the texts it shows and its buttons, in order.

    `name` is the accessible name (for GTK message dialogs, their kind), `window` the
    X11 window id (None when it could not be matched).
    """

    accessible: object
    name: str
    title: str
    texts: list
    buttons: list
    window: object

    @_quiet
    def press(self, label):
        """Presses the button with this accessible name (its label)."""
        for node in descendants(self.accessible):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == label:
                press(node)
                return
        raise LookupError(f"no button {label!r} in the dialog (buttons: {self.buttons})")


@_quiet
def press(node):
    """Runs an accessible's click action (its first action when it has no "click")."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("click") if "click" in names else 0)


@_quiet
def text(node):
    """What an accessible shows: its text content where it has one (web paragraphs
    have no name), else its name."""
    try:
        content = node.queryText()
        return content.getText(0, content.characterCount)
    except NotImplementedError:
        return node.name


def _element_id(node):
    """The HTML id of a web element (WebKit exposes it as the attribute "id")."""
    for attribute in node.getAttributes():
        key, _, value = attribute.partition(":")
        if key == "id":
            return value
    return None


@_quiet
def find_nodes(application=None, role=None, name=None, element_id=None):
    """Accessibles anywhere in the trees of one application (or all of them), web page
    content included, that match every criterion given: role by name ("push button",
    "paragraph", ...), accessible name, HTML id."""
    found = []
    for app in applications():
        if application is not None and app.name != application:
            continue
        for node in descendants(app):
            try:
                if role is not None and node.getRoleName() != role:
                    continue
                if name is not None and node.name != name:
                    continue
                if element_id is not None and _element_id(node) != element_id:
                    continue
            except Exception:  # noqa: BLE001 - gone while we looked
                continue
            found.append(node)
    return found


def wait_for_node(timeout=20, **criteria):
    """The first accessible matching find_nodes's criteria, once there is one."""
    return wait_until(lambda: next(iter(find_nodes(**criteria)), None), timeout,
                      f"an accessible with {criteria}", interval=0.25)


def _window_of(accessible, pid):
    """The X11 window of `pid` whose centre is nearest the accessible's centre."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    centre = (box.x + box.width / 2, box.y + box.height / 2)

    def distance(window):
        g = x11.geometry(window)
        return abs(g.x + g.width / 2 - centre[0]) + abs(g.y + g.height / 2 - centre[1])

    windows = x11.find_windows(pid=pid)
    return min(windows, key=distance) if windows else None


def read_dialog(accessible, pid):
    window = _window_of(accessible, pid)
    title = x11.title(window) if window is not None else accessible.name
    texts, buttons = [], []
    for node in descendants(accessible):
        role = node.getRole()
        if role == pyatspi.ROLE_LABEL and node.name and _showing(node):
            texts.append(node.name)
        elif role == pyatspi.ROLE_PUSH_BUTTON and _showing(node):
            buttons.append(node.name)
    return Dialog(accessible, accessible.name, title, texts, buttons, window)


@_quiet
def find_dialogs(application=None):
    """The showing dialogs (alerts included) of one application (by accessible name,
    usually the program name) or of all of them."""
    found = []
    for app in applications():
        if application is not None and app.name != application:
            continue
        # Dialogs are top-level windows: children of their application, so the
        # (possibly large) trees of web pages need not be walked.
        for node in list(app):
            if node is not None and node.getRole() in DIALOG_ROLES and _showing(node):
                found.append(read_dialog(node, app.get_process_id()))
    return found


def wait_for_dialog(application=None, title=None, timeout=20):
    """The first showing dialog (with that title, when given) once it is there."""

    def find():
        return next((d for d in find_dialogs(application) if title is None or d.title == title), None)

    return wait_until(find, timeout, f"a dialog titled {title!r}" if title else "a dialog", interval=0.25)


def wait_for_no_dialog(application=None, timeout=10):
    wait_until(lambda: not find_dialogs(application), timeout, "the dialog to close", interval=0.25)
    return True
