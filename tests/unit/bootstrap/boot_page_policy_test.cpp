// The boot page as the asset protocol serves it: the build's policy with the
// style nonce that replaced the page's marker in the same response, new for
// every response, and the boot script's hash.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "bootstrap/boot_assets.hpp"
#include "config/build_settings.hpp"
#include "framework/protocol/csp.hpp"

namespace corvella_shell::bootstrap {
namespace {

framework::ServedPage serve_boot_page() {
    const BootAssets assets = embedded_boot_assets();
    const auto page = assets.get("/index.html");
    EXPECT_TRUE(page.has_value());
    const std::string html(page->begin(), page->end());
    return framework::apply_csp(config::make_build_settings().content_security_policy, html,
                                assets.page_hashes("/index.html"), framework::random_nonce);
}

std::map<std::string, std::string> directives(const std::string& policy) {
    std::map<std::string, std::string> by_name;
    for (const auto& directive : framework::parse_csp(policy)) {
        std::string sources;
        for (const auto& source : directive.sources) {
            sources += (sources.empty() ? "" : " ") + source;
        }
        by_name.emplace(directive.name, sources);
    }
    return by_name;
}

std::string style_nonce(const std::string& html) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(html, match, std::regex("<style nonce=\"([0-9]+)\">")));
    return match.size() > 1 ? match[1].str() : "";
}

TEST(BootPagePolicy, CarriesTheStyleNonceOfTheSameResponseAndTheScriptHash) {
    const framework::ServedPage served = serve_boot_page();
    const std::string nonce = style_nonce(served.html);
    ASSERT_FALSE(nonce.empty());
    const std::string script_hash = embedded_boot_assets().page_hashes("/index.html").at(0).source;
    const std::map<std::string, std::string> expected = {
        {"default-src", "'self'"},
        {"img-src", "'self' data:"},
        {"style-src", "'self' 'unsafe-inline' 'nonce-" + nonce + "'"},
        {"script-src", "'self' " + script_hash},
        {"connect-src", "https: http://localhost:* http://127.0.0.1:*"},
    };
    EXPECT_EQ(directives(served.policy), expected);
    EXPECT_EQ(served.html.find("__CORVELLA_"), std::string::npos);
}

TEST(BootPagePolicy, EveryResponseGetsANewNonce) {
    const framework::ServedPage first = serve_boot_page();
    const framework::ServedPage second = serve_boot_page();
    EXPECT_NE(style_nonce(first.html), style_nonce(second.html));
    EXPECT_NE(first.policy, second.policy);
}

}  // namespace
}  // namespace corvella_shell::bootstrap
