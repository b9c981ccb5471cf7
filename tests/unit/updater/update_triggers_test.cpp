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
};

TEST_F(UpdateLoopTest, FirstCheckAfterFifteenSecondsThenAnHourAfterEachEnd) {
    start_loop();
    twin.advance(14s);
    EXPECT_EQ(endpoint().checks(), 0u);
    twin.advance(1s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.advance(3599s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.advance(1s);
    EXPECT_EQ(endpoint().checks(), 2u);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(UpdateLoopTest, AFailureDoesNotShortenTheInterval) {
    endpoint().fail_checks("offline");
    start_loop();
    twin.advance(15s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.advance(3599s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.advance(1s);
    EXPECT_EQ(endpoint().checks(), 2u);
    EXPECT_TRUE(dialogs().empty());
}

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
    twin.advance(3599s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.advance(1s);
    EXPECT_EQ(endpoint().checks(), 2u);
}

TEST_F(UpdateLoopTest, AManualCheckRunsAtOnceAndDoesNotMoveTheLoop) {
    start_loop();
    twin.advance(1000s);
    EXPECT_EQ(endpoint().checks(), 1u);
    twin.runtime().spawn(manual_update_task(handle()));
    twin.settle();
    EXPECT_EQ(endpoint().checks(), 2u);
    press("OK");
    twin.advance(2614s);
    EXPECT_EQ(endpoint().checks(), 2u);
    twin.advance(1s);
    EXPECT_EQ(endpoint().checks(), 3u);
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
