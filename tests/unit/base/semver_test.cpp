/*
 * Tests the strict semantic-version parser, the manifest form that drops leading lower-case v's,
 * and precedence ordering. parsed() records a test failure for text that does not parse but still
 * returns a version, so the checks after it keep running. Valid cases check each part and that the
 * version writes back to its exact text. Invalid cases check that the error message names the
 * problem.
 */
#include "base/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvella_shell {
namespace {

SemanticVersion parsed(std::string_view text) {
    auto version = parse_semantic_version(text);
    EXPECT_TRUE(version.has_value()) << text;
    // value_or supplies a default-constructed version when parsing failed, so the checks that
    // follow compare against it instead of throwing.
    return version.value_or(SemanticVersion{});
}

TEST(SemanticVersion, ParsesPartsAndWritesThemBack) {
    const SemanticVersion version = parsed("1.0.9");
    EXPECT_EQ(version, (SemanticVersion{1, 0, 9, {}, {}}));
    EXPECT_EQ(version.to_string(), "1.0.9");

    const SemanticVersion full = parsed("10.20.30-rc.1.x-y+build.007.Z");
    EXPECT_EQ(full, (SemanticVersion{10, 20, 30, {"rc", "1", "x-y"}, {"build", "007", "Z"}}));
    EXPECT_EQ(full.to_string(), "10.20.30-rc.1.x-y+build.007.Z");

    EXPECT_EQ(parsed("0.0.0-0+0").to_string(), "0.0.0-0+0");
    // The first hyphen starts the pre-release, and the next three belong to the first identifier,
    // since a hyphen is an identifier character.
    EXPECT_EQ(parsed("1.2.3----RC-SNAPSHOT.12.9.1--.12+788").pre_release.front(), "---RC-SNAPSHOT");
    // 18446744073709551615 is the largest unsigned 64-bit value; the invalid list shows that one
    // more is refused.
    EXPECT_EQ(parsed("18446744073709551615.0.0").major, 18446744073709551615U);
}

class InvalidVersion : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidVersion, IsRefused) {
    const auto version = parse_semantic_version(GetParam());
    // ASSERT_FALSE stops before error() is read when a version wrongly parses, and prints what it
    // parsed as.
    ASSERT_FALSE(version.has_value()) << version->to_string();
    EXPECT_NE(version.error().message.find("invalid semantic version"), std::string::npos);
}

// Leading zeros are refused in numeric parts and in numeric pre-release identifiers, though build
// metadata keeps them, as "007" does above.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidVersion,
                         ::testing::Values("", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03",
                                           "1.2.3-01", "1.2.3-", "1.2.3+", "1.2.3-a..b",
                                           "1.2.3+a..b", "1.2.3-a_b", "1.2.3+a b", " 1.2.3",
                                           "1.2.3 ", "v1.2.3", "1.2.-3", "+1.2.3", "1.2.3++a",
                                           "18446744073709551616.0.0", "a.b.c", "1..3"));

TEST(SemanticVersion, ManifestVersionIgnoresLeadingV) {
    EXPECT_EQ(parse_manifest_version("v1.2.3").value(), parsed("1.2.3"));
    EXPECT_EQ(parse_manifest_version("vv2.0.0-rc.1").value(), parsed("2.0.0-rc.1"));
    EXPECT_EQ(parse_manifest_version("1.2.3").value(), parsed("1.2.3"));
    EXPECT_FALSE(parse_manifest_version("v").has_value());
    // Only lower-case v is dropped, so a capital V or a leading space still refuses the text.
    EXPECT_FALSE(parse_manifest_version("V1.2.3").has_value());
    EXPECT_FALSE(parse_manifest_version(" v1.2.3").has_value());
}

TEST(SemanticVersion, PrecedenceFollowsTheChainOfSemverOrg) {
    const std::vector<std::string> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                                "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                                "1.0.0-rc.1",  "1.0.0",         "1.0.9",
                                                "1.0.10",      "1.1.0",         "2.0.0",
                                                "2.1.0",       "2.1.1",         "10.0.0"};
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            // i <=> j is the expected ordering for every pair, so each version is checked in both
            // directions against the others and as equal to itself.
            EXPECT_EQ(compare_precedence(parsed(ascending[i]), parsed(ascending[j])), i <=> j)
                << ascending[i] << " vs " << ascending[j];
        }
    }
}

// The two long numeric identifiers are past the 64-bit range, yet the shorter still orders below
// the longer by value.
TEST(SemanticVersion, PrecedenceDetails) {
    // Build metadata does not count for precedence, but it does for equality.
    EXPECT_EQ(compare_precedence(parsed("1.0.0+a"), parsed("1.0.0+b")),
              std::strong_ordering::equal);
    // Equality compares the build identifiers as well, so these differ while having equal
    // precedence.
    EXPECT_NE(parsed("1.0.0+a"), parsed("1.0.0+b"));
    // Numbers of any length compare as numbers, below alphanumerics.
    EXPECT_EQ(compare_precedence(parsed("1.0.0-99999999999999999999"),
                                 parsed("1.0.0-100000000000000000000")),
              std::strong_ordering::less);
    EXPECT_EQ(compare_precedence(parsed("1.0.0-999"), parsed("1.0.0-a")),
              std::strong_ordering::less);
    // Alphanumerics compare as ASCII: capitals first, "-" below digits.
    EXPECT_EQ(compare_precedence(parsed("1.0.0-Z"), parsed("1.0.0-a")), std::strong_ordering::less);
    // "-" is 0x2D and "0" is 0x30 in ASCII, so "a-" and "a0" differ at their last byte and "a-"
    // comes first.
    EXPECT_EQ(compare_precedence(parsed("1.0.0-a-"), parsed("1.0.0-a0")),
              std::strong_ordering::less);
}

}  // namespace
}  // namespace corvella_shell
