/*
 * Checks call_origin_for, which marks a page address as local only when it is the asset origin and
 * then leaves its url empty. Also checks the extension-based content type lookup.
 */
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
    // The scheme matches case-insensitively, but another host, a port or user info makes an
    // address remote, and a remote origin keeps the address verbatim in url.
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

TEST(ContentTypeTest, ByExtensionIgnoringCase) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html");
    EXPECT_EQ(content_type_for("/boot.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/logo.PNG"), "image/png");
    // The dot in the directory name is not an extension: README has none, so it falls back to
    // octet-stream.
    EXPECT_EQ(content_type_for("/dir.v2/README"), "application/octet-stream");
    EXPECT_TRUE(is_html_key("/a/b.HTM"));
    // Only the last extension counts.
    EXPECT_FALSE(is_html_key("/index.html.js"));
}

}  // namespace
}  // namespace corvella_shell::framework
