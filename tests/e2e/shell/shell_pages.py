"""What the shell's end-to-end tests share: the main window of a started Corvella, and
page scripts that report what a console page sees."""

from corvella_e2e import desktop

IDENTIFIER = "org.example.corvella-shell"
PRODUCT_NAME = "Corvella"
CONSOLE = "https://corvella.test/"
INNER_SIZE = (1440, 900)
MIN_INNER_SIZE = (1180, 700)

# Reports the page's inner size now and on every resize.
REPORT_SIZE = (
    'fixtureReport("size", {w: innerWidth, h: innerHeight});'
    'addEventListener("resize", () => fixtureReport("resize", {w: innerWidth, h: innerHeight}));'
)


def main_window(app, timeout=40):
    """The desktop's id of the program's window labelled "main". On X11 that is its
    role (its title follows the page it shows, so it cannot tell the window apart from
    the program's others); Wayland has no roles, so there it is the window still titled
    with the product name, as it is before a page names it."""
    if desktop.KIND == "x11":
        return desktop.wait_for_window(pid=app.pid, role="main", timeout=timeout)
    return desktop.wait_for_window(pid=app.pid, title=f"^{PRODUCT_NAME}$", timeout=timeout)
