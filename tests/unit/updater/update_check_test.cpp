// One update check at a time and several at once, on the twin: what is asked
// of the update endpoint, what is shown, and what reaches standard error.
#include "updater/update_check.hpp"

#include <algorithm>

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

// A dialog as the user sees it.
struct Shown {
    std::string title;
    std::string message;
    std::vector<std::string> labels;
    bool operator==(const Shown&) const = default;
};

// Every dialog of the update checks in one UI language, worded as the
// product's texts say, with the version or error each case fills in.
struct UpdateTexts {
    const char* language;  // the first preferred language (LANGUAGE)
    std::string title;
    std::string latest;  // running version 1.0.9
    std::string failed;  // error "offline"
    std::string downloading;
    std::string readonly;  // version 1.2.0
    std::vector<std::string> readonly_labels;
    std::string restart;  // version 1.1.0
    std::vector<std::string> restart_labels;
    std::string ok;
};

const UpdateTexts UPDATE_TEXTS[] = {
    {"zh_CN",
     "软件更新",
     "已经是最新版本（1.0.9）。",
     "检查更新失败，请稍后再试。\n\noffline",
     "正在下载新版本，下载好后会提示你重启。",
     "新版本 1.2.0 已经发布，但这个程序所在的文件夹不能写入，没法自动更新。\n\n请把「Corvella」"
     "放到桌面、「下载」等自己的文件夹里，或者到下载页下载新版本。",
     {"打开下载页", "关闭"},
     "新版本 1.1.0 已经下载好，重启后生效。\n\n重启前请先保存正在填写的内容。选「稍后」的话，"
     "下次打开就是新版本。",
     {"立即重启", "稍后"},
     "好"},
    {"zh_TW",
     "軟件更新",
     "已經是最新版本（1.0.9）。",
     "檢查更新失敗，請稍後再試。\n\noffline",
     "正在下載新版本，下載好後會提示你重新啟動。",
     "新版本 1.2.0 已經發佈，但這個程式所在的資料夾無法寫入，未能自動更新。\n\n請把「Corvella」"
     "放到桌面、「下載」等自己的資料夾，或到下載頁下載新版本。",
     {"開啟下載頁", "關閉"},
     "新版本 1.1.0 已經下載好，重新啟動後生效。\n\n重新啟動前請先儲存正在填寫的內容。選「稍後」"
     "的話，下次開啟就是新版本。",
     {"立即重新啟動", "稍後"},
     "好"},
    {"en_US",
     "Software Update",
     "You are on the latest version (1.0.9).",
     "Could not check for updates. Please try again later.\n\noffline",
     "A new version is downloading. You will be asked to restart when it is ready.",
     readonly_notice("1.2.0"),
     {"Open Download Page", "Close"},
     restart_prompt("1.1.0"),
     {"Restart Now", "Later"},
     "OK"},
};

class UpdateTextsTest : public UpdateCheckTest, public ::testing::WithParamInterface<UpdateTexts> {
  protected:
    // A manual check, answered with `label` on its dialog.
    void check_and_press(const std::string& label) {
        activate();
        press(label);
    }
};

// Each dialog of a manual check, through the real notices, in the language
// of the check: its title, text and buttons; its buttons also answer by
// their own words (Later does not restart, Close opens nothing).
TEST_P(UpdateTextsTest, EveryDialogSpeaksTheUiLanguage) {
    const UpdateTexts& texts = GetParam();
    ASSERT_EQ(setenv("LANGUAGE", texts.language, 1), 0);
    check_and_press(texts.ok);
    endpoint().fail_checks("offline");
    check_and_press(texts.ok);
    endpoint().fail_checks(std::nullopt);
    state().busy = true;
    check_and_press(texts.ok);
    state().busy = false;
    endpoint().offer("1.2.0");
    endpoint().fail_installs("portable-readonly:1.2.0");
    check_and_press(texts.readonly_labels[1]);
    endpoint().offer("1.1.0");
    endpoint().fail_installs(std::nullopt);
    check_and_press(texts.restart_labels[1]);

    std::vector<Shown> shown;
    for (const framework::twin::DialogRequest& request : dialogs()) {
        shown.push_back({request.dialog.title, request.dialog.message, request.dialog.labels});
    }
    const std::vector<std::string> ok{texts.ok};
    EXPECT_EQ(shown, (std::vector<Shown>{{texts.title, texts.latest, ok},
                                         {texts.title, texts.failed, ok},
                                         {texts.title, texts.downloading, ok},
                                         {texts.title, texts.readonly, texts.readonly_labels},
                                         {texts.title, texts.restart, texts.restart_labels}}));
    EXPECT_EQ(twin.app()->restarts(), 0);
    EXPECT_TRUE(twin.app()->opener_calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdateTextsTest, ::testing::ValuesIn(UPDATE_TEXTS),
                         [](const auto& case_info) { return case_info.param.language; });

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

// The checks of a run that meet a read-only folder, and one that fails for
// another reason on the way.
enum class Check { Manual, Automatic, AutomaticOffline };

struct CheckSequence {
    std::vector<Check> checks;
    std::vector<bool> shown;  // for each check, whether it shows the notice
};

class ReadOnlyOncePerRunTest : public ReadOnlyFolderTest,
                               public ::testing::WithParamInterface<CheckSequence> {};

// Automatic checks show the notice once per run; manual ones every time, and
// they neither use up nor look at the automatic checks' one showing; nor
// does an automatic check that fails otherwise.
TEST_P(ReadOnlyOncePerRunTest, AutomaticChecksShowItOnceManualOnesEveryTime) {
    const std::string readonly_line =
        "[updater] portable-readonly:1.2.0\r\nthe folder is read-only\n";
    std::vector<bool> shown;
    std::string lines;
    for (const Check kind : GetParam().checks) {
        const std::size_t before = dialogs().size();
        if (kind == Check::Manual) {
            activate();
        } else if (kind == Check::Automatic) {
            check(false);
        } else {
            endpoint().fail_checks("offline");
            check(false);
            endpoint().fail_checks(std::nullopt);
        }
        // Every check still asks, and still logs its line.
        lines += kind == Check::AutomaticOffline ? "[updater] offline\n" : readonly_line;
        shown.push_back(dialogs().size() > before);
        if (shown.back()) {
            EXPECT_EQ(dialogs().back().dialog.message, readonly_notice("1.2.0"));
            press("Close");
        }
    }
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(endpoint().installs(),
              static_cast<std::size_t>(std::ranges::count_if(
                  GetParam().checks, [](Check kind) { return kind != Check::AutomaticOffline; })));
    EXPECT_EQ(standard_error(), lines);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ReadOnlyOncePerRunTest,
    ::testing::Values(
        CheckSequence{{Check::Automatic, Check::Automatic, Check::Manual}, {true, false, true}},
        CheckSequence{{Check::Manual, Check::Automatic, Check::Automatic}, {true, true, false}},
        CheckSequence{
            {Check::Manual, Check::Manual, Check::Automatic, Check::Manual, Check::Automatic},
            {true, true, true, true, false}},
        CheckSequence{{Check::AutomaticOffline, Check::Automatic, Check::Automatic},
                      {false, true, false}}));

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
