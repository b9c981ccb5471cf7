/*
 * Tests read_updater_settings on plugin JSON. The accepted form, built by plugins_with from a
 * fixture key and one https endpoint, must yield that endpoint and the key's id. Each CASES row is
 * that form with one setting removed, emptied or changed, or with the whole updater entry missing,
 * and must be refused. A refusal is matched by a fragment of the error's display text, so each row
 * names only the setting at fault. The parameterized suite runs once per row and is named after
 * it.
 */
#include "framework/self_update/updater_settings.hpp"

#include <gtest/gtest.h>

#include "framework/facilities/file_io.hpp"

namespace corvella_shell::framework::self_update {
namespace {

using nlohmann::json;

// Reads the fixture public key from the source tree and keeps its first 152 characters; if the
// file cannot be read, value_or gives an empty string and the key text is empty.
std::string test_public_key() {
    const std::filesystem::path key = std::filesystem::path(CORVELLA_SOURCE_DIR) /
                                      "tests/fixtures/update-test-key/update-public-key.txt";
    return facilities::read_file(key).value_or("").substr(0, 152);
}

// Builds a plugins object whose "updater" entry is the accepted form with `changes` applied as a
// JSON merge patch: a null value removes that key, and any other value replaces or adds it, arrays
// included.
json plugins_with(const json& changes) {
    json updater = {{"endpoints", {"https://corvella.test/api/public/desktop/latest.json"}},
                    {"pubkey", test_public_key()},
                    {"windows", {{"installMode", "passive"}}}};
    updater.merge_patch(changes);
    return {{"updater", updater}};
}

TEST(UpdaterSettingsTest, ReadsTheBuiltInForm) {
    // An empty patch leaves the accepted form unchanged.
    const Result<UpdaterSettings> settings = read_updater_settings(plugins_with(json::object()));
    ASSERT_TRUE(settings.has_value()) << settings.error().display();
    EXPECT_EQ(settings->endpoints,
              std::vector<std::string>{"https://corvella.test/api/public/desktop/latest.json"});
    EXPECT_EQ(key_id_text(settings->public_key.key_id), "9A88BE9376232371");
}

struct SettingsCase {
    std::string name;
    json plugins;
    std::string error;
};

class UpdaterSettingsRefusalTest : public ::testing::TestWithParam<SettingsCase> {};

// Each row must fail, and its expected text only has to appear somewhere in the error's display
// text.
TEST_P(UpdaterSettingsRefusalTest, RefusesWithTheSettingAtFault) {
    const Result<UpdaterSettings> settings = read_updater_settings(GetParam().plugins);
    ASSERT_FALSE(settings.has_value());
    EXPECT_NE(settings.error().display().find(GetParam().error), std::string::npos)
        << settings.error().display();
}

// Each row changes one setting of the accepted form or drops the updater entry; the three
// dangerous flags are added keys set to true, and each is refused as not supported.
const SettingsCase CASES[] = {
    {"NoUpdaterEntry", json::object(), "\"updater\" plugin entry is missing"},
    {"NoEndpoints", plugins_with({{"endpoints", nullptr}}), "\"endpoints\""},
    {"EmptyEndpoints", plugins_with({{"endpoints", json::array()}}), "\"endpoints\""},
    {"PlainHttpEndpoint", plugins_with({{"endpoints", {"http://corvella.test/latest.json"}}}),
     "not an https address"},
    {"NoPublicKey", plugins_with({{"pubkey", nullptr}}), "\"pubkey\" is missing"},
    {"BrokenPublicKey", plugins_with({{"pubkey", "bm90IGEga2V5"}}), "\"pubkey\": "},
    {"InsecureTransport", plugins_with({{"dangerousInsecureTransportProtocol", true}}),
     "not supported"},
    {"InvalidCertificates", plugins_with({{"dangerousAcceptInvalidCerts", true}}), "not supported"},
    {"Downgrades", plugins_with({{"allowDowngrades", true}}), "not supported"},
};

// The row's name becomes the test name, so each name must be unique and made only of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Settings, UpdaterSettingsRefusalTest, ::testing::ValuesIn(CASES),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace corvella_shell::framework::self_update
