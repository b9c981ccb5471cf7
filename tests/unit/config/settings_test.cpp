#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "config/service_settings.hpp"
#include "config/settings_checks.hpp"

namespace corvella_shell::settings_checks {
namespace {

std::string read_source_file(const std::string& relative_path) {
    std::ifstream file(std::string(CORVELLA_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct HostCase {
    std::string host;
    bool valid;

    friend void PrintTo(const HostCase& c, std::ostream* out) { *out << '"' << c.host << '"'; }
};

class ServiceHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(ServiceHost, MustBeALowerCaseDnsName) {
    EXPECT_EQ(is_lower_case_dns_name(GetParam().host), GetParam().valid) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceHost,
    ::testing::Values(HostCase{"corvella.example.com", true}, HostCase{"corvella.test", true},
                      HostCase{"localhost", true}, HostCase{"a-1.b2.c", true},
                      HostCase{std::string(63, 'a') + ".com", true},
                      HostCase{std::string(64, 'a') + ".com", false}, HostCase{"", false},
                      HostCase{"Corvella.example.com", false},
                      HostCase{"corvella.example.com.", false}, HostCase{".corvella.test", false},
                      HostCase{"a..b", false}, HostCase{"-a.test", false},
                      HostCase{"a-.test", false}, HostCase{"corvella_x.test", false},
                      HostCase{"corvella.test:443", false}, HostCase{"corvella.test/x", false},
                      HostCase{"127.0.0.1", false}, HostCase{"bücher.test", false},
                      HostCase{"a\".test", false}));

TEST(UpdatePublicKey, CommittedKeysHaveTheRequiredForm) {
    const std::string product = read_source_file("config/update-public-key.txt");
    const std::string test =
        read_source_file("tests/fixtures/update-test-key/update-public-key.txt");
    EXPECT_TRUE(is_update_public_key(product)) << product;
    EXPECT_TRUE(is_update_public_key(test)) << test;
    EXPECT_NE(product, test);
}

TEST(UpdatePublicKey, TestKeyMatchesItsMinisignFiles) {
    // The e2e harness signs with minisign.key and the e2e build verifies
    // against update-public-key.txt: both must hold the same key line.
    const std::string encoded =
        read_source_file("tests/fixtures/update-test-key/update-public-key.txt");
    std::array<char, public_key_file_length> file{};
    ASSERT_EQ(decode_base64(encoded, file), public_key_file_length);
    const std::string key_line(file.data() + public_key_line_length + 1, public_key_line_length);
    const std::string minisign_pub =
        read_source_file("tests/fixtures/update-test-key/minisign.pub");
    EXPECT_NE(minisign_pub.find("\n" + key_line + "\n"), std::string::npos);
    EXPECT_NE(
        read_source_file("tests/fixtures/update-test-key/minisign.key").find("untrusted comment"),
        std::string::npos);
}

TEST(UpdatePublicKey, MalformedKeysAreRefused) {
    const std::string good = read_source_file("config/update-public-key.txt");
    std::string bad_character = good;
    bad_character[10] = '-';
    std::string wrong_algorithm = good;
    // The key line starts right after the 57-byte comment line: its first
    // Base64 group ("RWR...", "Ed" plus a key-id byte) lies in characters 76-79.
    ASSERT_EQ(good.substr(76, 4), "UldS");
    wrong_algorithm.replace(76, 4, "UlhS");
    for (const std::string& key : {std::string(), good.substr(0, 148), good + "AAAA", bad_character,
                                   wrong_algorithm, std::string(152, 'A')}) {
        EXPECT_FALSE(is_update_public_key(key)) << key;
    }
}

TEST(ServiceSettings, AddressesAreMadeFromTheHost) {
    const std::string host(service_host);
    EXPECT_TRUE(is_lower_case_dns_name(host));
    EXPECT_EQ(console_url, "https://" + host + "/");
    EXPECT_EQ(DOWNLOAD_PAGE_URL, "https://" + host + "/api/public/desktop");
    EXPECT_EQ(updater_endpoint, "https://" + host + "/api/public/desktop/latest.json");
    EXPECT_TRUE(is_update_public_key(update_public_key));
}

}  // namespace
}  // namespace corvella_shell::settings_checks
