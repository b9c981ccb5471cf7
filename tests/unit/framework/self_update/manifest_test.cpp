/*
 * Tests parse_update_manifest, which reads update manifest JSON for one build target into an
 * UpdateManifest holding a version, url and signature, or fails with an error whose display text
 * says why. One parameterised test runs every ManifestCase. A successful parse is flattened into a
 * single space-separated line and compared exactly. A failure is searched for a fragment, so each
 * case names only the part of the message it cares about.
 */
#include "framework/self_update/manifest.hpp"

#include <gtest/gtest.h>

namespace corvella_shell::framework::self_update {
namespace {

// Passed as the target. Cases put this key under "platforms" to select an entry, and
// build_target() must return the same text.
constexpr std::string_view TARGET = "linux-x86_64";

struct ManifestCase {
    std::string name;
    std::string json;
    // "version url signature" when read, else a fragment of the error.
    std::string expected;
};

class ManifestTest : public ::testing::TestWithParam<ManifestCase> {};

// An unexpected success also fails a refusal case, because the joined line can't equal an error
// fragment.
TEST_P(ManifestTest, ReadsOrSaysWhy) {
    const Result<UpdateManifest> manifest = parse_update_manifest(GetParam().json, TARGET);
    if (manifest) {
        EXPECT_EQ(manifest->version.to_string() + " " + manifest->url + " " + manifest->signature,
                  GetParam().expected);
    } else {
        EXPECT_NE(manifest.error().display().find(GetParam().expected), std::string::npos)
            << manifest.error().display();
    }
}

// A platform entry for TARGET wins over the top-level url and signature, and the top-level pair is
// used when no entry names TARGET. Leading "v"s are stripped from the version while pre-release
// and build parts stay. Empty input, text after the object and invalid UTF-8 are all refused as
// "not JSON".
const ManifestCase CASES[] = {
    {"PlatformEntry",
     R"({"version":"1.2.0","notes":"n","pub_date":"d",
         "platforms":{"linux-x86_64":{"url":"https://h/p","signature":"c2ln"}}})",
     "1.2.0 https://h/p c2ln"},
    {"TopLevel", R"({"version":"1.2.0","url":"https://h/top","signature":"dG9w"})",
     "1.2.0 https://h/top dG9w"},
    {"PlatformEntryBeforeTopLevel",
     R"({"version":"1.2.0","url":"https://h/top","signature":"dG9w",
         "platforms":{"linux-x86_64":{"url":"https://h/p","signature":"c2ln"}}})",
     "1.2.0 https://h/p c2ln"},
    {"TopLevelWhenThePlatformIsMissing",
     R"({"version":"1.2.0","url":"https://h/top","signature":"dG9w",
         "platforms":{"darwin-x86_64":{"url":"https://h/mac","signature":"bWFj"}}})",
     "1.2.0 https://h/top dG9w"},
    {"LeadingVs", R"({"version":"vv1.2.0-rc.1+b7","url":"u","signature":"s"})",
     "1.2.0-rc.1+b7 u s"},
    {"NotJson", "version: 1.2.0", "not JSON"},
    {"Empty", "", "not JSON"},
    {"TrailingGarbage", R"({"version":"1.2.0"} x)", "not JSON"},
    {"NotAnObject", R"(["1.2.0"])", "not a JSON object"},
    {"NoVersion", R"({"url":"u","signature":"s"})", "no \"version\""},
    {"VersionNotText", R"({"version":1.2,"url":"u","signature":"s"})", "\"version\" is not text"},
    {"VersionNotSemantic", R"({"version":"1.2","url":"u","signature":"s"})",
     "\"1.2\" is not a semantic version"},
    {"NoPackageForThisPlatform",
     R"({"version":"1.2.0","platforms":{"darwin-x86_64":{"url":"u","signature":"s"}}})",
     "no package for linux-x86_64"},
    {"PlatformsNotAnObject", R"({"version":"1.2.0","platforms":[]})", "not an object"},
    {"PlatformEntryNotAnObject", R"({"version":"1.2.0","platforms":{"linux-x86_64":"u"}})",
     "entry for linux-x86_64 is not an object"},
    {"PlatformEntryWithoutSignature",
     R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"u"}}})",
     "no \"signature\" for linux-x86_64"},
    {"UrlNotText", R"({"version":"1.2.0","url":7,"signature":"s"})", "\"url\" is not text"},
    {"InvalidUtf8", "{\"version\":\"1.2.0\xff\",\"url\":\"u\",\"signature\":\"s\"}", "not JSON"},
};

// The lambda turns each case's name into the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Manifests, ManifestTest, ::testing::ValuesIn(CASES),
                         [](const auto& case_info) { return case_info.param.name; });

// Ties TARGET to build_target(), so this suite passes only where that returns linux-x86_64.
TEST(ManifestTargetTest, IsThisBuildsPlatform) {
    EXPECT_EQ(build_target(), "linux-x86_64");
}

}  // namespace
}  // namespace corvella_shell::framework::self_update
