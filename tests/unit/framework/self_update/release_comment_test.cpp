/*
 * Tests check_release_comment, which accepts a signed trusted comment only if it is four words
 * joined by single spaces. The words are the product, a version equal to the offered one, the
 * given target and a package name. Each case passes the comment and the offered version and
 * expects either success or one exact error text, so every message's wording is pinned here. The
 * spacing check comes before the word count: a trailing space is reported as bad spacing even
 * though only three words remain. A tab does not break words, so it shows up in the count instead.
 */
#include "framework/self_update/release_comment.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvella_shell::framework::self_update {
namespace {

constexpr const char* TARGET = "linux-x86_64";
// Only AS_RELEASED uses this name. Other cases use "p.tar.gz" and are still accepted, so these
// cases place no rule on the package word.
constexpr const char* PACKAGE = "corvella-1.1.0-linux-x86_64.tar.gz";

struct CommentCase {
    std::string name;
    std::string comment;
    std::string offered;
    // Empty when the comment is taken; otherwise the whole error.
    std::string error;
};

class ReleaseCommentTest : public ::testing::TestWithParam<CommentCase> {};

TEST_P(ReleaseCommentTest, TakesOnlyACommentThatNamesTheOfferAndThisTarget) {
    const Status checked = check_release_comment(GetParam().comment, GetParam().offered, TARGET);
    if (GetParam().error.empty()) {
        EXPECT_TRUE(checked.has_value()) << checked.error().display();
    } else {
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error().display(), GetParam().error);
    }
}

// The comment as the release step signs it: product, version, target and package, one space apart.
const std::string AS_RELEASED = std::string("corvella 1.1.0 linux-x86_64 ") + PACKAGE;

const CommentCase CASES[] = {
    {"AsTheReleaseScriptSignsIt", AS_RELEASED, "1.1.0", ""},
    {"LeadingVInTheComment", "corvella v1.1.0 linux-x86_64 p.tar.gz", "1.1.0", ""},
    {"LeadingVInTheOffer", AS_RELEASED, "v1.1.0", ""},
    {"PreReleaseAndBuild", "corvella 2.0.0-rc.1+b.5 linux-x86_64 p.tar.gz", "2.0.0-rc.1+b.5", ""},
    {"OlderVersion", AS_RELEASED, "99.0.0",
     "the signed comment names version 1.1.0, not the offered 99.0.0"},
    {"PreReleaseOfTheOffer", "corvella 1.1.0-rc.1 linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment names version 1.1.0-rc.1, not the offered 1.1.0"},
    // Build metadata does not order versions, but it is part of the text.
    {"OtherBuildMetadata", "corvella 1.1.0+b.1 linux-x86_64 p.tar.gz", "1.1.0+b.2",
     "the signed comment names version 1.1.0+b.1, not the offered 1.1.0+b.2"},
    {"VersionNotSemantic", "corvella 1.1 linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment's version \"1.1\" is not a semantic version"},
    {"OtherTarget", "corvella 1.1.0 linux-aarch64 p.tar.gz", "1.1.0",
     "the signed comment names target linux-aarch64, not linux-x86_64"},
    {"TargetInAnotherCase", "corvella 1.1.0 Linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment names target Linux-x86_64, not linux-x86_64"},
    {"OtherProduct", "CORVELLA 1.1.0 linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment names product \"CORVELLA\", not \"corvella\""},
    {"ExtraWord", AS_RELEASED + " signed", "1.1.0",
     "the signed comment \"" + AS_RELEASED +
         " signed\" has 5 words, not the 4 of \"corvella <version> <target> <package>\""},
    {"MissingPackageWord", "corvella 1.1.0 linux-x86_64", "1.1.0",
     "the signed comment \"corvella 1.1.0 linux-x86_64\" has 3 words, not the 4 of "
     "\"corvella <version> <target> <package>\""},
    {"AnOlderFreeComment", "corvella test release", "1.1.0",
     "the signed comment \"corvella test release\" has 3 words, not the 4 of "
     "\"corvella <version> <target> <package>\""},
    // A tab is not a word break: the first word is "corvella\t1.1.0".
    {"TabForASpace", "corvella\t1.1.0 linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment \"corvella\t1.1.0 linux-x86_64 p.tar.gz\" has 3 words, not the 4 of "
     "\"corvella <version> <target> <package>\""},
    {"TwoSpaces", "corvella  1.1.0 linux-x86_64 p.tar.gz", "1.1.0",
     "the signed comment \"corvella  1.1.0 linux-x86_64 p.tar.gz\" is not words separated by "
     "single spaces as in \"corvella <version> <target> <package>\""},
    {"TrailingSpace", "corvella 1.1.0 linux-x86_64 ", "1.1.0",
     "the signed comment \"corvella 1.1.0 linux-x86_64 \" is not words separated by single "
     "spaces as in \"corvella <version> <target> <package>\""},
    {"Empty", "", "1.1.0",
     "the signed comment \"\" is not words separated by single spaces as in "
     "\"corvella <version> <target> <package>\""},
};

// Case names become test names, so they must stay unique.
INSTANTIATE_TEST_SUITE_P(Comments, ReleaseCommentTest, ::testing::ValuesIn(CASES),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace corvella_shell::framework::self_update
