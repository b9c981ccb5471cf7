// The check both platforms' bridges run on every page call before
// admission: a call counts only while its document is the one the webview
// shows, and then it is judged as that document's.
#include "framework/protocol/page_call_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvella_shell::framework {
namespace {

BridgeCall call_from(std::string document) {
    return BridgeCall{.address = std::move(document),
                      .command = "credentials_load",
                      .args = {{"phone", "13800138000"}}};
}

TEST(PageCallRequestTest, ACallFromTheShownDocumentIsJudgedAsThatDocument) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"https://corvella.test/login?a#b", false},
        {"corvella://localhost/index.html", true},
    };
    for (const auto& c : cases) {
        Result<CommandRequest> request =
            page_call_request(call_from(c.address), c.address, "main", std::nullopt);
        ASSERT_TRUE(request.has_value()) << c.address;
        EXPECT_EQ(request->command, "credentials_load");
        EXPECT_EQ(request->window_label, "main");
        EXPECT_EQ(request->webview_label, "main");
        EXPECT_EQ(request->page_address, c.address);
        EXPECT_EQ(request->origin.local, c.local) << c.address;
        EXPECT_EQ(request->origin.url, c.local ? "" : c.address) << c.address;
        EXPECT_EQ(request->args, (nlohmann::json{{"phone", "13800138000"}}));
    }
}

TEST(PageCallRequestTest, ACallFromADocumentTheWebviewNoLongerShowsIsRefused) {
    // {calling document, webview's address}: the console page while the
    // webview already heads for /login, the login page it is leaving, the boot
    // page once the console loads, and addresses that differ in any way.
    const std::pair<const char*, const char*> cases[] = {
        {"https://corvella.test/", "https://corvella.test/login"},
        {"https://corvella.test/login", "https://corvella.test/"},
        {"corvella://localhost/index.html", "https://corvella.test/"},
        {"https://corvella.test/login", "corvella://localhost/index.html"},
        {"https://corvella.test/login", "https://corvella.test/login#top"},
        {"https://corvella.test/login", "https://corvella.test/login/"},
        {"https://corvella.test/login/", "https://corvella.test/login"},
        {"https://corvella.test/login", "https://CORVELLA.test/login"},
        {"https://corvella.test/login", "https://corvella.test/login?"},
        {"https://corvella.test/login", ""},
        {"", ""},
    };
    for (const auto& [document, webview] : cases) {
        BridgeCall call = call_from(document);
        call.command = "credentials_save";
        Result<CommandRequest> request =
            page_call_request(std::move(call), webview, "main", std::nullopt);
        ASSERT_FALSE(request.has_value()) << document << " in " << webview;
        EXPECT_EQ(request.error().display(), stale_page_refusal_text("credentials_save"))
            << document << " in " << webview;
    }
}

}  // namespace
}  // namespace corvella_shell::framework
