#include "base/replace_all.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace corvella_shell {
namespace {

struct ReplaceCase {
    std::string_view text;
    std::string_view key;
    std::string_view value;
    std::string_view expected;

    friend void PrintTo(const ReplaceCase& c, std::ostream* out) {
        *out << '"' << c.text << "\" [" << c.key << " -> " << c.value << ']';
    }
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(replace_all(c.text, c.key, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    ::testing::Values(ReplaceCase{"", "{k}", "v", ""},  // nothing to fill
                      ReplaceCase{"no key here", "{k}", "v", "no key here"},
                      ReplaceCase{"{k}", "{k}", "value", "value"},    // the whole text
                      ReplaceCase{"a{k}b{k}c", "{k}", "-", "a-b-c"},  // every occurrence
                      ReplaceCase{"{k}{k}", "{k}", "", ""},           // removal
                      ReplaceCase{"aaaa", "aa", "b", "bb"},           // non-overlapping
                      ReplaceCase{"aaa", "aa", "b", "ba"},            // left match wins
                      ReplaceCase{"{k}", "{k}", "{k}{k}", "{k}{k}"},  // value not rescanned
                      ReplaceCase{"x{k}", "{k}", "{", "x{"},          // no match formed across
                      ReplaceCase{"{{k}}", "{k}", "k", "{k}"},        // nor with the text around
                      ReplaceCase{"密{k}码", "{k}", "文", "密文码"},  // bytes, not characters
                      ReplaceCase{"abc", "", "x", "abc"}));  // an empty key matches nothing

}  // namespace
}  // namespace corvella_shell
