// show_dialog on the testing twin: the main thread is the test's, the runtime
// a manual one, and the test answers the dialogs the program asked for.

#include "dialogs/show_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"

namespace corvella_shell::dialogs {
namespace {

using framework::DialogOutcome;
using framework::TaskHandle;
using framework::WebviewWindow;
using Labels = std::vector<std::string>;

class ShowDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_panic_hook(
            [this](const PanicInfo& info) { panics.push_back(info.payload.value_or("")); });
        framework::Context context;
        context.identifier = "com.corvella.dialogs-test";
        built.emplace(framework::AppBuilder().build(std::move(context)));
        ASSERT_TRUE(built->has_value());
        main = *framework::WebviewWindowBuilder(twin.app()->handle(), "main",
                                                framework::WindowContent::external("about:blank"))
                    .build();
    }

    void TearDown() override {
        set_panic_hook(nullptr);
        EXPECT_TRUE(panics.empty()) << panics.front();
    }

    // A task that asks, the way the update check and the download notices
    // do, and notes "title=answer" once answered.
    framework::Task<void> ask(std::string title, std::optional<WebviewWindow> parent,
                              Labels labels) {
        const std::size_t answer = co_await show_dialog(std::move(parent), DialogLevel::Warning,
                                                        title, "about " + title, std::move(labels));
        answers.push_back(title + "=" + std::to_string(answer));
    }

    // Asks `first`, then `then` as soon as `first` is answered, as a task
    // that tells the user two things in a row does.
    framework::Task<void> ask_then(std::string first, std::string then) {
        co_await ask(std::move(first), main, {});
        co_await ask(std::move(then), main, {});
    }

    TaskHandle spawn(std::string title, std::optional<WebviewWindow> parent, Labels labels = {}) {
        return twin.runtime().spawn(ask(std::move(title), std::move(parent), std::move(labels)));
    }

    std::vector<std::string> shown_titles() const {
        std::vector<std::string> titles;
        for (const framework::twin::DialogRequest& request : twin.dialogs()) {
            titles.push_back(request.dialog.title);
        }
        return titles;
    }

    framework::twin::TestPlatform twin;
    std::optional<Result<framework::App>> built;
    std::optional<WebviewWindow> main;
    std::vector<std::string> answers;
    std::vector<std::string> panics;
};

TEST_F(ShowDialogTest, CallsInARowShowOneDialogAtATimeInCallOrder) {
    spawn("first", main, {"Restart Now", "Later"});
    spawn("second", std::nullopt);
    spawn("third", main, {"OK", "Open File", "Show in Folder"});
    twin.settle();

    ASSERT_EQ(shown_titles(), Labels{"first"});
    EXPECT_EQ(DIALOG_LOCK.waiting(), 2U);
    const framework::twin::DialogRequest first = twin.dialogs()[0];
    EXPECT_EQ(first.dialog.level, DialogLevel::Warning);
    EXPECT_EQ(first.dialog.message, "about first");
    EXPECT_EQ(first.dialog.labels, (Labels{"Restart Now", "Later"}));
    EXPECT_EQ(first.parent_label, "main") << "modal to its parent";
    EXPECT_FALSE(first.synchronous) << "no thread waits for the user";

    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("Later")));
    EXPECT_EQ(answers, Labels{"first=1"});
    ASSERT_EQ(shown_titles(), (Labels{"first", "second"}));
    EXPECT_EQ(twin.dialogs()[1].parent_label, std::nullopt) << "no parent: free-standing";
    EXPECT_TRUE(twin.dialogs()[1].dialog.labels.empty()) << "the platform's plain OK button";

    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    EXPECT_EQ(answers, (Labels{"first=1", "second=0"}));
    ASSERT_EQ(shown_titles(), (Labels{"first", "second", "third"}));

    ASSERT_TRUE(twin.answer_dialog(2, DialogOutcome::custom("Open File")));
    EXPECT_EQ(answers, (Labels{"first=1", "second=0", "third=1"}));
    EXPECT_FALSE(DIALOG_LOCK.is_locked());
}

// One call at a time: an answered dialog hands the lock straight to the
// call that waited, so a call made at that very moment, by the task whose
// dialog was just answered, finds the lock taken and waits its turn.
TEST_F(ShowDialogTest, ACallMadeJustAfterAHandOverWaitsForTheDialogThatGotTheLock) {
    twin.runtime().spawn(ask_then("first", "third"));
    spawn("second", main);
    twin.settle();
    ASSERT_EQ(shown_titles(), Labels{"first"});

    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::ok()));
    EXPECT_EQ(shown_titles(), (Labels{"first", "second"}));
    EXPECT_EQ(twin.open_dialogs(), std::vector<std::size_t>{1}) << "third waits";

    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    EXPECT_EQ(shown_titles(), (Labels{"first", "second", "third"}));
    ASSERT_TRUE(twin.answer_dialog(2, DialogOutcome::ok()));
    EXPECT_EQ(answers, (Labels{"first=0", "second=0", "third=0"}));
}

// Every way a dialog of zero to three buttons can end, through the platform.
TEST_F(ShowDialogTest, AnswersTheIndexOfThePressedButtonOrTheLastWhenClosedOtherwise) {
    struct Ending {
        Labels labels;
        DialogOutcome outcome;
        std::size_t answer;
    };
    const Labels two{"Restart Now", "Later"};
    const Labels three{"OK", "Open File", "Show in Folder"};
    const std::vector<Ending> endings{
        {{}, DialogOutcome::ok(), 0},
        {{}, DialogOutcome::cancel(), 0},
        {{"OK"}, DialogOutcome::custom("OK"), 0},
        {{"OK"}, DialogOutcome::cancel(), 0},
        {two, DialogOutcome::custom("Restart Now"), 0},
        {two, DialogOutcome::custom("Later"), 1},
        {two, DialogOutcome::cancel(), 1},
        {three, DialogOutcome::custom("OK"), 0},
        {three, DialogOutcome::custom("Open File"), 1},
        {three, DialogOutcome::custom("Show in Folder"), 2},
        {three, DialogOutcome::cancel(), 2},
        // Either of two equal buttons reports the same text.
        {{"Close", "Close"}, DialogOutcome::custom("Close"), 0},
    };
    for (std::size_t index = 0; index < endings.size(); ++index) {
        const Ending& ending = endings[index];
        SCOPED_TRACE(::testing::Message() << "ending " << index);
        spawn("dialog", main, ending.labels);
        twin.settle();
        ASSERT_EQ(twin.open_dialogs(), std::vector<std::size_t>{index});
        ASSERT_TRUE(twin.answer_dialog(index, ending.outcome));
        EXPECT_EQ(answers.back(), "dialog=" + std::to_string(ending.answer));
    }
}

TEST_F(ShowDialogTest, ACallAbandonedWhileWaitingShowsNothingAndTheOthersKeepTheirOrder) {
    spawn("first", main);
    TaskHandle abandoned = spawn("abandoned", main);
    spawn("third", std::nullopt);
    twin.settle();
    ASSERT_EQ(DIALOG_LOCK.waiting(), 2U);

    abandoned.cancel();
    twin.settle();
    EXPECT_TRUE(abandoned.finished());
    EXPECT_EQ(DIALOG_LOCK.waiting(), 1U);

    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::ok()));
    EXPECT_EQ(shown_titles(), (Labels{"first", "third"}));
    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    EXPECT_EQ(answers, (Labels{"first=0", "third=0"}));
    EXPECT_FALSE(DIALOG_LOCK.is_locked());
}

TEST_F(ShowDialogTest, ACallAbandonedWhileItsDialogIsUpLetsTheNextAppearAtOnce) {
    TaskHandle abandoned = spawn("first", main, {"OK", "Later"});
    spawn("second", main);
    twin.settle();

    abandoned.cancel();
    twin.settle();
    EXPECT_TRUE(abandoned.finished());
    EXPECT_EQ(shown_titles(), (Labels{"first", "second"}));
    EXPECT_EQ(twin.open_dialogs(), (std::vector<std::size_t>{0, 1})) << "the first stays up";
    EXPECT_TRUE(DIALOG_LOCK.is_locked()) << "held by the second";

    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::custom("Later")));
    EXPECT_TRUE(answers.empty()) << "the abandoned call's answer goes nowhere";
    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    EXPECT_EQ(answers, Labels{"second=0"});
    EXPECT_FALSE(DIALOG_LOCK.is_locked());
}

TEST_F(ShowDialogTest, ACallAbandonedBeforeItRunsOrAfterItEndedChangesNothing) {
    {
        framework::Task<std::size_t> never_awaited =
            show_dialog(main, DialogLevel::Info, "never", "shown", {"OK"});
    }
    TaskHandle done = spawn("done", main);
    twin.settle();
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::ok()));
    done.cancel();
    twin.settle();

    EXPECT_EQ(shown_titles(), Labels{"done"});
    EXPECT_EQ(answers, Labels{"done=0"});
    EXPECT_FALSE(DIALOG_LOCK.is_locked());
}

TEST_F(ShowDialogTest, ADialogThePlatformDropsUnshownAnswersTheLastIndexAndFreesTheLock) {
    spawn("dropped", main, {"OK", "Later"});
    spawn("next", std::nullopt);
    twin.settle();
    ASSERT_TRUE(twin.drop_dialog(0));
    EXPECT_EQ(answers, Labels{"dropped=1"});
    EXPECT_EQ(shown_titles(), (Labels{"dropped", "next"}));
    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    EXPECT_FALSE(DIALOG_LOCK.is_locked());
}

TEST_F(ShowDialogTest, AParentWithoutANativeWindowGivesAFreeStandingDialog) {
    // Gone when the call starts.
    twin.app()->window("main")->drop_native_window();
    spawn("parent gone", main);
    twin.settle();
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::ok()));

    // Closed while the call waited for the lock.
    std::optional<WebviewWindow> popup =
        *framework::WebviewWindowBuilder(twin.app()->handle(), "popup-1",
                                         framework::WindowContent::external("about:blank"))
             .build();
    spawn("blocking", std::nullopt);
    spawn("parent closed", popup);
    twin.settle();
    ASSERT_TRUE(popup->close().has_value());
    ASSERT_TRUE(twin.answer_dialog(1, DialogOutcome::ok()));
    ASSERT_TRUE(twin.answer_dialog(2, DialogOutcome::ok()));

    const std::vector<framework::twin::DialogRequest> requests = twin.dialogs();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].parent_label, std::nullopt);
    EXPECT_EQ(requests[2].dialog.title, "parent closed");
    EXPECT_EQ(requests[2].parent_label, std::nullopt);
}

// Written the way callers write it: temporaries inside the co_await
// expression (AddressSanitizer builds check that they live long enough).
framework::Task<void> ask_four(std::vector<std::string>& answers) {
    Labels labels{"A", "B", "C", "D"};
    const std::size_t answer = co_await show_dialog(
        std::nullopt, DialogLevel::Info, std::string("four labels"), "a message", labels);
    answers.push_back("four labels=" + std::to_string(answer));
}

TEST_F(ShowDialogTest, LabelsAfterTheThirdAreLeftOut) {
    twin.runtime().spawn(ask_four(answers));
    twin.settle();
    ASSERT_EQ(twin.dialogs().size(), 1U);
    EXPECT_EQ(twin.dialogs()[0].dialog.labels, (Labels{"A", "B", "C"}));
    ASSERT_TRUE(twin.answer_dialog(0, DialogOutcome::cancel()));
    EXPECT_EQ(answers, Labels{"four labels=2"}) << "the last button shown";
}

}  // namespace
}  // namespace corvella_shell::dialogs
