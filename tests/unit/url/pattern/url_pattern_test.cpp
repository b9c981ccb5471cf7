// The URL pattern API beyond the shared conformance data: result shapes,
// argument errors, options, and hostile input.

#include "url/pattern/url_pattern.hpp"

#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

using namespace corvella_shell::url::pattern;

UrlPatternInit pathname(std::string value) {
    UrlPatternInit init;
    init.pathname = std::move(value);
    return init;
}

TEST(UrlPattern, ExecReportsNamedAndUnmatchedGroupsInOrder) {
    auto pattern = UrlPattern::create(std::string("https://:sub.example.com/:kind/:id?"));
    ASSERT_TRUE(pattern) << pattern.error().message;
    auto result = pattern->exec(std::string("https://shop.example.com/books"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->has_value());
    const UrlPatternResult& match = **result;
    EXPECT_EQ(match.hostname.input, "shop.example.com");
    ASSERT_EQ(match.hostname.groups.size(), 1u);
    EXPECT_EQ(match.hostname.groups[0], (std::pair<std::string, GroupValue>{"sub", "shop"}));
    ASSERT_EQ(match.pathname.groups.size(), 2u);
    EXPECT_EQ(match.pathname.groups[0].second, GroupValue("books"));
    EXPECT_EQ(match.pathname.groups[1].first, "id");
    EXPECT_FALSE(match.pathname.groups[1].second.has_value());
    ASSERT_EQ(match.inputs.size(), 1u);
}

TEST(UrlPattern, ArgumentErrorsAreReportedNotThrown) {
    // A relative string needs a base; components carry their own base.
    EXPECT_FALSE(UrlPattern::create(std::string("/path/*")));
    EXPECT_TRUE(UrlPattern::create(std::string("/path/*"), "https://example.com"));
    EXPECT_FALSE(UrlPattern::create(pathname("/a"), "https://example.com"));
    auto pattern = UrlPattern::create(pathname("/a"));
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->test(pathname("/a"), "https://example.com"));
    EXPECT_FALSE(pattern->exec(pathname("/a"), "https://example.com"));
}

TEST(UrlPattern, UnparsableAddressesDoNotMatch) {
    auto pattern = UrlPattern::create(UrlPatternInit{});
    ASSERT_TRUE(pattern);
    auto tested = pattern->test(std::string("http://[::1"));
    ASSERT_TRUE(tested);
    EXPECT_FALSE(*tested);
    auto executed = pattern->exec(std::string("relative/only"));
    ASSERT_TRUE(executed);
    EXPECT_FALSE(executed->has_value());
    UrlPatternInit bad_port;
    bad_port.port = "99999";
    EXPECT_EQ(pattern->test(bad_port), false);
}

TEST(UrlPattern, IgnoreCaseAppliesToPathSearchAndHashOnly) {
    UrlPatternInit init;
    init.hostname = "example.com";
    init.pathname = "/Docs/*";
    auto pattern = UrlPattern::create(init, std::nullopt, UrlPatternOptions{true});
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->test(std::string("https://EXAMPLE.com/docs/x")), true);
    auto strict = UrlPattern::create(init);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->test(std::string("https://example.com/docs/x")), false);
}

TEST(UrlPattern, HasRegexpGroupsOnlyForCustomRegexps) {
    auto plain = UrlPattern::create(pathname("/:id/*"));
    auto custom = UrlPattern::create(pathname("/:id(\\d+)"));
    ASSERT_TRUE(plain && custom);
    EXPECT_FALSE(plain->has_regexp_groups());
    EXPECT_TRUE(custom->has_regexp_groups());
}

TEST(UrlPattern, InvalidUtf8AndControlBytesNeverCrash) {
    const std::string hostile[] = {std::string("https://\xff\xfe/\x80*"), std::string("\xc3"),
                                   std::string("(\x00)", 3), std::string("https://a/:\xe2\x82"),
                                   std::string("{{{{((((")};
    for (const std::string& text : hostile) {
        auto pattern = UrlPattern::create(text, "https://base.test/");
        if (pattern) {
            (void)pattern->test(text);
            (void)pattern->exec(text);
        }
    }
    SUCCEED();
}

TEST(UrlPattern, CopiesShareNothingMutable) {
    auto pattern = UrlPattern::create(std::string("https://example.com/:x"));
    ASSERT_TRUE(pattern);
    const UrlPattern copy = *pattern;
    pattern = UrlPattern::create(std::string("https://other.test/"));
    EXPECT_EQ(copy.test(std::string("https://example.com/a")), true);
    EXPECT_EQ(copy.hostname(), "example.com");
}

}  // namespace
