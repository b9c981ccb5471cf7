/*
 * Drives answer_asset_request against an in-memory AssetProvider to check which corvella addresses
 * resolve to stored files and what each answer carries. StoredFiles maps keys to bytes and gives a
 * script hash and a preconnect address only to /index.html, so pages and plain files can be told
 * apart. A request goes through address parsing, key normalisation and lookup, and for HTML keys
 * through the nonce and hash step as well. nonce_7 fixes the nonce, so bodies and policies can be
 * compared as plain text.
 */
#include "framework/protocol/asset_request.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/api/protocol.hpp"

namespace corvella_shell::framework {
namespace {

// Three files, one of them a page with a style nonce placeholder and a hash
// source of its own.
class StoredFiles final : public AssetProvider {
  public:
    void setup() override {}
    // Copies the stored string's bytes out on each lookup; an unknown key yields nullopt, which
    // the cases below expect to surface as a 404.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        const auto found = files.find(std::string(key));
        if (found == files.end()) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }
    // Left empty because none of these tests enumerate the files.
    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    // Only the page key has a hash, so every other key must come back with no policy.
    std::vector<CspHash> page_hashes(std::string_view key) const override {
        if (key == "/index.html") {
            return {{CspHashKind::Script, "'sha256-boot='"}};
        }
        return {};
    }
    std::vector<std::string> preconnect_addresses(std::string_view key) const override {
        if (key == "/index.html") {
            return {"https://console.example/app/"};
        }
        return {};
    }

    // The page body holds the style placeholder so the nonce substitution shows in the answer
    // body; the PNG entry is built with an explicit length of 6 because it contains a zero byte
    // that would otherwise end the literal.
    std::map<std::string, std::string> files{
        {"/index.html", "<style nonce=\"" + std::string(STYLE_NONCE_PLACEHOLDER) + "\"></style>"},
        {"/boot.js", "run();"},
        {"/dir/logo.png", std::string("\x89PNG\0\x01", 6)},
    };
};

// A fixed nonce source, so the served page reads nonce="7" and the policy carries 'nonce-7'.
std::uint64_t nonce_7() {
    return 7;
}

TEST(AssetRequestTest, ServesStoredFilesOnTheAssetOriginOnly) {
    const StoredFiles assets;
    const std::string policy = "default-src 'self'";
    struct Case {
        const char* address;
        const char* key;  // null: 404
    };
    // Resolving addresses: an empty path or a root path maps to the index page, the host compares
    // case-insensitively, the query and fragment are dropped, percent-escapes (an encoded slash
    // included) decode, and dot segments collapse. Refused addresses: a path case mismatch, any
    // port, another host, no authority, an encoded NUL, a bad escape, and text that is no address.
    const Case cases[] = {
        {"corvella://localhost/index.html", "/index.html"},
        {"corvella://localhost/", "/index.html"},
        {"corvella://localhost", "/index.html"},
        {"corvella://LocalHost/boot.js", "/boot.js"},
        {"corvella://localhost/boot.js?v=2#top", "/boot.js"},
        {"corvella://localhost/%62oot.js", "/boot.js"},
        {"corvella://localhost/dir/logo.png", "/dir/logo.png"},
        {"corvella://localhost/dir%2Flogo.png", "/dir/logo.png"},
        {"corvella://localhost/./dir/../boot.js", "/boot.js"},
        {"corvella://localhost/logo.png", nullptr},
        {"corvella://localhost/BOOT.JS", nullptr},
        {"corvella://localhost:8080/boot.js", nullptr},
        {"corvella://localhost.example/boot.js", nullptr},
        {"corvella://other/boot.js", nullptr},
        {"corvella:///boot.js", nullptr},
        {"corvella:boot.js", nullptr},
        {"corvella://localhost/boot.js%00", nullptr},
        {"corvella://localhost/%zz", nullptr},
        {"", nullptr},
        {"not an address", nullptr},
    };
    for (const Case& c : cases) {
        const AssetResponse answer = answer_asset_request(c.address, assets, policy, nonce_7);
        if (c.key == nullptr) {
            // A refusal carries nothing: no body and no policy.
            EXPECT_EQ(answer.status, 404U) << c.address;
            EXPECT_EQ(answer.body, "") << c.address;
            EXPECT_EQ(answer.policy, "") << c.address;
            continue;
        }
        EXPECT_EQ(answer.status, 200U) << c.address;
        // The page's body and policy depend on the nonce, so they are checked in the next test.
        if (std::string_view(c.key) != "/index.html") {
            EXPECT_EQ(answer.body, assets.files.at(c.key)) << c.address;
            EXPECT_EQ(answer.policy, "") << "only pages carry a policy: " << c.address;
            EXPECT_EQ(answer.preconnect, "") << c.address;
        }
    }
    // A NUL in the address itself cannot reach GLib's reader intact.
    EXPECT_EQ(answer_asset_request(std::string_view("corvella://localhost/boot.js\0x", 30), assets,
                                   policy, nonce_7)
                  .status,
              404U);
}

TEST(AssetRequestTest, PagesGetTheirNoncesAndHashesFilesTheirContentType) {
    const StoredFiles assets;
    // The root serves /index.html, so the placeholder becomes 7 and the build policy gains a
    // script-src with the page's hash and a style-src with the nonce, each starting from 'self'.
    const AssetResponse page =
        answer_asset_request("corvella://localhost/", assets, "default-src 'self'", nonce_7);
    EXPECT_EQ(page.content_type, "text/html");
    EXPECT_EQ(page.body, "<style nonce=\"7\"></style>");
    EXPECT_EQ(page.policy,
              "default-src 'self'; script-src 'self' 'sha256-boot='; style-src 'self' 'nonce-7'");
    // The preconnect address is cut down to its scheme and host, so the /app/ path is dropped.
    EXPECT_EQ(page.preconnect, "<https://console.example>; rel=preconnect");

    EXPECT_EQ(
        answer_asset_request("corvella://localhost/boot.js", assets, "", nonce_7).content_type,
        "text/javascript");
    EXPECT_EQ(
        answer_asset_request("corvella://localhost/dir/logo.png", assets, "", nonce_7).content_type,
        "image/png");
    // A key that is not stored still gets text/plain alongside its 404.
    EXPECT_EQ(answer_asset_request("corvella://localhost/none", assets, "", nonce_7).content_type,
              "text/plain");
}

TEST(AssetRequestTest, KeysAlwaysStartWithASlash) {
    // Empty and root map to the index page and a slash is prepended otherwise; a leading double
    // slash is kept as it is.
    EXPECT_EQ(asset_key(""), "/index.html");
    EXPECT_EQ(asset_key("/"), "/index.html");
    EXPECT_EQ(asset_key("boot.js"), "/boot.js");
    EXPECT_EQ(asset_key("/a/b"), "/a/b");
    EXPECT_EQ(asset_key("//a"), "//a");
}

}  // namespace
}  // namespace corvella_shell::framework
