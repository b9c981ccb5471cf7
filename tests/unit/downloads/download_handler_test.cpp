// The download handler on the testing twin: where files go, what Pending
// holds, and the notices a finished download starts.
#include "downloads/download_handler.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "downloads/pending.hpp"
#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "scratch_folder.hpp"

namespace corvella_shell::downloads {
namespace {

using framework::DialogLevel;
using framework::DialogOutcome;
using framework::DownloadEvent;
using framework::DownloadFinished;
using framework::DownloadRequested;
using framework::twin::OpenerCall;

// One fixed address, used as the Pending key; request and finish must pass the same string for an
// entry to be found.
constexpr const char* REPORT_URL = "https://corvella.test/files/report";

class DownloadHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notice texts follow LANGUAGE, so each test starts from English and tests that switch
        // languages set it again.
        ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
        std::filesystem::create_directory(downloads());
        // opener() supplies the open and reveal actions the notice buttons call, and
        // manage(Pending{}) gives the handler a shared store where requested destinations wait for
        // their finish event.
        auto built = framework::AppBuilder().opener().manage(Pending{}).build(framework::Context{});
        ASSERT_TRUE(built.has_value());
        app = twin.app();
        app->set_user_folder(framework::UserFolder::Downloads, downloads());
        app->start([](framework::AppHandle, const framework::RunEvent&) {});
        // Both windows share the one handler, so tests can check that a notice is parented to the
        // window whose page downloaded.
        for (const char* label : {"main", "popup-1"}) {
            framework::WebviewWindowBuilder builder(
                app->handle(), label, framework::WindowContent::external("about:blank"));
            builder.on_download(handle_download);
            ASSERT_TRUE(builder.build().has_value());
        }
    }

    std::filesystem::path downloads() const { return home.path() / "Downloads"; }

    // The page of `label` starts a download; returns the destination the
    // handler chose and whether it held the name.
    DownloadRequested request(const std::string& url, const std::filesystem::path& proposed,
                              const std::string& label = "main") {
        // The handler writes its chosen destination and reserved flag back into the event, which
        // is why the altered DownloadRequested is read out of it afterwards.
        DownloadEvent event = DownloadRequested{url, proposed};
        EXPECT_TRUE(app->window(label)->download(event));
        return std::get<DownloadRequested>(event);
    }

    void finish(const std::string& url, bool success,
                std::optional<std::filesystem::path> path = std::nullopt,
                const std::string& label = "main") {
        DownloadEvent event = DownloadFinished{url, std::move(path), success};
        EXPECT_TRUE(app->window(label)->download(event));
    }

    std::vector<framework::twin::DialogRequest> shown_dialogs() {
        // settle lets queued work run first, so dialogs raised by finish events are in the list
        // when it is read.
        twin.settle();
        return twin.dialogs();
    }

    framework::twin::TestPlatform twin;
    std::shared_ptr<framework::twin::TestApp> app;
    ScratchFolder home;
};

TEST_F(DownloadHandlerTest, ATakenNameGetsACounterIsHeldAndIsNamedInTheNotice) {
    // report.pdf is already taken, so the handler must pick report (1).pdf and create that file to
    // hold the name.
    std::ofstream(downloads() / "report.pdf") << "earlier";
    const DownloadRequested chosen = request(REPORT_URL, downloads() / "report.pdf");
    EXPECT_EQ(chosen.destination, downloads() / "report (1).pdf");
    EXPECT_TRUE(chosen.reserved);
    EXPECT_TRUE(std::filesystem::exists(downloads() / "report (1).pdf"));

    // Finished without a path of its own: the recorded destination is named.
    finish(REPORT_URL, true);
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog.level, DialogLevel::Info);
    EXPECT_EQ(dialogs[0].dialog.title, "Download Complete");
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "report (1).pdf").string());
    EXPECT_EQ(dialogs[0].dialog.labels,
              (std::vector<std::string>{"OK", "Open File", "Show in Folder"}));
    EXPECT_EQ(dialogs[0].parent_label, "main");
    // Nothing comes back: the finish consumed the Pending entry.
    EXPECT_EQ(app->handle().state<Pending>().take(REPORT_URL), std::nullopt);
}

TEST_F(DownloadHandlerTest, ThePathTheFinishedEventCarriesWinsOverTheRecordedOne) {
    request(REPORT_URL, downloads() / "report.pdf");
    // The message names moved.pdf even though Pending holds report.pdf for this address.
    finish(REPORT_URL, true, downloads() / "moved.pdf");
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "moved.pdf").string());
}

TEST_F(DownloadHandlerTest, TheSameAddressTwiceKeepsOneEntryHoldingTheSecondDestination) {
    request(REPORT_URL, downloads() / "report.pdf");
    // The first request reserved report.pdf, so this one gets report (1).pdf and replaces the
    // entry under the same address.
    request(REPORT_URL, downloads() / "report.pdf");
    finish(REPORT_URL, true);
    // The second finish finds no entry: a success says nothing, a failure
    // still does.
    finish(REPORT_URL, true);
    finish(REPORT_URL, false);
    auto dialogs = shown_dialogs();
    // Only the first notice is shown until it is answered; the failure waits behind it.
    ASSERT_EQ(dialogs.size(), 1u) << "dialogs show one at a time";
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "report (1).pdf").string());
    // Answering with OK frees the queue, and the failure notice arrives as the second dialog.
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("OK")));
    dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].dialog.title, "Download Failed");
}

TEST_F(DownloadHandlerTest, AFailureWarnsInTheLanguageOfItsEndWithTheDownloadingWindowAsParent) {
    // zh_CN while the download ends, en_US by the time the dialog is shown.
    ASSERT_EQ(setenv("LANGUAGE", "zh_CN", 1), 0);
    request(REPORT_URL, downloads() / "report.pdf", "popup-1");
    finish(REPORT_URL, false, std::nullopt, "popup-1");
    // The language was fixed when the download ended.
    ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog.level, DialogLevel::Warning);
    EXPECT_EQ(dialogs[0].dialog.title, "下载失败");
    EXPECT_EQ(dialogs[0].dialog.message, "文件没有下载下来，请重试。");
    EXPECT_EQ(dialogs[0].dialog.labels, std::vector<std::string>{"好"});
    // The parent is the window that downloaded, not main.
    EXPECT_EQ(dialogs[0].parent_label, "popup-1");
    EXPECT_EQ(app->handle().state<Pending>().take(REPORT_URL), std::nullopt);
}

TEST_F(DownloadHandlerTest, ADownloadWhoseWindowClosedStillEndsInItsNoticeStandingFree) {
    constexpr const char* BROKEN_URL = "https://corvella.test/files/broken";
    // Kept as a shared_ptr so events can still be sent to the window after it closes.
    const std::shared_ptr<framework::twin::TestWindow> popup = app->window("popup-1");
    request(REPORT_URL, downloads() / "report.pdf", "popup-1");
    request(BROKEN_URL, downloads() / "broken.bin", "popup-1");
    // Both downloads are in Pending when the window closes.
    ASSERT_TRUE(popup->close());

    for (const auto& [url, success] : {std::pair{REPORT_URL, true}, std::pair{BROKEN_URL, false}}) {
        DownloadEvent event = DownloadFinished{url, std::nullopt, success};
        // Events still reach the closed window's handler, and each one consumes its entry.
        EXPECT_TRUE(popup->download(event));
        EXPECT_EQ(app->handle().state<Pending>().take(url), std::nullopt) << url;
    }
    ASSERT_EQ(shown_dialogs().size(), 1u) << "dialogs show one at a time";
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("OK")));
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "report.pdf").string());
    EXPECT_EQ(dialogs[1].dialog.title, "Download Failed");
    // With the window gone, both notices stand without a parent.
    EXPECT_EQ(dialogs[0].parent_label, std::nullopt);
    EXPECT_EQ(dialogs[1].parent_label, std::nullopt);
}

// Both notices in one UI language, worded as the product's texts say (the
// Chinese colon of "saved to" is the full-width one).
struct NoticeTexts {
    const char* language;  // the first preferred language (LANGUAGE)
    std::string complete_title;
    std::string saved_to;  // followed by a line break and the path
    std::vector<std::string> complete_labels;
    std::string failed_title;
    std::string failed_text;
    std::string ok;
};

// One row per language. The order also decides which language is set before each round's notices
// are shown, since the loop switches to the next row's language after finishing.
const NoticeTexts NOTICE_TEXTS[] = {
    {"zh_CN",
     "下载完成",
     "已保存到：",
     {"好", "打开文件", "在文件夹中显示"},
     "下载失败",
     "文件没有下载下来，请重试。",
     "好"},
    {"zh_TW",
     "下載完成",
     "已儲存到：",
     {"好", "開啟檔案", "在資料夾中顯示"},
     "下載失敗",
     "檔案未能下載，請重試。",
     "好"},
    {"en_US",
     "Download Complete",
     "Saved to:",
     {"OK", "Open File", "Show in Folder"},
     "Download Failed",
     "The file could not be downloaded. Please try again.",
     "OK"},
};

// Each notice speaks the language of the moment its download ended, even
// when the language changes before it is shown; its buttons answer by their
// own words.
TEST_F(DownloadHandlerTest, EachNoticeSpeaksTheLanguageOfItsDownloadsEnd) {
    // A non-ASCII file name checks that the path is passed through unchanged into every language's
    // message.
    const std::filesystem::path file = downloads() / "报告.pdf";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < std::size(NOTICE_TEXTS); ++i) {
        const NoticeTexts& texts = NOTICE_TEXTS[i];
        ASSERT_EQ(setenv("LANGUAGE", texts.language, 1), 0);
        // A success with an explicit path, then a failure. Nothing was requested, so both notices
        // come from the finish events alone.
        finish(REPORT_URL, true, file);
        finish(REPORT_URL, false);
        // Wraps round to the first row on the last pass; with three distinct rows the language at
        // display time always differs from the one at finish.
        const char* next = NOTICE_TEXTS[(i + 1) % std::size(NOTICE_TEXTS)].language;
        ASSERT_EQ(setenv("LANGUAGE", next, 1), 0);

        std::vector<framework::twin::DialogRequest> dialogs = shown_dialogs();
        // Dialogs accumulate over the whole test. shown counts those already answered, so the new
        // one is at index shown.
        ASSERT_EQ(dialogs.size(), shown + 1) << texts.language;
        const framework::MessageDialog complete = dialogs[shown].dialog;
        EXPECT_EQ(complete.level, DialogLevel::Info);
        EXPECT_EQ(complete.title, texts.complete_title);
        EXPECT_EQ(complete.message, texts.saved_to + "\n" + file.string());
        EXPECT_EQ(complete.labels, texts.complete_labels);
        // complete_labels[2] is the Show in Folder button in that language; answering with it must
        // call reveal on the file.
        ASSERT_TRUE(twin.answer_dialog(shown++, DialogOutcome::custom(texts.complete_labels[2])));

        dialogs = shown_dialogs();
        ASSERT_EQ(dialogs.size(), shown + 1) << texts.language;
        const framework::MessageDialog failed = dialogs[shown].dialog;
        EXPECT_EQ(failed.level, DialogLevel::Warning);
        EXPECT_EQ(failed.title, texts.failed_title);
        EXPECT_EQ(failed.message, texts.failed_text);
        EXPECT_EQ(failed.labels, std::vector<std::string>{texts.ok});
        ASSERT_TRUE(twin.answer_dialog(shown++, DialogOutcome::custom(texts.ok)));
        // Runs the queued reveal so its opener call is recorded before the next round changes the
        // language.
        twin.settle();
    }
    // "Show in Folder", in each language's words, showed the file each time.
    EXPECT_EQ(app->opener_calls(),
              std::vector<OpenerCall>(std::size(NOTICE_TEXTS), {"reveal", file.string()}));
}

TEST_F(DownloadHandlerTest, ASuccessWithoutAnyPathSaysNothing) {
    // No request and no path in the event: there is nothing to name, so no notice is shown.
    finish(REPORT_URL, true);
    EXPECT_TRUE(shown_dialogs().empty());
}

TEST_F(DownloadHandlerTest, TheNoticesButtonsOpenRevealOrDoNothing) {
    const std::filesystem::path file = downloads() / "report.pdf";
    // Each button label maps to its opener calls: Open File opens the path, Show in Folder reveals
    // it, OK makes none.
    const std::vector<std::pair<DialogOutcome, std::vector<OpenerCall>>> cases = {
        {DialogOutcome::custom("Open File"), {{"path", file.string()}}},
        {DialogOutcome::custom("Show in Folder"), {{"reveal", file.string()}}},
        {DialogOutcome::custom("OK"), {}},
    };
    std::size_t dialog = 0;
    std::size_t calls_before = 0;
    for (const auto& [outcome, calls] : cases) {
        finish(REPORT_URL, true, file);
        ASSERT_EQ(shown_dialogs().size(), dialog + 1);
        ASSERT_TRUE(twin.answer_dialog(dialog++, outcome));
        twin.settle();
        const std::vector<OpenerCall> all = app->opener_calls();
        // Only the calls added this round are compared, by skipping the first calls_before
        // entries.
        EXPECT_EQ(std::vector<OpenerCall>(all.begin() + static_cast<std::ptrdiff_t>(calls_before),
                                          all.end()),
                  calls)
            << outcome.label;
        calls_before = all.size();
    }
}

}  // namespace
}  // namespace corvella_shell::downloads
