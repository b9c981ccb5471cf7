// The console pattern that admits page commands: which addresses of the
// service host it lets through, and how the constructor text is completed.

#include "url/pattern/console_pattern.hpp"

#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

using corvella_shell::url::pattern::compile_console_pattern;

struct Admission {
    const char* address;
    bool admitted;
};

void PrintTo(const Admission& row, std::ostream* out) {
    *out << row.address;
}

class ConsoleAdmission : public testing::TestWithParam<Admission> {};

TEST_P(ConsoleAdmission, FollowsTheTable) {
    const auto console = compile_console_pattern("https://corvella.example.com/*");
    ASSERT_TRUE(console) << console.error().message;
    const Admission& row = GetParam();
    const auto tested = console->pattern.test(std::string(row.address));
    ASSERT_TRUE(tested);
    EXPECT_EQ(*tested, row.admitted) << row.address;
    // The already-parsed form the command bridge holds gives the same answer.
    if (const auto url = corvella_shell::url::parse(row.address)) {
        EXPECT_EQ(console->pattern.test(*url), row.admitted) << row.address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ServiceHost, ConsoleAdmission,
    testing::Values(Admission{"https://corvella.example.com/", true},
                    Admission{"https://corvella.example.com", true},
                    Admission{"https://corvella.example.com/login", true},
                    Admission{"https://corvella.example.com/a/b/c?x=1", true},
                    Admission{"https://corvella.example.com:443/login", true},
                    Admission{"https://corvella.example.com/?query=1", true},
                    Admission{"https://corvella.example.com/#fragment", true},
                    Admission{"https://user:secret@corvella.example.com/", true},
                    Admission{"HTTPS://CORVELLA.EXAMPLE.COM/Login", true},
                    Admission{"https://corvella.example.com:8443/", false},
                    Admission{"https://corvella.example.com:80/", false},
                    Admission{"http://corvella.example.com/", false},
                    Admission{"wss://corvella.example.com/", false},
                    Admission{"https://sub.corvella.example.com/", false},
                    Admission{"https://corvella.example.com.evil.test/", false},
                    Admission{"https://evilcorvella.example.com/", false},
                    Admission{"https://example.com/", false},
                    Admission{"corvella://localhost/index.html", false},
                    Admission{"not a url", false}));

TEST(ConsolePattern, CompilesToTheDocumentedComponents) {
    const auto console = compile_console_pattern("https://corvella.example.com/*");
    ASSERT_TRUE(console) << console.error().message;
    EXPECT_EQ(console->constructor_text, "https://corvella.example.com/*");
    const auto& p = console->pattern;
    EXPECT_EQ(p.protocol(), "https");
    EXPECT_EQ(p.username(), "*");
    EXPECT_EQ(p.password(), "*");
    EXPECT_EQ(p.hostname(), "corvella.example.com");
    EXPECT_EQ(p.port(), "");
    EXPECT_EQ(p.pathname(), "/*");
    EXPECT_EQ(p.search(), "*");
    EXPECT_EQ(p.hash(), "*");
}

struct Completion {
    const char* text;
    const char* port;
    const char* pathname;
    const char* search;
    const char* hash;
};

void PrintTo(const Completion& row, std::ostream* out) {
    *out << row.text;
}

class ConsoleCompletion : public testing::TestWithParam<Completion> {};

TEST_P(ConsoleCompletion, FillsMissingComponents) {
    const Completion& row = GetParam();
    const auto console = compile_console_pattern(row.text);
    ASSERT_TRUE(console) << console.error().message;
    EXPECT_EQ(console->pattern.port(), row.port) << row.text;
    EXPECT_EQ(console->pattern.pathname(), row.pathname) << row.text;
    EXPECT_EQ(console->pattern.search(), row.search) << row.text;
    EXPECT_EQ(console->pattern.hash(), row.hash) << row.text;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConsoleCompletion,
    testing::Values(Completion{"https://h.test", "", "*", "*", "*"},
                    Completion{"https://h.test/", "", "*", "*", "*"},
                    Completion{"https://h.test/?#", "", "*", "*", "*"},
                    Completion{"https://h.test:8443/app/*", "8443", "/app/*", "*", "*"},
                    Completion{"https://h.test/app?x=1#top", "", "/app", "x=1", "top"}));

TEST(ConsolePattern, RefusesMalformedText) {
    EXPECT_FALSE(compile_console_pattern("https://corvella.example.com/(?=x)"));
    EXPECT_FALSE(compile_console_pattern("https://bad host/*"));
    EXPECT_FALSE(compile_console_pattern("/relative/*"));
}

}  // namespace
