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
    """The desktop's id of the program's window titled with the product name."""
    return desktop.wait_for_window(pid=app.pid, title=f"^{PRODUCT_NAME}$", timeout=timeout)
