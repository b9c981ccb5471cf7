/*
 * Tests the CSP handling of served pages: parse_csp splits a policy into directives, serialize_csp
 * writes them back, and apply_csp replaces nonce placeholders in the HTML and adds matching nonce
 * and hash sources to the policy. Nonces come from a callable. CountingNonces makes them
 * predictable, and it is passed through std::ref so the test can afterwards read how many were
 * drawn.
 */
#include "framework/protocol/csp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/api/protocol.hpp"

namespace corvella_shell::framework {
namespace {

const std::string BUILD_POLICY =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "connect-src https: http://localhost:* http://127.0.0.1:*";

// Hands out 11, 12, 13... so tests can name the nonces.
struct CountingNonces {
    std::uint64_t next = 11;
    std::uint64_t operator()() { return next++; }
};

// Serializes one directive on its own, or returns <missing>, so assertions look at a single
// directive without depending on directive order.
std::string directive_text(const std::string& policy, const std::string& name) {
    for (const CspDirective& directive : parse_csp(policy)) {
        if (directive.name == name) {
            return serialize_csp({directive});
        }
    }
    return "<missing>";
}

TEST(CspTest, ParseSplitsDirectivesAndSourcesDroppingEmptyOnes) {
    // Extra spaces, tabs and empty directives between semicolons are all dropped.
    std::vector<CspDirective> parsed = parse_csp("  default-src  'self' ;;img-src\t'self' data: ;");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].name, "default-src");
    EXPECT_EQ(parsed[0].sources, std::vector<std::string>{"'self'"});
    EXPECT_EQ(parsed[1].sources, (std::vector<std::string>{"'self'", "data:"}));
    EXPECT_EQ(serialize_csp(parsed), "default-src 'self'; img-src 'self' data:");
}

TEST(CspTest, BootPageGetsStyleNonceAndScriptHash) {
    const std::string html = std::string("<style nonce=\"") + std::string(STYLE_NONCE_PLACEHOLDER) +
                             "\">p{}</style><script src=boot.js defer></script>";
    const std::vector<CspHash> hashes{{CspHashKind::Script, "'sha256-abc='"}};
    CountingNonces nonces;
    // The script hash creates a script-src that starts from 'self', while the style nonce is
    // appended after the existing style-src sources; directives that are not touched keep their
    // text.
    ServedPage page = apply_csp(BUILD_POLICY, html, hashes, std::ref(nonces));

    EXPECT_EQ(page.html, "<style nonce=\"11\">p{}</style><script src=boot.js defer></script>");
    EXPECT_EQ(directive_text(page.policy, "style-src"),
              "style-src 'self' 'unsafe-inline' 'nonce-11'");
    EXPECT_EQ(directive_text(page.policy, "script-src"), "script-src 'self' 'sha256-abc='");
    EXPECT_EQ(directive_text(page.policy, "default-src"), "default-src 'self'");
    EXPECT_EQ(directive_text(page.policy, "connect-src"),
              "connect-src https: http://localhost:* http://127.0.0.1:*");
}

TEST(CspTest, EachPlaceholderOccurrenceGetsItsOwnNonceScriptsFirst) {
    const std::string script(SCRIPT_NONCE_PLACEHOLDER);
    const std::string style(STYLE_NONCE_PLACEHOLDER);
    const std::string html = style + "|" + script + "|" + script;
    CountingNonces nonces;
    // Script placeholders are filled before style ones: the two script slots get 11 and 12, and
    // the earlier style slot gets 13. The existing script-src keeps 'none' and has 'self' and both
    // nonces appended.
    ServedPage page = apply_csp("script-src 'none'", html, {}, std::ref(nonces));

    EXPECT_EQ(page.html, "13|11|12");
    EXPECT_EQ(directive_text(page.policy, "script-src"),
              "script-src 'none' 'self' 'nonce-11' 'nonce-12'");
    EXPECT_EQ(directive_text(page.policy, "style-src"), "style-src 'self' 'nonce-13'");
}

TEST(CspTest, PageWithoutPlaceholdersOrHashesKeepsThePolicy) {
    CountingNonces nonces;
    ServedPage page = apply_csp(BUILD_POLICY, "<p>plain</p>", {}, std::ref(nonces));
    EXPECT_EQ(page.html, "<p>plain</p>");
    EXPECT_EQ(page.policy, serialize_csp(parse_csp(BUILD_POLICY)));
    EXPECT_EQ(nonces.next, 11u) << "no nonce is drawn for a page without placeholders";
}

TEST(CspTest, StyleHashAloneAddsSelfAndHashToStyleSrcOnly) {
    const std::vector<CspHash> hashes{{CspHashKind::Style, "'sha256-style='"}};
    CountingNonces nonces;
    // Only style-src is created: with no script hash and no placeholder, no script-src appears.
    ServedPage page = apply_csp("default-src 'self'", "x", hashes, std::ref(nonces));
    EXPECT_EQ(page.policy, "default-src 'self'; style-src 'self' 'sha256-style='");
}

TEST(CspTest, RandomNoncesDiffer) {
    EXPECT_NE(random_nonce(), random_nonce());
}

}  // namespace
}  // namespace corvella_shell::framework
