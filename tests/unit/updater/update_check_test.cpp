// One update check at a time and several at once, on the twin: what is asked
// of the update endpoint, what is shown, and what reaches standard error.
#include "updater/update_check.hpp"

#include "config/service_settings.hpp"
#include "framework/api/window.hpp"
#include "updater/update_triggers.hpp"
#include "updater_fixture.hpp"

namespace corvella_shell::updater {
namespace {

using framework::DialogLevel;
using namespace std::string_literals;

const std::string LATEST = "You are on the latest version (1.0.9).";
const std::string DOWNLOADING =
    "A new version is downloading. You will be asked to restart when it is ready.";
const std::string FAILED_PREFIX = "Could not check for updates. Please try again later.\n\n";

std::string restart_prompt(const std::string& version) {
    return "Version " + version +
           " has been downloaded and will take effect after a restart.\n\nPlease save anything "
           "you are editing first. If you choose Later, the new version starts next time you "
           "open the app.";
}

std::string readonly_notice(const std::string& version) {
    return "Version " + version +
           " is available, but the folder this app is in can't be written to, so it can't update "
           "itself.\n\nMove the app to your Desktop or Downloads folder, or download the new "
           "version from the download page.";
}

class UpdateCheckTest : public UpdaterFixture {
  protected:
    void check(bool manual) {
        twin.runtime().spawn(check_for_updates(handle(), manual));
        twin.settle();
    }
    // The menu item's task.
    void activate() {
        twin.runtime().spawn(manual_update_task(handle()));
        twin.settle();
    }
};

TEST_F(UpdateCheckTest, ManualCheckWithoutUpdateSaysSoAndLogsNothing) {
    activate();
    ASSERT_EQ(dialogs().size(), 1u);
    const framework::MessageDialog dialog = dialogs()[0].dialog;
    EXPECT_EQ(dialog.level, DialogLevel::Info);
    EXPECT_EQ(dialog.title, "Software Update");
    EXPECT_EQ(dialog.message, LATEST);
    EXPECT_EQ(dialog.labels, std::vector<std::string>{"OK"});
    // Without a window labelled "main" the dialog stands on its own.
    EXPECT_FALSE(dialogs()[0].parent_label.has_value());
    press("OK");
    EXPECT_EQ(standard_error(), "");
    EXPECT_EQ(endpoint().checks(), 1u);
}

TEST_F(UpdateCheckTest, AutomaticCheckWithoutUpdateShowsAndLogsNothing) {
    check(false);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(standard_error(), "");
    EXPECT_EQ(endpoint().checks(), 1u);
    EXPECT_FALSE(state().busy);
}

TEST_F(UpdateCheckTest, DialogsHaveTheMainWindowAsParentWhenThereIsOne) {
    ASSERT_TRUE(framework::WebviewWindowBuilder(handle(), "main",
                                                framework::WindowContent::external("about:blank"))
                    .build()
                    .has_value());
    activate();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].parent_label, "main");
}

struct FailureCase {
    std::string name;
    void (*arrange)(framework::twin::TestUpdates&);
};

class UpdateFailureTest : public UpdateCheckTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// A server's text inside an error may hold anything, a NUL byte included.
const std::string ERROR_TEXT =
    "the update manifest's version \"1.\0x\" is not a semantic version:\nsecond line"s;

// Whatever part of the facility fails, the whole error text makes exactly
// one line ("[updater] " and the text, NUL bytes and line breaks kept),
// written before any dialog; only a manual check shows it.
TEST_P(UpdateFailureTest, LogsOneLineAndOnlyAManualCheckShowsIt) {
    GetParam().arrange(endpoint());
    check(false);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(standard_error(), "[updater] " + ERROR_TEXT + "\n");

    check(true);
    EXPECT_EQ(standard_error(), "[updater] " + ERROR_TEXT + "\n");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].dialog.message, FAILED_PREFIX + ERROR_TEXT);
    EXPECT_EQ(dialogs()[0].dialog.labels, std::vector<std::string>{"OK"});
    EXPECT_FALSE(state().busy);
    EXPECT_FALSE(state().pending_version().has_value());
}

const FailureCase FAILURES[] = {
    {"BuildingTheChecker", [](auto& e) { e.fail_checker(ERROR_TEXT); }},
    {"TheCheck", [](auto& e) { e.fail_checks(ERROR_TEXT); }},
    {"TheInstall",
     [](auto& e) {
         e.offer("1.1.0");
         e.fail_installs(ERROR_TEXT);
     }},
};

INSTANTIATE_TEST_SUITE_P(Failures, UpdateFailureTest, ::testing::ValuesIn(FAILURES),
                         [](const auto& case_info) { return case_info.param.name; });

class UpdateInstalledTest : public UpdateCheckTest, public ::testing::WithParamInterface<bool> {};

// Manual and automatic checks that install bring up the same prompt.
TEST_P(UpdateInstalledTest, PromptsForARestartAndRestartsOnRestartNow) {
    endpoint().offer("1.1.0");
    check(GetParam());
    EXPECT_EQ(endpoint().installed(), std::vector<std::string>{"1.1.0"});
    EXPECT_EQ(state().pending_version(), "1.1.0");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].dialog.level, DialogLevel::Info);
    EXPECT_EQ(dialogs()[0].dialog.message, restart_prompt("1.1.0"));
    EXPECT_EQ(dialogs()[0].dialog.labels, (std::vector<std::string>{"Restart Now", "Later"}));
    press("Restart Now");
    EXPECT_EQ(twin.app()->restarts(), 1);
    EXPECT_EQ(standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(ManualAndAutomatic, UpdateInstalledTest, ::testing::Bool(),
                         [](const auto& case_info) {
                             return case_info.param ? "Manual" : "Automatic";
                         });

TEST_F(UpdateCheckTest, AfterLaterManualChecksPromptAgainAndAutomaticOnesEndWithoutARequest) {
    endpoint().offer("1.1.0");
    activate();
    press("Later");
    EXPECT_EQ(twin.app()->restarts(), 0);

    activate();
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(dialogs()[1].dialog.message, restart_prompt("1.1.0"));
    press("Later");
    check(false);
    EXPECT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(endpoint().checks(), 1u);
    EXPECT_EQ(endpoint().installs(), 1u);
    EXPECT_EQ(twin.app()->restarts(), 0);
}

// While one check asks the endpoint, or downloads, a manual check says a
// version is downloading at once and asks nothing; an automatic one ends
// silently. The first check's own outcome follows, even when there turns
// out to be no update.
TEST_F(UpdateCheckTest, ChecksStartedWhileAnotherRunsAskNothing) {
    endpoint().hold();
    check(false);
    ASSERT_EQ(endpoint().waiting(), 1u);
    activate();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].dialog.message, DOWNLOADING);
    press("OK");
    EXPECT_TRUE(state().busy);
    EXPECT_EQ(endpoint().checks(), 1u);

    endpoint().release();
    twin.settle();
    EXPECT_FALSE(state().busy);
    EXPECT_EQ(dialogs().size(), 1u);

    endpoint().hold();
    activate();
    check(false);
    EXPECT_EQ(dialogs().size(), 1u);
    endpoint().release();
    twin.settle();
    EXPECT_EQ(messages().back(), LATEST);
    press("OK");
    EXPECT_EQ(endpoint().checks(), 2u);
    EXPECT_EQ(standard_error(), "");
}

TEST_F(UpdateCheckTest, ThreeQuickActivationsAskOnceAndTheOthersSayDownloading) {
    endpoint().hold();
    activate();
    activate();
    activate();
    EXPECT_EQ(endpoint().checks(), 1u);
    // One dialog at a time, in the order asked for.
    press("OK");
    press("OK");
    EXPECT_EQ(messages(), (std::vector<std::string>{DOWNLOADING, DOWNLOADING}));
    endpoint().release();
    twin.settle();
    EXPECT_EQ(messages().back(), LATEST);
    press("OK");

    endpoint().offer("1.1.0");
    activate();
    press("Later");
    activate();
    EXPECT_EQ(messages().back(), restart_prompt("1.1.0"));
    EXPECT_EQ(endpoint().checks(), 2u);
}

TEST_F(UpdateCheckTest, AManualCheckDuringADownloadSaysDownloadingAndTheDownloadGoesOn) {
    endpoint().offer("1.1.0");
    endpoint().hold();
    check(false);
    endpoint().release();
    endpoint().hold();  // the install waits now
    twin.settle();
    ASSERT_EQ(endpoint().installs(), 1u);
    activate();
    EXPECT_EQ(messages(), std::vector<std::string>{DOWNLOADING});
    press("OK");
    endpoint().release();
    twin.settle();
    EXPECT_EQ(messages().back(), restart_prompt("1.1.0"));
}

// `busy` is cleared before the outcome is handled: while a failure notice
// waits for its answer, the next check already asks the endpoint.
TEST_F(UpdateCheckTest, TheNextCheckRunsWhileAnOutcomeIsStillShown) {
    endpoint().fail_checks("offline");
    check(true);
    ASSERT_EQ(twin.open_dialogs().size(), 1u);
    check(false);
    EXPECT_EQ(endpoint().checks(), 2u);
    EXPECT_EQ(standard_error(), "[updater] offline\n[updater] offline\n");
}

TEST_F(UpdateCheckTest, TextsInTheLanguageOfTheCheckTitlesInThatOfTheDialog) {
    ASSERT_EQ(setenv("LANGUAGE", "zh_TW", 1), 0);
    endpoint().fail_checks("offline");
    endpoint().hold();
    activate();
    ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
    endpoint().release();
    twin.settle();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].dialog.message, "檢查更新失敗，請稍後再試。\n\noffline");
    EXPECT_EQ(dialogs()[0].dialog.title, "Software Update");
    EXPECT_EQ(dialogs()[0].dialog.labels, std::vector<std::string>{"OK"});
}

class ReadOnlyFolderTest : public UpdateCheckTest {
  protected:
    void SetUp() override {
        UpdateCheckTest::SetUp();
        endpoint().offer("1.2.0");
        endpoint().fail_installs("portable-readonly:1.2.0\r\nthe folder is read-only");
    }
};

TEST_F(ReadOnlyFolderTest, OffersTheDownloadPage) {
    activate();
    EXPECT_EQ(standard_error(), "[updater] portable-readonly:1.2.0\r\nthe folder is read-only\n");
    ASSERT_EQ(dialogs().size(), 1u);
    const framework::MessageDialog dialog = dialogs()[0].dialog;
    EXPECT_EQ(dialog.level, DialogLevel::Warning);
    EXPECT_EQ(dialog.title, "Software Update");
    EXPECT_EQ(dialog.message, readonly_notice("1.2.0"));
    EXPECT_EQ(dialog.labels, (std::vector<std::string>{"Open Download Page", "Close"}));
    press("Open Download Page");
    EXPECT_EQ(twin.app()->opener_calls(),
              (std::vector<framework::twin::OpenerCall>{{"url", std::string(DOWNLOAD_PAGE_URL)}}));

    activate();
    press("Close");
    EXPECT_EQ(twin.app()->opener_calls().size(), 1u);
    EXPECT_FALSE(state().pending_version().has_value());
}

TEST_F(ReadOnlyFolderTest, AutomaticChecksShowItOncePerRunManualOnesEveryTime) {
    check(false);
    press("Close");
    check(false);
    EXPECT_EQ(dialogs().size(), 1u);
    activate();
    press("Close");
    EXPECT_EQ(dialogs().size(), 2u);
    // Every check still asks, and still logs its line.
    EXPECT_EQ(endpoint().installs(), 3u);
    const std::string line = "[updater] portable-readonly:1.2.0\r\nthe folder is read-only\n";
    EXPECT_EQ(standard_error(), line + line + line);
}

struct VersionCase {
    std::string error;
    std::string version;
};

class ReadOnlyVersionTest : public UpdateCheckTest,
                            public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ReadOnlyVersionTest, TheVersionEndsAtTheFirstLineBreak) {
    endpoint().offer("1.2.0");
    endpoint().fail_installs(GetParam().error);
    activate();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].dialog.message, readonly_notice(GetParam().version));
}

INSTANTIATE_TEST_SUITE_P(Versions, ReadOnlyVersionTest,
                         ::testing::Values(VersionCase{"portable-readonly:2.0.0", "2.0.0"},
                                           VersionCase{"portable-readonly:2.0.0\nmore", "2.0.0"},
                                           VersionCase{"portable-readonly:2.0.0\r\nmore", "2.0.0"},
                                           // Without a line feed the "\r" is no line break.
                                           VersionCase{"portable-readonly:2.0.0\r", "2.0.0\r"},
                                           VersionCase{"portable-readonly:2.0.0\rx", "2.0.0\rx"},
                                           VersionCase{"portable-readonly:", ""}));

}  // namespace
}  // namespace corvella_shell::updater
