"""Navigations that start on the program's side at a moment a page chooses: the
navigation probe (tests/e2e/probes/navigation_probe.cpp) is preloaded into the program
and has a page's webview load the address that the page posts to it, the way the
program loads a window's first page. The webview then reports the new address at once.
When that address is on another site, WebKit also keeps the page that asked running,
and calling, in its own web process until the new page arrives; a navigation within one
site, or one that a page starts itself, stops the leaving page's requests instead.

A test that uses it names corvella-e2e-navigation-probe in its DEPENDS and passes
`environment()` to start_app."""

from .environment import preloaded

TARGET = "corvella-e2e-navigation-probe"


def environment():
    """The environment entries that preload the probe into the program."""
    return preloaded(TARGET)


def load_from_program(address_expression):
    """Page-side JavaScript that asks the program to load the address that the
    JavaScript expression `address_expression` gives."""
    return f"window.webkit.messageHandlers.corvellaE2eLoad.postMessage({address_expression})"
