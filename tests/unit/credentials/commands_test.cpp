// The saved login's commands on the twin's secret store: which page may use
// them, what each answers, what the store holds afterwards, and every
// failure of the store.
#include "credentials/commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/build_settings.hpp"
#include "credentials/login_entry.hpp"
#include "credentials/login_page.hpp"
#include "framework/testing/test_platform.hpp"

namespace corvella_shell::credentials {
namespace {

using framework::CommandRequest;
using framework::Responder;
using framework::SecretAddress;
using framework::SecretStoreError;
using framework::SecretStoreFailure;
using framework::twin::SecretOperation;

const std::string LOGIN_PAGE = "https://corvella.example.com/login";
const SecretAddress ITEM{std::string(LOGIN_SERVICE), std::string(LOGIN_ACCOUNT)};
const std::string SAVED = R"({"phone":"13800138000","password":"pa ss"})";

struct Answer {
    bool answered = false;
    bool resolved = false;
    std::string text;  // the JSON text the page receives

    static Answer resolved_with(std::string json) { return {true, true, std::move(json)}; }
    static Answer rejected_with(const std::string& message) {
        return {true, false, nlohmann::json(message).dump()};
    }
    friend bool operator==(const Answer&, const Answer&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Answer& answer) {
        return out << (answer.answered ? (answer.resolved ? "resolved " : "rejected ")
                                       : "unanswered ")
                   << answer.text;
    }
};

const Answer NULL_ANSWER = Answer::resolved_with("null");

struct AnswerSink final : framework::ResponseSink {
    explicit AnswerSink(std::shared_ptr<Answer> into) : answer(std::move(into)) {}
    void deliver(bool resolved, std::string json_text) override {
        *answer = {true, resolved, std::move(json_text)};
    }
    std::shared_ptr<Answer> answer;
};

// The answer to `command` run by the handler for a call from `page` (left
// unanswered when the handler does not take it); `handled` tells whether it
// did.
Answer call(const std::string& command, nlohmann::json args = nlohmann::json::object(),
            const std::string& page = LOGIN_PAGE, bool* handled = nullptr) {
    CommandRequest request;
    request.command = command;
    request.window_label = request.webview_label = "main";
    request.page_address = page;
    request.args = std::move(args);
    auto recorded = std::make_shared<Answer>();
    Responder responder(command, std::make_shared<AnswerSink>(recorded));
    const bool taken = command_handler(request, responder);
    if (handled != nullptr) {
        *handled = taken;
    }
    // Read before the responder goes: dropped unanswered, it rejects.
    Answer answer = *recorded;
    return answer;
}

Answer save(const std::string& phone, const std::string& password,
            const std::string& page = LOGIN_PAGE) {
    return call("credentials_save", {{"phone", phone}, {"password", password}}, page);
}

class CredentialCommands : public ::testing::Test {
  protected:
    framework::twin::TestSecretStore& store() { return twin.secrets(); }

    framework::twin::TestPlatform twin;
};

TEST_F(CredentialCommands, OnlyTheThreeNamesExactlyAreHandled) {
    bool handled = false;
    for (const char* name : {"credentials_load", "credentials_save", "credentials_clear"}) {
        EXPECT_TRUE(call(name, {}, LOGIN_PAGE, &handled).answered) << name;
        EXPECT_TRUE(handled) << name;
    }
    for (const char* name : {"Credentials_load", "CREDENTIALS_SAVE", "credentials_clear ",
                             "credentials_loadx", "credentials", ""}) {
        EXPECT_FALSE(call(name, {}, LOGIN_PAGE, &handled).answered) << name;
        EXPECT_FALSE(handled) << name;
    }
}

TEST(LoginPage, OnlyTheConsolesLoginPathPasses) {
    const url::Url console = *url::parse("https://corvella.example.com/");
    const std::vector<std::string> login_pages = {
        "https://corvella.example.com/login",
        "https://corvella.example.com/login/",
        "https://corvella.example.com/login//",
        "https://corvella.example.com:443/login",
        "https://CORVELLA.example.com/login?next=%2F#top",
        "https://user:secret@corvella.example.com/login",
    };
    for (const std::string& page : login_pages) {
        EXPECT_TRUE(is_console_login_page(*url::parse(page), console)) << page;
    }
    const std::vector<std::string> other_pages = {
        "http://corvella.example.com/login",
        "https://corvella.example.com:8443/login",
        "https://sub.corvella.example.com/login",
        "https://corvella.example.com/Login",
        "https://corvella.example.com/login/x",
        "https://corvella.example.com/login.html",
        "https://corvella.example.com/%6Cogin",
        "https://corvella.example.com/",
        "https://corvella.example.com//login",
        "corvella://localhost/index.html",
        "about:blank",
    };
    for (const std::string& page : other_pages) {
        EXPECT_FALSE(is_console_login_page(*url::parse(page), console)) << page;
    }
}

TEST_F(CredentialCommands, EveryCommandRefusesAnyOtherPageAndTouchesNothing) {
    store().put(ITEM, SAVED);
    for (const std::string page :
         {"http://corvella.example.com/login", "https://corvella.example.com/Login",
          "https://corvella.example.com/", "corvella://localhost/index.html"}) {
        for (const char* command : {"credentials_load", "credentials_clear"}) {
            EXPECT_EQ(call(command, {}, page),
                      Answer::rejected_with("only available on the login page"))
                << command << " " << page;
        }
        // The page is judged before the record: a bad phone says the same.
        for (const char* phone : {"13900139000", "123"}) {
            EXPECT_EQ(save(phone, "x", page),
                      Answer::rejected_with("only available on the login page"))
                << page;
        }
    }
    EXPECT_TRUE(store().calls().empty());
    EXPECT_EQ(store().item(ITEM), SAVED);
}

TEST_F(CredentialCommands, AnAddressThatIsNotAUrlRejectsWithTheFrameworksText) {
    EXPECT_EQ(call("credentials_load", {}, "no address"),
              Answer::rejected_with("the calling page's address is not a URL: no address"));
    EXPECT_TRUE(store().calls().empty());
}

TEST_F(CredentialCommands, SaveLoadAndClearRoundTrip) {
    EXPECT_EQ(save("13800138000", "pa ss"), NULL_ANSWER);
    EXPECT_EQ(store().item(ITEM), SAVED);
    // The page gets the written text, members in their order.
    EXPECT_EQ(call("credentials_load"), Answer::resolved_with(SAVED));
    EXPECT_EQ(save("13900139000", ""), NULL_ANSWER);
    EXPECT_EQ(store().item_count(), 1u);
    EXPECT_EQ(call("credentials_load"),
              Answer::resolved_with(R"({"phone":"13900139000","password":""})"));
    EXPECT_EQ(call("credentials_clear"), NULL_ANSWER);
    EXPECT_EQ(store().item_count(), 0u);
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(call("credentials_load"), NULL_ANSWER);
        EXPECT_EQ(call("credentials_clear"), NULL_ANSWER);
    }
}

TEST_F(CredentialCommands, EachCommandMakesOneStoreCall) {
    save("13800138000", "x");
    call("credentials_load");
    call("credentials_clear");
    EXPECT_EQ(store().calls(),
              (std::vector<SecretOperation>{SecretOperation::Set, SecretOperation::Get,
                                            SecretOperation::Delete}));
}

TEST_F(CredentialCommands, AnInvalidSaveIsRefusedAndKeepsTheEarlierItem) {
    store().put(ITEM, SAVED);
    struct Case {
        nlohmann::json args;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{{"phone", "1380013800"}, {"password", "x"}}, "invalid phone"},
        {{{"phone", "138001380001"}, {"password", "x"}}, "invalid phone"},
        {{{"phone", "13800138000"}, {"password", std::string(73, 'p')}}, "invalid password"},
        {{{"phone", "13800138000"}, {"password", "a\nb"}}, "invalid password"},
        {{{"phone", "13800138000"}},
         "invalid args `password` for command `credentials_save`: command credentials_save "
         "missing required key password"},
        {{{"phone", 13800138000LL}, {"password", "x"}},
         "invalid args `phone` for command `credentials_save`: invalid type: integer "
         "`13800138000`, expected a string"},
        {{{"password", "x"}},
         "invalid args `phone` for command `credentials_save`: command credentials_save "
         "missing required key phone"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("credentials_save", c.args), Answer::rejected_with(c.text)) << c.args.dump();
    }
    EXPECT_TRUE(store().calls().empty());
    EXPECT_EQ(store().item(ITEM), SAVED);
}

TEST_F(CredentialCommands, AStoredTextThatIsNotASavedLoginLoadsAsNullAndStays) {
    for (const std::string stored :
         {"not json", R"({"user":"13800138000"})", R"(["13800138000","a","b"])",
          R"({"phone":"1380013800a","password":"x"})",
          R"({"phone":"13800138000","password":"a\nb"})"}) {
        store().put(ITEM, stored);
        EXPECT_EQ(call("credentials_load"), NULL_ANSWER) << stored;
        EXPECT_EQ(store().item(ITEM), stored);
    }
}

TEST_F(CredentialCommands, StoredBytesThatAreNotUtf8Reject) {
    store().put(ITEM, "{\"phone\":\"13800138000\",\"password\":\"\xFF\"}");
    EXPECT_EQ(call("credentials_load"), Answer::rejected_with("Data is not UTF-8 encoded"));
}

struct FailureCase {
    SecretOperation operation;
    SecretStoreFailure kind;
    std::string command;
    Answer answer;
};

TEST(CredentialStoreFailures, ReachThePageAsTheirTexts) {
    const std::vector<FailureCase> cases = {
        {SecretOperation::Get, SecretStoreFailure::NoAccess, "credentials_load",
         Answer::rejected_with("Couldn't access platform secure storage: the keyring is locked")},
        {SecretOperation::Get, SecretStoreFailure::Other, "credentials_load",
         Answer::rejected_with("Platform secure storage failure: the keyring is locked")},
        {SecretOperation::Get, SecretStoreFailure::NoEntry, "credentials_load", NULL_ANSWER},
        {SecretOperation::Set, SecretStoreFailure::NoEntry, "credentials_save",
         Answer::rejected_with("No matching entry found in secure storage")},
        {SecretOperation::Set, SecretStoreFailure::NoAccess, "credentials_save",
         Answer::rejected_with("Couldn't access platform secure storage: the keyring is locked")},
        {SecretOperation::Set, SecretStoreFailure::Other, "credentials_save",
         Answer::rejected_with("Platform secure storage failure: the keyring is locked")},
        {SecretOperation::Delete, SecretStoreFailure::NoEntry, "credentials_clear", NULL_ANSWER},
        {SecretOperation::Delete, SecretStoreFailure::NoAccess, "credentials_clear",
         Answer::rejected_with("Couldn't access platform secure storage: the keyring is locked")},
        {SecretOperation::Delete, SecretStoreFailure::Other, "credentials_clear",
         Answer::rejected_with("Platform secure storage failure: the keyring is locked")},
    };
    for (const FailureCase& c : cases) {
        framework::twin::TestPlatform fresh;  // a store that fails only this way
        fresh.secrets().put(ITEM, SAVED);
        fresh.secrets().fail(c.operation, SecretStoreError{c.kind, "the keyring is locked"});
        const nlohmann::json args = {{"phone", "13900139000"}, {"password", "x"}};
        EXPECT_EQ(
            call(c.command, c.command == "credentials_save" ? args : nlohmann::json::object()),
            c.answer)
            << c.command << " " << static_cast<int>(c.kind);
        EXPECT_EQ(fresh.secrets().item(ITEM), SAVED) << "a failed call changes nothing";
    }
}

TEST(LoginEntry, IsTheApplicationsOwnItem) {
    EXPECT_EQ(LOGIN_SERVICE, config::make_build_settings().identifier);
    EXPECT_EQ(LOGIN_ACCOUNT, "corvella-login");
    Result<framework::SecretEntry> entry = login_entry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->address().service, "org.example.corvella-shell");
    EXPECT_EQ(entry->address().account, "corvella-login");
}

}  // namespace
}  // namespace corvella_shell::credentials
