/*
 * Checks that a new bridge secret is 32 characters long and differs on each call. It also checks
 * that only the relay script embeds the secret, quoted, next to the IPC address and with its
 * placeholder replaced, while the page script names the IPC global without the word secret.
 */
#include "framework/gtk/bridge_script.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvella_shell::framework::gtk {
namespace {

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

}  // namespace
}  // namespace corvella_shell::framework::gtk
