// The background loop's timing on the twin's virtual clock.
#include "updater/update_triggers.hpp"

#include "updater_fixture.hpp"

namespace corvella_shell::updater {
namespace {

using namespace std::chrono_literals;

class UpdateLoopTest : public UpdaterFixture {
  protected:
    void start_loop() {
        start_update_loop(handle());
        twin.settle();
    }

    // The endpoint is asked once more exactly `wait` from now, not before.
    void expect_next_check_after(std::chrono::seconds wait) {
        const std::size_t before = endpoint().checks();
        twin.advance(wait - 1s);
        EXPECT_EQ(endpoint().checks(), before);
        twin.advance(1s);
        EXPECT_EQ(endpoint().checks(), before + 1);
    }
};

class UpdateLoopTimingTest : public UpdateLoopTest, public ::testing::WithParamInterface<bool> {};

// The first check 15 s after the start, then one an hour after each check's
// end; a failing check does not shorten the interval.
TEST_P(UpdateLoopTimingTest, FirstCheckAfterFifteenSecondsThenAnHourAfterEachEnd) {
    if (GetParam()) {
        endpoint().fail_checks("offline");
    }
    start_loop();
    expect_next_check_after(15s);
    expect_next_check_after(3600s);
    expect_next_check_after(3600s);
    EXPECT_TRUE(dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(SucceedingAndFailing, UpdateLoopTimingTest, ::testing::Bool(),
                         [](const auto& case_info) {
                             return case_info.param ? "Failing" : "Succeeding";
                         });

// A dialog the loop's check waits for delays the next wait: the hour counts
// from its answer.
TEST_F(UpdateLoopTest, TheIntervalCountsFromTheEndOfTheChecksDialog) {
    endpoint().offer("1.2.0");
    endpoint().fail_installs("portable-readonly:1.2.0");
    start_loop();
    twin.advance(15s);
    ASSERT_EQ(twin.open_dialogs().size(), 1u);
    twin.advance(500s);
    press("Close");
    expect_next_check_after(3600s);
}

TEST_F(UpdateLoopTest, AManualCheckRunsAtOnceAndDoesNotMoveTheLoop) {
    start_loop();
    twin.advance(1000s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.runtime().spawn(manual_update_task(handle()));
    twin.settle();
    EXPECT_EQ(endpoint().checks(), 2u);
    press("OK");
    // The loop's check ended at 15 s: its next one is due at 3615 s.
    expect_next_check_after(2615s);
}

// With a version installed and "Later" chosen, the loop goes on but its
// checks end at once, without a request.
TEST_F(UpdateLoopTest, AfterAnInstallTheLoopsChecksAskNothing) {
    endpoint().offer("1.1.0");
    start_loop();
    twin.advance(15s);
    press("Later");
    twin.advance(3600s * 3);
    EXPECT_EQ(endpoint().checks(), 1u);
    EXPECT_EQ(dialogs().size(), 1u);
}

}  // namespace
}  // namespace corvella_shell::updater
