// Custom regular expressions: ECMAScript ('v' flag) syntax run by RE2. Each
// row compiles one component pattern and checks what it matches, or that it
// is refused, and whether as invalid or as beyond RE2.

#include <gtest/gtest.h>

#include <string>

#include "url/pattern/component.hpp"

namespace {

using corvella_shell::Result;
using namespace corvella_shell::url::pattern;

Result<Component> compile(const std::string& pattern) {
    const EncodingCallback identity = [](std::string_view text) -> Result<std::string> {
        return std::string(text);
    };
    return Component::compile(pattern, identity, default_options());
}

struct MatchRow {
    const char* pattern;
    const char* input;
    bool matches;
};

void PrintTo(const MatchRow& row, std::ostream* out) {
    *out << row.pattern << " on " << row.input;
}

class CustomRegexpMatch : public testing::TestWithParam<MatchRow> {};

TEST_P(CustomRegexpMatch, MatchesAsECMAScriptWould) {
    const MatchRow& row = GetParam();
    const auto component = compile(row.pattern);
    ASSERT_TRUE(component) << row.pattern << ": " << component.error().message;
    EXPECT_EQ(component->matches(row.input), row.matches) << row.pattern << " on " << row.input;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, CustomRegexpMatch,
    testing::Values(
        MatchRow{"([[a-z]--[aeiou]]+)", "xyz", true}, MatchRow{"([[a-z]--[aeiou]]+)", "xay", false},
        MatchRow{"([[a-z]&&[a-c]])", "b", true}, MatchRow{"([[a-z]&&[a-c]])", "d", false},
        MatchRow{"([^\\d])", "7", false}, MatchRow{"(\\d{2,3})", "123", true},
        MatchRow{"(\\d{2,3})", "1234", false}, MatchRow{"(\\p{L}+)", "héllo", true},
        MatchRow{"(\\p{Script=Greek}+)", "αβγ", true},
        MatchRow{"(\\p{Script=Greek}+)", "abc", false}, MatchRow{"(\\u{1F6B2})", "🚲", true},
        MatchRow{"(\\uD83D\\uDEB2)", "🚲", true}, MatchRow{"(\\s)", "\xC2\xA0", true},
        MatchRow{"(.)", "\n", false}, MatchRow{"(.)", "é", true}, MatchRow{"(a|b)", "b", true},
        MatchRow{"(\\x41\\cJ)", "A\n", true}, MatchRow{"([\\-\\]])", "]", true},
        MatchRow{"((?<year>\\d+)-x)", "2024-x", true}, MatchRow{"([^])", "\n", true},
        MatchRow{"([])", "a", false}, MatchRow{"(a??b)", "b", true}));

struct RefusalRow {
    const char* pattern;
    bool unsupported;  // valid ECMAScript that RE2 cannot run
};

void PrintTo(const RefusalRow& row, std::ostream* out) {
    *out << row.pattern;
}

class CustomRegexpRefusal : public testing::TestWithParam<RefusalRow> {};

TEST_P(CustomRegexpRefusal, FailsCleanlyWithTheRightKind) {
    const RefusalRow& row = GetParam();
    const auto component = compile(row.pattern);
    ASSERT_FALSE(component) << row.pattern;
    EXPECT_EQ(is_unsupported_regexp_error(component.error()), row.unsupported)
        << row.pattern << ": " << component.error().message;
    EXPECT_FALSE(component.error().message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Features, CustomRegexpRefusal,
    testing::Values(RefusalRow{"(a(?=b))", true}, RefusalRow{"(a(?!b))", true},
                    RefusalRow{"((?<=a)b)", true}, RefusalRow{"((?<!a)b)", true},
                    RefusalRow{"((?<x>a)\\k<x>)", true}, RefusalRow{"(a\\1)", true},
                    RefusalRow{"(a{2000})", true}, RefusalRow{"([\\q{abc}])", true},
                    RefusalRow{"(\\H)", false}, RefusalRow{"((?R))", false},
                    RefusalRow{"(a{3,1})", false}, RefusalRow{"(*a)", false},
                    RefusalRow{"(a**)", false}, RefusalRow{"([z-a])", false},
                    RefusalRow{"([(])", false}, RefusalRow{"(a{)", false},
                    RefusalRow{"(\\-)", false}, RefusalRow{"([a&&&b])", false},
                    RefusalRow{"([a-z&&b])", false}, RefusalRow{"(\\p{NoSuchProperty})", true},
                    RefusalRow{"((?<x>a)(?<x>b))", false}, RefusalRow{"(\\u{110000})", false}));

TEST(CustomRegexp, NestedQuantifiersStayLinearOnLongInput) {
    // The classic catastrophic-backtracking shape: RE2 answers in one pass.
    const auto component = compile("((?:a+)+b)");
    ASSERT_TRUE(component) << component.error().message;
    EXPECT_FALSE(component->matches(std::string(1 << 20, 'a')));
}

}  // namespace
