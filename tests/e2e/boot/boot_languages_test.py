#!/usr/bin/python3
"""The boot page's language follows the user's first preferred language by the page's
own rule: Traditional Chinese for Traditional script or Hong Kong, Taiwan and Macau,
Simplified Chinese for other Chinese, English for everything else and for none."""

import unittest

import boot_page
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

# LANGUAGE as the user sets it -> the page's language. WebKit hands pages language tags,
# so the POSIX name zh_TW reaches the page as zh-tw (Traditional); the page's rule on a
# raw "zh_TW" tag is covered by the script's own unit test.
CASES = [
    ("zh-TW", "hant"),
    ("zh-HK", "hant"),
    ("zh-MO", "hant"),
    ("zh-Hant-CN", "hant"),
    ("zh_TW", "hant"),
    ("zh-CN", "hans"),
    ("zh", "hans"),
    ("en-US", "en"),
    ("ja-JP", "en"),
    (None, "en"),
]


class BootLanguagesTest(unittest.TestCase):
    def test_texts_and_document_language_follow_the_preferred_language(self):
        fixture = Fixture()
        fixture.reset()
        # Refused connections: each fresh program shows the offline state as soon as its
        # first attempt fails (about 3 s), not after the attempt's 10 s limit.
        fixture.scenario(mode="down")
        for language, expected in CASES:
            with self.subTest(language=language), start_app(language=language) as app:
                state = boot_page.wait_offline(app.pid)
                self.assertEqual(state.status, boot_page.OFFLINE_TEXT[expected])
                self.assertEqual(state.retry.name, boot_page.RETRY_LABEL[expected])
                self.assertEqual(state.lang, boot_page.DOCUMENT_LANG[expected])
                self.assertEqual(state.document, "Corvella")


if __name__ == "__main__":
    unittest.main(verbosity=2)
