/*
 * Checks that installing the startup panic hook keeps the hook set before it and chains to it. On
 * a panic, the earlier hook runs first, and then the text built from the location and the payload
 * goes to the display callback. The fixture records both calls in `calls`, in order, so each test
 * can assert their order and exact wording.
 */
#include "shell/startup/startup_panic_hook.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/panic.hpp"

namespace corvella_shell {
namespace {

class StartupPanicHook : public ::testing::Test {
  protected:
    void SetUp() override {
        set_panic_hook([this](const PanicInfo& info) {
            calls.push_back("previous:" + info.payload.value_or("<none>"));
        });
        install_startup_panic_hook(
            [this](const std::string& text) { calls.push_back("shown:" + text); });
    }
    // Clears the global hook so that a hook capturing this fixture's `this` is not called in later
    // tests.
    void TearDown() override { set_panic_hook(nullptr); }

    std::vector<std::string> calls;
};

TEST_F(StartupPanicHook, PreviousHookRunsFirstThenTheRenderedTextIsShown) {
    const auto where = std::source_location::current();
    const bool finished = catch_panic([] { panic("context failed"); }, where);
    ASSERT_FALSE(finished);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0], "previous:context failed");
    EXPECT_TRUE(calls[1].starts_with("shown:panicked at ")) << calls[1];
    EXPECT_NE(calls[1].find("startup_panic_hook_test.cpp:"), std::string::npos) << calls[1];
    EXPECT_TRUE(calls[1].ends_with(":\ncontext failed")) << calls[1];
}

TEST_F(StartupPanicHook, PayloadThatIsNoTextShowsOnlyTheLocation) {
    const auto where = std::source_location::current();
    // A thrown int is no text payload, so the shown text ends after the column, with no colon,
    // line break or message.
    catch_panic([] { throw 7; }, where);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0], "previous:<none>");
    EXPECT_EQ(calls[1], fmt::format("shown:panicked at {}:{}:{}", where.file_name(), where.line(),
                                    where.column()));
}

TEST_F(StartupPanicHook, CoversPanicsOnOtherThreads) {
    // The hook is process-wide, so a panic caught on a worker thread with no location argument
    // still reaches it. The join makes sure both calls are recorded before the checks run.
    std::thread([] { catch_panic([] { panic("worker"); }); }).join();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0], "previous:worker");
    EXPECT_TRUE(calls[1].ends_with(":\nworker"));
}

}  // namespace
}  // namespace corvella_shell
