#include "framework/gtk/bridge_script.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvella_shell::framework::gtk {
namespace {

const std::string SECRET = "00112233445566778899aabbccddeeff";

TEST(BridgeScriptTest, AcceptsOnlyCallsCarryingTheSecret) {
    std::optional<BridgeCall> call = read_bridge_call(
        R"({"secret":"00112233445566778899aabbccddeeff","command":"credentials_save","args":{"phone":"1"}})",
        SECRET);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, "credentials_save");
    EXPECT_EQ(call->args, nlohmann::json({{"phone", "1"}}));

    const char* refused[] = {
        R"({"secret":"00112233445566778899aabbccddeefe","command":"credentials_load"})",
        R"({"secret":"00112233445566778899aabbccddeeff0","command":"credentials_load"})",
        R"({"command":"credentials_load"})",
        R"({"secret":12,"command":"credentials_load"})",
        R"({"secret":"00112233445566778899aabbccddeeff","command":7})",
        R"({"secret":"00112233445566778899aabbccddeeff"})",
        R"(["00112233445566778899aabbccddeeff","credentials_load"])",
        "not json",
    };
    for (const char* message : refused) {
        EXPECT_FALSE(read_bridge_call(message, SECRET)) << message;
    }
}

TEST(BridgeScriptTest, MissingArgsAreAnEmptyObject) {
    std::optional<BridgeCall> call = read_bridge_call(
        R"({"secret":"00112233445566778899aabbccddeeff","command":"credentials_load"})", SECRET);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args, nlohmann::json::object());
}

TEST(BridgeScriptTest, OnlyTheRelayCarriesTheSecret) {
    std::string secret = new_bridge_secret();
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_NE(secret, new_bridge_secret());
    std::string relay = relay_bridge_script(secret);
    EXPECT_NE(relay.find('"' + secret + '"'), std::string::npos);
    EXPECT_NE(relay.find("corvella-ipc://localhost/"), std::string::npos);
    EXPECT_EQ(relay.find("{secret}"), std::string::npos);
    std::string page = page_bridge_script();
    EXPECT_NE(page.find("__CORVELLA_IPC__"), std::string::npos);
    EXPECT_EQ(page.find("secret"), std::string::npos);
}

TEST(BridgeScriptTest, ReplyCarriesOutcomeAndValue) {
    EXPECT_EQ(nlohmann::json::parse(bridge_reply(false, "Command x not allowed by ACL")),
              nlohmann::json({{"ok", false}, {"value", "Command x not allowed by ACL"}}));
    EXPECT_EQ(nlohmann::json::parse(bridge_reply(true, nullptr)),
              nlohmann::json({{"ok", true}, {"value", nullptr}}));
}

}  // namespace
}  // namespace corvella_shell::framework::gtk
