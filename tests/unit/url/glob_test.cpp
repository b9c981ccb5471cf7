// Label globs: wildcards, classes, escapes and the literal '[' rule.

#include "url/glob.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using corvella_shell::url::Glob;

struct GlobCase {
    const char* pattern;
    const char* label;
    bool matches;
};

// Readable test names in CTest.
void PrintTo(const GlobCase& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" vs \"" << c.label << '"';
}

class GlobMatch : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, Table) {
    const auto& c = GetParam();
    const auto glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GlobMatch,
    testing::Values(
        // A plain word matches itself exactly.
        GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
        GlobCase{"main", "main ", false}, GlobCase{"main", "", false},
        GlobCase{"main", "popup-1", false}, GlobCase{"", "", true}, GlobCase{"", "x", false},
        // Stars: any run, the empty one included.
        GlobCase{"*", "", true}, GlobCase{"*", "anything", true},
        GlobCase{"popup-*", "popup-12", true}, GlobCase{"popup-*", "popup-", true},
        GlobCase{"popup-*", "main", false}, GlobCase{"*-1", "popup-1", true},
        GlobCase{"*-1", "popup-12", false}, GlobCase{"a*b*c", "aXbYc", true},
        GlobCase{"a*b*c", "abcbc", true}, GlobCase{"a*b*c", "acb", false},
        GlobCase{"**x", "x", true},
        // Question mark: exactly one character (a code point).
        GlobCase{"popup-?", "popup-7", true}, GlobCase{"popup-?", "popup-", false},
        GlobCase{"popup-?", "popup-10", false}, GlobCase{"?", "\xC3\xA9", true},
        // Classes, ranges and negation.
        GlobCase{"popup-[0-9]", "popup-4", true}, GlobCase{"popup-[0-9]", "popup-x", false},
        GlobCase{"[abc]x", "bx", true}, GlobCase{"[!abc]x", "bx", false},
        GlobCase{"[^abc]x", "dx", true}, GlobCase{"[a-cx-z]", "y", true},
        GlobCase{"[a-cx-z]", "m", false}, GlobCase{"[]a]", "]", true},
        GlobCase{"[!]a]", "]", false}, GlobCase{"[a-]", "-", true},
        // Backslash escapes, inside classes too.
        GlobCase{"\\*", "*", true}, GlobCase{"\\*", "x", false}, GlobCase{"a\\?", "a?", true},
        GlobCase{"[\\]]", "]", true}, GlobCase{"x\\", "x\\", true},
        // An unterminated bracket is a literal '['.
        GlobCase{"[abc", "[abc", true}, GlobCase{"[abc", "a", false}, GlobCase{"a[", "a[", true},
        GlobCase{"[!", "[!", true}));

TEST(GlobCompile, ReversedRangeIsRejected) {
    EXPECT_FALSE(Glob::compile("[z-a]"));
    EXPECT_TRUE(Glob::compile("[a-z]"));
}

TEST(GlobMatch, ManyStarsStayFast) {
    // Classic exponential case for backtracking matchers: finishes at once.
    std::string pattern;
    for (int i = 0; i < 50; ++i) {
        pattern += "a*";
    }
    pattern += "b";
    const auto glob = Glob::compile(pattern);
    ASSERT_TRUE(glob);
    EXPECT_FALSE(glob->matches(std::string(5000, 'a')));
}

}  // namespace
