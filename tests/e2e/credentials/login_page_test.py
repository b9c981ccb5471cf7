#!/usr/bin/python3
"""The saved login on the real Secret Service, called from console pages in the main
window: the login page saves, loads and clears it (one item, as secret-tool sees it),
every other page is refused, invalid saves store nothing, and an item that is not a
saved login loads as null and stays."""

import unittest

from corvella_e2e.process import start_app

from credential_pages import (CLEAR, CONSOLE, LOAD, NOT_LOGIN_PAGE, NULL, ConsolePages,
                              driven_page, invoke, items_in_keyring, put_in_keyring, refused,
                              save, saved_text, secret_in_keyring)

# Login pages: the address the page goes to, and the one it then shows.
LOGIN_ADDRESSES = [
    ("/login", "https://corvella.test/login"),
    ("/login/", "https://corvella.test/login/"),
    ("/login//", "https://corvella.test/login//"),
    ("https://corvella.test:443/login", "https://corvella.test/login"),
    ("/login?next=%2F#top", "https://corvella.test/login?next=%2F#top"),
]
# Console pages that are not the login page (the root is the console itself).
OTHER_PAGES = ["/Login", "/login/x", "/login.html"]
ROUTES = {path: driven_page(path) for path in ["/login/", "/login//", *OTHER_PAGES]}


class LoginPageTest(unittest.TestCase):
    def setUp(self):
        self.pages = ConsolePages(ROUTES)

    def start(self):
        app = start_app()
        self.addCleanup(app.stop)
        self.pages.wait_for_page(CONSOLE, since=0)
        return app

    def assert_stored(self, phone, password):
        self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(secret_in_keyring(), saved_text(phone, password).encode())

    def test_the_login_page_saves_loads_and_clears_at_each_of_its_addresses(self):
        self.start()
        for number, (address, href) in enumerate(LOGIN_ADDRESSES):
            with self.subTest(address=address):
                self.pages.go(address, href)
                self.assertEqual(self.pages.run(LOAD), NULL, "no item yet")
                first, second = f"1380013800{number}", f"1390013900{number}"
                self.assertEqual(self.pages.run(save(first, "pa ss")), NULL)
                self.assert_stored(first, "pa ss")
                self.assertEqual(self.pages.run(save(second, 'quote " and \\ 密')), NULL)
                self.assert_stored(second, 'quote " and \\ 密')
                self.assertEqual(self.pages.run(LOAD),
                                 {"ok": True, "text": saved_text(second, 'quote " and \\ 密')})
                self.assertEqual(self.pages.run(CLEAR), NULL)
                self.assertEqual(items_in_keyring(), 0)
                for _ in range(2):
                    self.assertEqual(self.pages.run(LOAD), NULL)
                    self.assertEqual(self.pages.run(CLEAR), NULL)

    def test_every_other_console_page_is_refused_and_changes_nothing(self):
        put_in_keyring(saved_text("13800138000", "kept").encode())
        self.start()
        for address in [*OTHER_PAGES, "/"]:
            with self.subTest(address=address):
                self.pages.go(address, "https://corvella.test" + address)
                for call in (LOAD, save("13900139000", "valid"), CLEAR):
                    self.assertEqual(self.pages.run(call), refused(NOT_LOGIN_PAGE))
                # The page is judged before the record.
                self.assertEqual(self.pages.run(save("123", "")), refused(NOT_LOGIN_PAGE))
                self.assert_stored("13800138000", "kept")

    def test_an_invalid_save_is_refused_and_keeps_the_earlier_item(self):
        self.start()
        self.pages.go("/login", "https://corvella.test/login")
        self.assertEqual(self.pages.run(save("13800138000", "earlier")), NULL)
        cases = [
            (save("1380013800", "x"), "invalid phone"),
            (save("13800138000", "p" * 73), "invalid password"),
            (save("13800138000", "line\nfeed"), "invalid password"),
            (invoke("credentials_save", {"phone": "13800138000"}),
             "invalid args `password` for command `credentials_save`: command credentials_save "
             "missing required key password"),
            (invoke("credentials_save", {"phone": 13800138000, "password": "x"}),
             "invalid args `phone` for command `credentials_save`: invalid type: integer "
             "`13800138000`, expected a string"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                self.assertEqual(self.pages.run(call), refused(text))
                self.assert_stored("13800138000", "earlier")
        # 72 characters are still a password.
        self.assertEqual(self.pages.run(save("13800138000", "p" * 72)), NULL)
        self.assert_stored("13800138000", "p" * 72)

    def test_an_item_that_is_not_a_saved_login_loads_as_null_and_stays(self):
        self.start()
        self.pages.go("/login", "https://corvella.test/login")
        for stored in [b"not json", b'{"user":"13800138000","password":"x"}',
                       b'{"phone":"1380013800a","password":"x"}']:
            with self.subTest(stored=stored):
                put_in_keyring(stored)
                self.assertEqual(self.pages.run(LOAD), NULL)
                self.assertEqual(secret_in_keyring(), stored)
                self.assertEqual(items_in_keyring(), 1)
        put_in_keyring(b'{"phone":"13800138000","password":"\xff\xfe"}')
        self.assertEqual(self.pages.run(LOAD), refused("Data is not UTF-8 encoded"))
        self.assertEqual(items_in_keyring(), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
