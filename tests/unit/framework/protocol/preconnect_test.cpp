// The Link header that has the engine open a page's first connections early:
// one link per server, and nothing that could end the header's links early
// or smuggle in another relation.
#include "framework/protocol/preconnect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvella_shell::framework {
namespace {

TEST(PreconnectTest, OneLinkPerServerOfTheHttpAddresses) {
    const struct {
        std::vector<std::string> addresses;
        std::string link;
    } cases[] = {
        {{}, ""},
        {{"https://corvella.test/"}, "<https://corvella.test>; rel=preconnect"},
        // The path, query, fragment and credentials name no other server.
        {{"https://user:pw@Corvella.TEST/login?next=%2F#top"},
         "<https://corvella.test>; rel=preconnect"},
        {{"https://corvella.test:8443/"}, "<https://corvella.test:8443>; rel=preconnect"},
        {{"https://corvella.test:443/"}, "<https://corvella.test>; rel=preconnect"},
        {{"http://127.0.0.1:8080/x", "https://[::1]/"},
         "<http://127.0.0.1:8080>; rel=preconnect, <https://[::1]>; rel=preconnect"},
        {{"https://xn--bcher-kva.example/", "https://bücher.example/a"},
         "<https://xn--bcher-kva.example>; rel=preconnect"},
        // Nothing to connect to: other schemes, and text that is no URL.
        {{"corvella://localhost/index.html", "data:text/plain,x", "file:///tmp/x", "", "not a url",
          "https://corvella.test>; rel=stylesheet"},
         ""},
        {{"mailto:a@corvella.test", "https://corvella.test/"},
         "<https://corvella.test>; rel=preconnect"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preconnect_link(c.addresses), c.link) << ::testing::PrintToString(c.addresses);
    }
}

}  // namespace
}  // namespace corvella_shell::framework
