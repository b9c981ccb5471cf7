// Who may call the saved-login commands: the resolved table and the
// admission of calls from every kind of page and window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/permissions/manifest.hpp"

namespace corvella_shell::permissions {
namespace {

constexpr std::string_view kHost = "corvella.test";

const PermissionTable& table() {
    static const PermissionTable built = build_permission_table(kHost).value();
    return built;
}

framework::CallOrigin local_page() {
    return {true, "corvella://localhost/index.html"};
}
framework::CallOrigin remote_page(std::string url) {
    return {false, std::move(url)};
}

struct Call {
    std::string command;
    std::string window;
    framework::CallOrigin origin;
};

Result<std::vector<const CommandGrant*>> admit(const Call& call) {
    return admit_call(table(),
                      framework::CallSite{call.command, call.window, call.window, call.origin});
}

std::string describe(const Call& call) {
    return call.command + " from " + (call.origin.local ? "the boot page" : call.origin.url) +
           " in " + call.window;
}

TEST(PermissionTable, HoldsALocalThenARemoteGrantForEachCredentialCommand) {
    ASSERT_EQ(table().allowed.size(), 3u);
    EXPECT_TRUE(table().denied.empty());
    EXPECT_TRUE(table().scopes.empty());
    EXPECT_TRUE(table().facility_scopes.empty());
    const url::pattern::ConsolePattern* previous = nullptr;
    for (std::string_view command : PROGRAM_COMMANDS) {
        const auto grants = table().allowed.find(command);
        ASSERT_NE(grants, table().allowed.end()) << command;
        ASSERT_EQ(grants->second.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<LocalOrigin>(grants->second[0].origin));
        const auto& remote = std::get<RemoteOrigin>(grants->second[1].origin);
        EXPECT_EQ(remote.pattern->constructor_text, "https://corvella.test/*");
        EXPECT_NE(remote.pattern.get(), previous) << "each grant compiles its own pattern";
        previous = remote.pattern.get();
        for (const auto& grant : grants->second) {
            EXPECT_EQ(grant.window_globs.size(), 1u);
            EXPECT_TRUE(grant.webview_globs.empty());
            EXPECT_FALSE(grant.scope.has_value());
        }
    }
}

TEST(PermissionTable, ConsolePatternHasTheEightComponentsOfTheConsole) {
    const auto& pattern =
        std::get<RemoteOrigin>(table().allowed.begin()->second[1].origin).pattern->pattern;
    EXPECT_EQ(pattern.protocol(), "https");
    EXPECT_EQ(pattern.username(), "*");
    EXPECT_EQ(pattern.password(), "*");
    EXPECT_EQ(pattern.hostname(), "corvella.test");
    EXPECT_EQ(pattern.port(), "");
    EXPECT_EQ(pattern.pathname(), "/*");
    EXPECT_EQ(pattern.search(), "*");
    EXPECT_EQ(pattern.hash(), "*");
}

TEST(PermissionManifest, HasAnAllowAndADenyEntryPerCommand) {
    const PermissionManifest manifest = program_manifest();
    EXPECT_TRUE(manifest.default_set.empty());
    EXPECT_TRUE(manifest.named_sets.empty());
    ASSERT_EQ(manifest.entries.size(), 6u);
    for (std::string_view command : {"clear", "load", "save"}) {
        const std::string name = "credentials_" + std::string(command);
        const auto& allow = manifest.entries.at("allow-credentials-" + std::string(command));
        EXPECT_EQ(allow.allows, std::vector<std::string>{name});
        EXPECT_TRUE(allow.denies.empty());
        const auto& deny = manifest.entries.at("deny-credentials-" + std::string(command));
        EXPECT_TRUE(deny.allows.empty());
        EXPECT_EQ(deny.denies, std::vector<std::string>{name});
    }
}

TEST(AdmitCall, AdmitsTheBootPageAndConsolePagesInTheMainWindow) {
    const std::vector<Call> calls = {
        {"credentials_load", "main", local_page()},
        {"credentials_save", "main", local_page()},
        {"credentials_clear", "main", local_page()},
        {"credentials_load", "main", remote_page("https://corvella.test/")},
        {"credentials_load", "main", remote_page("https://corvella.test/login")},
        {"credentials_save", "main", remote_page("https://corvella.test/orders/17")},
        {"credentials_clear", "main", remote_page("https://corvella.test:443/login")},
        {"credentials_load", "main", remote_page("https://corvella.test/login?next=%2F")},
        {"credentials_load", "main", remote_page("https://corvella.test/login#top")},
        {"credentials_load", "main", remote_page("https://ops:secret@corvella.test/login")},
        {"credentials_load", "main", remote_page("https://CORVELLA.test/login")},
    };
    for (const auto& call : calls) {
        const auto admitted = admit(call);
        ASSERT_TRUE(admitted.has_value()) << describe(call);
        ASSERT_EQ(admitted->size(), 1u) << describe(call);
        const bool local_grant = std::holds_alternative<LocalOrigin>(admitted->front()->origin);
        EXPECT_EQ(local_grant, call.origin.local) << describe(call);
        EXPECT_EQ(admitted->front(),
                  &table().allowed.find(call.command)->second[call.origin.local ? 0 : 1]);
    }
}

TEST(AdmitCall, RefusesEveryOtherPageWindowAndCommandWithTheAclText) {
    const std::vector<Call> calls = {
        {"credentials_load", "popup-1", local_page()},
        {"credentials_save", "popup-12", remote_page("https://corvella.test/login")},
        {"credentials_load", "main2", remote_page("https://corvella.test/login")},
        {"credentials_load", "Main", local_page()},
        {"credentials_load", "", local_page()},
        {"credentials_load", "main", remote_page("http://corvella.test/login")},
        {"credentials_load", "main", remote_page("https://corvella.test:8443/login")},
        {"credentials_load", "main", remote_page("https://sub.corvella.test/login")},
        {"credentials_load", "main", remote_page("https://corvella.test.example/login")},
        {"credentials_load", "main", remote_page("https://xcorvella.test/login")},
        {"credentials_load", "main", remote_page("wss://corvella.test/")},
        {"credentials_load", "main", remote_page("corvella://localhost/index.html")},
        {"credentials_load", "main", remote_page("not an address")},
        {"credentials_load", "main", remote_page("")},
        {"Credentials_load", "main", local_page()},
        {"CREDENTIALS_SAVE", "main", remote_page("https://corvella.test/login")},
        {"credentials-clear", "main", local_page()},
        {"credentials_load ", "main", local_page()},
        {"window_close", "main", local_page()},
        {"window_set_position", "main", remote_page("https://corvella.test/")},
        {"allow-credentials-load", "main", local_page()},
        {"", "main", local_page()},
    };
    for (const auto& call : calls) {
        const auto admitted = admit(call);
        ASSERT_FALSE(admitted.has_value()) << describe(call);
        EXPECT_EQ(admitted.error().message, "Command " + call.command + " not allowed by ACL");
    }
}

TEST(AdmitCall, AWebviewGlobAloneIsEnoughAndADenyWins) {
    PermissionManifest manifest = program_manifest();
    Capability capability = corvella_web_capability(kHost);
    capability.windows.clear();
    capability.webviews = {"pane-?"};
    Capability deny{"deny-web", {"*"}, {}, true, {}, {"deny-credentials-save"}};
    const auto table = resolve_permission_table(manifest, {capability, deny});
    ASSERT_TRUE(table.has_value()) << table.error().message;
    const auto origin = local_page();
    EXPECT_TRUE(admit_call(*table, {"credentials_load", "main", "pane-1", origin}).has_value());
    EXPECT_FALSE(admit_call(*table, {"credentials_load", "pane-1", "main", origin}).has_value());
    EXPECT_FALSE(admit_call(*table, {"credentials_save", "main", "pane-1", origin}).has_value());
}

TEST(ResolvePermissionTable, FailsOnAnUnknownPermissionOrABadPattern) {
    Capability unknown = corvella_web_capability(kHost);
    unknown.permissions.push_back("allow-window-close");
    EXPECT_FALSE(resolve_permission_table(program_manifest(), {unknown}).has_value());

    Capability bad_pattern = corvella_web_capability(kHost);
    bad_pattern.remote_urls = {"https://corvella.test/(unclosed"};
    EXPECT_FALSE(resolve_permission_table(program_manifest(), {bad_pattern}).has_value());
}

TEST(AdmissionCheck, AnswersForTheBridge) {
    const auto check = admission_check(
        std::make_shared<const PermissionTable>(build_permission_table(kHost).value()));
    const auto boot_page = local_page();
    const auto console = remote_page("https://corvella.test/login");
    EXPECT_TRUE(check({"credentials_load", "main", "main", boot_page}));
    EXPECT_TRUE(check({"credentials_clear", "main", "main", console}));
    EXPECT_FALSE(check({"credentials_load", "popup-1", "popup-1", console}));
    EXPECT_FALSE(check({"app_exit", "main", "main", boot_page}));
}

}  // namespace
}  // namespace corvella_shell::permissions
