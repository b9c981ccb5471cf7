/*
 * Tests the command layer. This covers typed reads of a CommandRequest's JSON arguments and their
 * error texts, the fixed refusal texts, and Responder delivering exactly one answer to a
 * ResponseSink. It also covers parsing the calling page's address and AppBuilder refusing to
 * manage one type twice. RecordingSink keeps each answer both parsed and as raw text, so tests can
 * compare values or exact bytes. UnreachablePlatform lets build be called without a real platform
 * and fails the test if building ever reaches it.
 */
#include "framework/api/command.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/api/platform.hpp"
#include "framework/testing/test_secret_store.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework {
namespace {

// Every request here claims to be credentials_save from the main window, so each error text names
// that command.
CommandRequest save_request(nlohmann::json args) {
    CommandRequest request;
    request.command = "credentials_save";
    request.window_label = "main";
    request.webview_label = "main";
    request.args = std::move(args);
    return request;
}

TEST(CommandArgsTest, MissingKeyText) {
    Result<std::string> password = save_request({{"phone", "13800000000"}}).string_arg("password");
    ASSERT_FALSE(password);
    // The text has two layers: the outer one names the key and the command, the inner one says
    // what went wrong.
    EXPECT_EQ(password.error().display(),
              "invalid args `password` for command `credentials_save`: command credentials_save "
              "missing required key password");
}

TEST(CommandArgsTest, ArgumentsThatAreNotAnObjectMissEveryKey) {
    // null, an array and a string all report the key as missing, not as a wrong type, since none
    // of them is an object.
    for (const nlohmann::json& args :
         {nlohmann::json(nullptr), nlohmann::json::array({"phone"}), nlohmann::json("phone")}) {
        Result<std::string> phone = save_request(args).string_arg("phone");
        ASSERT_FALSE(phone) << args.dump();
        EXPECT_NE(phone.error().display().find("missing required key phone"), std::string::npos);
    }
}

TEST(CommandArgsTest, WrongTypeTextNamesWhatWasFound) {
    struct Case {
        nlohmann::json value;
        const char* found;
    };
    // Each found value is named by kind, with numbers and booleans quoted; a value too large for
    // 32 bits is still an integer printed in full.
    const std::vector<Case> cases{
        {nlohmann::json(13800000000LL), "integer `13800000000`"},
        {nlohmann::json(-1), "integer `-1`"},
        {nlohmann::json(1.5), "floating point `1.5`"},
        {nlohmann::json(true), "boolean `true`"},
        {nlohmann::json(nullptr), "null"},
        {nlohmann::json::array(), "sequence"},
        {nlohmann::json::object(), "map"},
    };
    for (const Case& c : cases) {
        Result<std::string> phone = save_request({{"phone", c.value}}).string_arg("phone");
        ASSERT_FALSE(phone) << c.value.dump();
        EXPECT_EQ(
            phone.error().display(),
            std::string("invalid args `phone` for command `credentials_save`: invalid type: ") +
                c.found + ", expected a string");
    }
    // bool_arg uses the same wording and quotes the string it found.
    Result<bool> flag = save_request({{"flag", "yes"}}).bool_arg("flag");
    ASSERT_FALSE(flag);
    EXPECT_EQ(flag.error().display(),
              "invalid args `flag` for command `credentials_save`: invalid type: string \"yes\", "
              "expected a boolean");
}

TEST(CommandArgsTest, PresentValuesOfTheRightType) {
    CommandRequest request =
        save_request({{"phone", "13800000000"}, {"count", 3}, {"flag", false}, {"any", {1, 2}}});
    EXPECT_EQ(request.string_arg("phone").value(), "13800000000");
    EXPECT_EQ(request.integer_arg("count").value(), 3);
    EXPECT_FALSE(request.bool_arg("flag").value());
    EXPECT_EQ(request.json_arg("any").value(), nlohmann::json({1, 2}));
    // integer_arg refuses a string even when it holds only digits.
    EXPECT_FALSE(request.integer_arg("phone"));
}

TEST(CommandTextsTest, RefusalsAndUnhandled) {
    // The command name is quoted exactly as given, case included.
    EXPECT_EQ(acl_refusal_text("credentials_Load"), "Command credentials_Load not allowed by ACL");
    EXPECT_EQ(unhandled_command_text("nope"), "command nope not found");
    EXPECT_EQ(stale_page_refusal_text("credentials_load"),
              "Command credentials_load refused: the calling page is no longer the window's "
              "current page");
}

struct RecordingSink final : ResponseSink {
    std::vector<std::pair<bool, nlohmann::json>> answers;
    std::vector<std::string> texts;
    // Parsing each delivered text also checks that it is valid JSON, since parse throws and fails
    // the test otherwise.
    void deliver(bool resolved, std::string json_text) override {
        answers.emplace_back(resolved, nlohmann::json::parse(json_text));
        texts.push_back(std::move(json_text));
    }
};

TEST(ResponderTest, AnswersExactlyOnce) {
    auto sink = std::make_shared<RecordingSink>();
    {
        Responder responder("credentials_load", sink);
        responder.resolve(nullptr);
        // reject after resolve is ignored; only the first answer reaches the sink.
        responder.reject("late");
        EXPECT_TRUE(responder.answered());
    }
    // Leaving the scope adds no second answer, because the responder was already answered.
    ASSERT_EQ(sink->answers.size(), 1u);
    EXPECT_TRUE(sink->answers[0].first);
    EXPECT_TRUE(sink->answers[0].second.is_null());
}

TEST(ResponderTest, AWrittenJsonTextPassesByteForByte) {
    auto sink = std::make_shared<RecordingSink>();
    Responder written("credentials_load", sink);
    // resolve_json_text passes the text on unparsed, so its member order is kept.
    written.resolve_json_text(R"({"phone":"13800138000","password":"x"})");
    // A JSON tree would sort the members: "password" before "phone".
    Responder tree("credentials_load", sink);
    tree.resolve({{"phone", "13800138000"}, {"password", "x"}});
    ASSERT_EQ(sink->texts.size(), 2u);
    EXPECT_EQ(sink->texts[0], R"({"phone":"13800138000","password":"x"})");
    EXPECT_EQ(sink->texts[1], R"({"password":"x","phone":"13800138000"})");
}

TEST(ResponderTest, TextsThatAreNotUtf8StillMakeJson) {
    auto sink = std::make_shared<RecordingSink>();
    // A temporary is rejected and dropped in one statement; the stray byte is replaced so the
    // delivered text still parses as JSON.
    Responder("credentials_save", sink).reject("bad \xFF byte");
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->answers[0].second, "bad \xEF\xBF\xBD byte");
}

TEST(CommandRequestTest, PageUrlParsesTheCheckedAddress) {
    CommandRequest request = save_request({});
    request.page_address = "https://corvella.test:443/login/?a#b";
    Result<url::Url> page = request.page_url();
    ASSERT_TRUE(page);
    // The default port 443 is left out when the href is written back.
    EXPECT_EQ(page->href(), "https://corvella.test/login/?a#b");
    request.page_address = "not a url";
    ASSERT_FALSE(request.page_url());
    EXPECT_EQ(request.page_url().error().display(),
              "the calling page's address is not a URL: not a url");
}

TEST(ResponderTest, DroppedOrOverwrittenUnansweredRejectsWithTheUnhandledText) {
    auto sink = std::make_shared<RecordingSink>();
    { Responder dropped("first", sink); }
    Responder target("second", sink);
    Responder moved_in("third", sink);
    target = std::move(moved_in);  // "second" was never answered
    target.resolve(1);
    // Three answers in order: the dropped responder's rejection on destruction, "second" rejected
    // when the move assignment replaced it, then "third" resolved through target.
    ASSERT_EQ(sink->answers.size(), 3u);
    EXPECT_EQ(sink->answers[0], std::make_pair(false, nlohmann::json("command first not found")));
    EXPECT_EQ(sink->answers[1], std::make_pair(false, nlohmann::json("command second not found")));
    EXPECT_EQ(sink->answers[2], std::make_pair(true, nlohmann::json(1)));
}

// Only its type matters: it is registered twice to trigger the refusal.
struct Downloads {
    int count = 0;
};

// A platform that must never be reached: the builder refuses before.
struct UnreachablePlatform final : Platform {
    // Reaching here would mean the builder missed the duplicate.
    Result<std::shared_ptr<AppCore>> build_app(AppSpec, Context) override {
        ADD_FAILURE() << "the platform was asked to build";
        return fail("unreachable");
    }
    bool is_main_thread() const override { return true; }
    bool is_loop_running() const override { return false; }
    void post_to_main(std::function<void()>) override {}
    bool run_on_main_and_wait(const std::function<void()>&) override { return false; }
    DialogOutcome show_message_dialog_sync(const MessageDialog&) override {
        return DialogOutcome::cancel();
    }
    void show_message_dialog(MessageDialog, std::optional<WebviewWindow>,
                             std::function<void(DialogOutcome)>) override {}
    ModalAlertResult run_modal_alert(const ModalAlert&, const WebviewWindow*) override {
        return {};
    }
    PrintSettings shared_print_settings() const override { return {}; }
    SecretStore& secret_store() override { return secrets; }

    // secret_store returns a reference, so the platform owns a test store to hand out.
    twin::TestSecretStore secrets;
};

TEST(AppBuilderTest, ManagingATypeTwiceIsABuildError) {
    UnreachablePlatform platform;
    // An int between the two Downloads shows that another type in between does not hide the
    // duplicate.
    Result<App> app =
        AppBuilder().manage(Downloads{}).manage(1).manage(Downloads{}).build(Context{}, platform);
    ASSERT_FALSE(app);
    EXPECT_NE(app.error().display().find("already being managed"), std::string::npos);
}

}  // namespace
}  // namespace corvella_shell::framework
