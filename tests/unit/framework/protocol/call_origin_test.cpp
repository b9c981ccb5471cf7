#include "framework/protocol/call_origin.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/protocol/content_type.hpp"

namespace corvella_shell::framework {
namespace {

TEST(CallOriginTest, OnlyTheAssetOriginIsLocal) {
    struct Case {
        const char* address;
        bool local;
    };
    const Case cases[] = {
        {"corvella://localhost/index.html", true},
        {"corvella://localhost/", true},
        {"CORVELLA://localhost/boot.js", true},
        {"corvella://other/index.html", false},
        {"corvella://localhost:8080/index.html", false},
        {"corvella://user@localhost/index.html", false},
        {"https://corvella.example.com/login", false},
        {"http://corvella.localhost/index.html", false},
        {"about:blank", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        CallOrigin origin = call_origin_for(c.address);
        EXPECT_EQ(origin.local, c.local) << c.address;
        EXPECT_EQ(origin.url, c.local ? "" : c.address) << c.address;
    }
}

TEST(CallOriginTest, ACallCountsOnlyWhileItsDocumentIsTheWebviewsCurrentOne) {
    // The same document: its own origin.
    std::optional<CallOrigin> same =
        checked_call_origin("https://corvella.test/login?a#b", "https://corvella.test/login?a#b");
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->local);
    EXPECT_EQ(same->url, "https://corvella.test/login?a#b");
    ASSERT_TRUE(
        checked_call_origin("corvella://localhost/index.html", "corvella://localhost/index.html"));
    EXPECT_TRUE(
        checked_call_origin("corvella://localhost/index.html", "corvella://localhost/index.html")
            ->local);

    // The console page while the webview already heads for /login, the boot
    // page once the console is loading, and addresses that differ in any way.
    const std::pair<const char*, const char*> refused[] = {
        {"https://corvella.test/", "https://corvella.test/login"},
        {"corvella://localhost/index.html", "https://corvella.test/"},
        {"https://corvella.test/login", "https://corvella.test/login#top"},
        {"https://corvella.test/login", ""},
        {"", ""},
    };
    for (const auto& [document, webview] : refused) {
        EXPECT_FALSE(checked_call_origin(document, webview)) << document << " in " << webview;
    }
}

TEST(ContentTypeTest, ByExtensionIgnoringCase) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html");
    EXPECT_EQ(content_type_for("/boot.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/logo.PNG"), "image/png");
    EXPECT_EQ(content_type_for("/dir.v2/README"), "application/octet-stream");
    EXPECT_TRUE(is_html_key("/a/b.HTM"));
    EXPECT_FALSE(is_html_key("/index.html.js"));
}

}  // namespace
}  // namespace corvella_shell::framework
