"""Dialogs through the accessibility bus (AT-SPI), as a screen reader would see them.

GTK names a message dialog's accessible after its kind ("Information", "Warning",
...), not after its title; the title is read from the dialog's X11 window, found as
the window of the same process that lies where the accessible says it is.

Pages and windows change while a test looks at them: any accessible can go away
between two calls (AT-SPI then answers with an error). Every walk here skips what
went away, and every wait searches again until its deadline.
"""

import functools
import warnings
from dataclasses import dataclass

import pyatspi
from gi.repository import GLib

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

# What AT-SPI raises about an accessible (or a whole application) that went away
# while we looked: a D-Bus error ("unknown object", "no reply", a defunct object),
# a child index that no longer exists, or (listing the children of a dead object)
# "__len__() should return >= 0", as its child count reads -1.
VANISHED = (GLib.Error, LookupError, IndexError, ValueError)


class Vanished(LookupError):
    """The accessible a test held went away (the page or window changed meanwhile)."""


def ask(query, default=None):
    """query() (a call on an accessible), or `default` when its object went away."""
    try:
        return query()
    except VANISHED:
        return default


def applications(name=None, pid=None):
    """The applications on the accessibility bus (those named `name`, those of process
    `pid`, when given); ones that leave while we look are skipped."""
    found = []
    for app in ask(lambda: list(pyatspi.Registry.getDesktop(0)), []):
        if app is None:
            continue
        if name is not None and ask(lambda: app.name) != name:
            continue
        if pid is not None and ask(app.get_process_id) != pid:
            continue
        found.append(app)
    return found


def descendants(node, depth=0):
    """Every accessible below `node`, depth first; dead ones are skipped."""
    if depth > MAX_DEPTH:
        return
    for child in ask(lambda: list(node), []):
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def _showing(node):
    return ask(lambda: node.getState().contains(pyatspi.STATE_SHOWING), False)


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
            if ask(node.getRole) == pyatspi.ROLE_PUSH_BUTTON and ask(lambda: node.name) == label:
                press(node)
                return
        raise LookupError(f"no button {label!r} in the dialog (buttons: {self.buttons})")

    @_quiet
    def is_modal(self):
        """Whether the dialog is modal: it takes all input away from its parent window."""
        return ask(lambda: self.accessible.getState().contains(pyatspi.STATE_MODAL), False)


@_quiet
def press(node):
    """Runs an accessible's click action (its first action when it has no "click").

    Raises Vanished when the accessible went away before it could be pressed."""
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("click") if "click" in names else 0)
    except VANISHED as error:
        raise Vanished(f"the accessible to press went away: {error}") from error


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


def _matches(node, role, name, element_id):
    try:
        return ((role is None or node.getRoleName() == role)
                and (name is None or node.name == name)
                and (element_id is None or _element_id(node) == element_id))
    except VANISHED:
        return False


def _windows(app, title):
    """The application's top-level windows titled `title` (all of it when None): each
    window of a program has a menu bar of its own, with items of the same names."""
    if title is None:
        return [app]
    return [top for top in ask(lambda: list(app), []) if top is not None and ask(lambda: top.name) == title]


@_quiet
def find_nodes(application=None, pid=None, window=None, role=None, name=None, element_id=None):
    """Accessibles anywhere in the trees of one application (by name or process id; or
    of all of them), web page content included, that match every criterion given: the
    title of the top-level window they are in, role by name ("push button",
    "paragraph", "link", ...), accessible name, HTML id."""
    return [node
            for app in applications(name=application, pid=pid)
            for top in _windows(app, window)
            for node in descendants(top)
            if _matches(node, role, name, element_id)]


def wait_for_node(timeout=20, **criteria):
    """The first accessible matching find_nodes's criteria, once there is one."""
    return wait_until(lambda: next(iter(find_nodes(**criteria)), None), timeout,
                      f"an accessible with {criteria}", interval=0.25)


def wait_and_press(timeout=20, **criteria):
    """Presses the first accessible matching find_nodes's criteria once there is one;
    when it goes away before the press lands, searches again (within `timeout`)."""

    def find_and_press():
        node = next(iter(find_nodes(**criteria)), None)
        if node is None:
            return False
        try:
            press(node)
        except Vanished:
            return False
        return True

    wait_until(find_and_press, timeout, f"an accessible to press with {criteria}", interval=0.25)


def _window_of(accessible, pid):
    """The X11 window of `pid` nearest the accessible in place and size.

    The size counts as well as the centre: a dialog centred on the screen shares its
    centre with a centred main window, and the centre alone would pick either."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    centre = (box.x + box.width / 2, box.y + box.height / 2)

    def distance(window):
        g = x11.geometry(window)
        return (abs(g.x + g.width / 2 - centre[0]) + abs(g.y + g.height / 2 - centre[1])
                + abs(g.width - box.width) + abs(g.height - box.height))

    windows = x11.find_windows(pid=pid)
    return min(windows, key=distance) if windows else None


def read_dialog(accessible, pid):
    """The dialog's contents; raises one of VANISHED when it closed while being read."""
    window = _window_of(accessible, pid)
    title = x11.title(window) if window is not None else accessible.name
    texts, buttons = [], []
    for node in descendants(accessible):
        role, node_name = ask(node.getRole), ask(lambda: node.name)
        if role == pyatspi.ROLE_LABEL and node_name and _showing(node):
            texts.append(node_name)
        elif role == pyatspi.ROLE_PUSH_BUTTON and _showing(node):
            buttons.append(node_name)
    return Dialog(accessible, accessible.name, title, texts, buttons, window)


@_quiet
def find_dialogs(application=None):
    """The showing dialogs (alerts included) of one application (by accessible name,
    usually the program name) or of all of them; one that closes while it is read is
    left out."""
    found = []
    for app in applications(name=application):
        # Dialogs are top-level windows: children of their application, so the
        # (possibly large) trees of web pages need not be walked.
        for node in ask(lambda: list(app), []):
            if node is None or ask(node.getRole) not in DIALOG_ROLES or not _showing(node):
                continue
            try:
                found.append(read_dialog(node, app.get_process_id()))
            except VANISHED:
                continue
    return found


def wait_for_dialog(application=None, title=None, timeout=20):
    """The first showing dialog (with that title, when given) once it is there."""

    def find():
        return next((d for d in find_dialogs(application) if title is None or d.title == title), None)

    return wait_until(find, timeout, f"a dialog titled {title!r}" if title else "a dialog", interval=0.25)


def wait_for_no_dialog(application=None, timeout=10):
    wait_until(lambda: not find_dialogs(application), timeout, "the dialog to close", interval=0.25)
    return True
