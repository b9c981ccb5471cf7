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

constexpr const char* REPORT_URL = "https://corvella.test/files/report";

class DownloadHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
        std::filesystem::create_directory(downloads());
        auto built = framework::AppBuilder().opener().manage(Pending{}).build(framework::Context{});
        ASSERT_TRUE(built.has_value());
        app = twin.app();
        app->set_user_folder(framework::UserFolder::Downloads, downloads());
        app->start([](framework::AppHandle, const framework::RunEvent&) {});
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
        twin.settle();
        return twin.dialogs();
    }

    framework::twin::TestPlatform twin;
    std::shared_ptr<framework::twin::TestApp> app;
    ScratchFolder home;
};

TEST_F(DownloadHandlerTest, ATakenNameGetsACounterIsHeldAndIsNamedInTheNotice) {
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
    EXPECT_EQ(app->handle().state<Pending>().take(REPORT_URL), std::nullopt);
}

TEST_F(DownloadHandlerTest, ThePathTheFinishedEventCarriesWinsOverTheRecordedOne) {
    request(REPORT_URL, downloads() / "report.pdf");
    finish(REPORT_URL, true, downloads() / "moved.pdf");
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "moved.pdf").string());
}

TEST_F(DownloadHandlerTest, TheSameAddressTwiceKeepsOneEntryHoldingTheSecondDestination) {
    request(REPORT_URL, downloads() / "report.pdf");
    request(REPORT_URL, downloads() / "report.pdf");
    finish(REPORT_URL, true);
    // The second finish finds no entry: a success says nothing, a failure
    // still does.
    finish(REPORT_URL, true);
    finish(REPORT_URL, false);
    auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 1u) << "dialogs show one at a time";
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "report (1).pdf").string());
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("OK")));
    dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].dialog.title, "Download Failed");
}

TEST_F(DownloadHandlerTest, AFailureWarnsInTheLanguageOfItsEndWithTheDownloadingWindowAsParent) {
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
    EXPECT_EQ(dialogs[0].parent_label, "popup-1");
    EXPECT_EQ(app->handle().state<Pending>().take(REPORT_URL), std::nullopt);
}

TEST_F(DownloadHandlerTest, ADownloadWhoseWindowClosedStillEndsInItsNoticeStandingFree) {
    constexpr const char* BROKEN_URL = "https://corvella.test/files/broken";
    const std::shared_ptr<framework::twin::TestWindow> popup = app->window("popup-1");
    request(REPORT_URL, downloads() / "report.pdf", "popup-1");
    request(BROKEN_URL, downloads() / "broken.bin", "popup-1");
    ASSERT_TRUE(popup->close());

    for (const auto& [url, success] : {std::pair{REPORT_URL, true}, std::pair{BROKEN_URL, false}}) {
        DownloadEvent event = DownloadFinished{url, std::nullopt, success};
        EXPECT_TRUE(popup->download(event));
        EXPECT_EQ(app->handle().state<Pending>().take(url), std::nullopt) << url;
    }
    ASSERT_EQ(shown_dialogs().size(), 1u) << "dialogs show one at a time";
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("OK")));
    const auto dialogs = shown_dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].dialog.message, "Saved to:\n" + (downloads() / "report.pdf").string());
    EXPECT_EQ(dialogs[1].dialog.title, "Download Failed");
    EXPECT_EQ(dialogs[0].parent_label, std::nullopt);
    EXPECT_EQ(dialogs[1].parent_label, std::nullopt);
}

TEST_F(DownloadHandlerTest, ASuccessWithoutAnyPathSaysNothing) {
    finish(REPORT_URL, true);
    EXPECT_TRUE(shown_dialogs().empty());
}

TEST_F(DownloadHandlerTest, TheNoticesButtonsOpenRevealOrDoNothing) {
    const std::filesystem::path file = downloads() / "report.pdf";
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
        EXPECT_EQ(std::vector<OpenerCall>(all.begin() + static_cast<std::ptrdiff_t>(calls_before),
                                          all.end()),
                  calls)
            << outcome.label;
        calls_before = all.size();
    }
}

}  // namespace
}  // namespace corvella_shell::downloads
