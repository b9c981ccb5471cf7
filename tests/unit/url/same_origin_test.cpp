// same_origin: scheme text, host text (or both without host), and ports where
// a missing port stands for the scheme's default.

#include <gtest/gtest.h>

#include <ostream>

#include "url/url.hpp"

namespace {

using corvella_shell::url::parse;
using corvella_shell::url::same_origin;

struct OriginCase {
    const char* a;
    const char* b;
    bool same;
};

// Readable test names in CTest.
void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.a << " vs " << c.b;
}

class SameOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(SameOrigin, ComparesSchemeHostAndEffectivePort) {
    const auto& c = GetParam();
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(same_origin(*a, *b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(same_origin(*b, *a), c.same) << "symmetry: " << c.b << " / " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameOrigin,
    testing::Values(
        // The default port written out is the same origin.
        OriginCase{"https://console.example.com/", "https://console.example.com:443/login", true},
        OriginCase{"http://console.example.com/", "http://console.example.com:80/", true},
        OriginCase{"ws://h/", "ws://h:80/", true}, OriginCase{"wss://h/", "wss://h:443/", true},
        OriginCase{"ftp://h/", "ftp://h:21/", true},
        // Path, query, fragment and credentials do not matter.
        OriginCase{"https://h/a?b#c", "https://user:pw@h/x/y", true},
        // Scheme: http and https differ even on the same host.
        OriginCase{"http://console.example.com/", "https://console.example.com/", false},
        OriginCase{"http://h:443/", "https://h/", false},
        // Ports: any other port differs.
        OriginCase{"https://h/", "https://h:8443/", false},
        OriginCase{"https://h:8443/", "https://h:8443/x", true},
        // Hosts compare as serialised: case, IPv4 forms, IPv6 compression.
        OriginCase{"https://H.Example.COM/", "https://h.example.com/", true},
        OriginCase{"https://h.example.com/", "https://sub.h.example.com/", false},
        OriginCase{"http://0x7f.1/", "http://127.0.0.1/", true},
        OriginCase{"http://[0:0::1]/", "http://[::1]:80/", true},
        // Schemes without a default port: no port equals no port, any
        // written port differs from none.
        OriginCase{"foo://h/", "foo://h/x", true}, OriginCase{"foo://h/", "foo://h:80/", false},
        // No host on either side counts as equal hosts.
        OriginCase{"mailto:a@example.com", "mailto:b@example.org", true},
        OriginCase{"data:text/plain,x", "data:text/html,y", true},
        OriginCase{"about:blank", "about:srcdoc", true},
        // A host on one side only.
        OriginCase{"foo://h/", "foo:/p", false},
        // file: an empty host on both sides.
        OriginCase{"file:///a", "file:///b", true},
        OriginCase{"file:///a", "file://server/a", false}));

}  // namespace
