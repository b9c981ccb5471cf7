/*
 * Tests panic rendering, the replaceable panic hook and catch_panic. catch_panic runs a body,
 * reports a panic or a stray exception through the installed hook, and returns false instead of
 * letting it propagate. TearDown resets the hook so that one test's hook, which captures that
 * test's locals, is not left installed for the next.
 */
#include "base/panic.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace corvella_shell {
namespace {

class PanicTest : public ::testing::Test {
  protected:
    void TearDown() override { set_panic_hook(nullptr); }
};

TEST_F(PanicTest, RenderedTextHasLocationAndPayload) {
    PanicInfo info{"boom", std::source_location::current()};
    const std::string text = render_panic(info);
    EXPECT_TRUE(text.starts_with("panicked at "));
    EXPECT_NE(text.find("panic_test.cpp:"), std::string::npos);
    EXPECT_TRUE(text.ends_with(":\nboom"));

    info.payload.reset();
    // Without a payload the rendered text has no ":\n" separator, only the location.
    EXPECT_EQ(render_panic(info).find(":\n"), std::string::npos);
}

TEST_F(PanicTest, HookChainCallsPreviousFirstAndUnwindsOnlyTheBody) {
    std::vector<std::string> calls;
    set_panic_hook([&](const PanicInfo&) { calls.push_back("previous"); });
    // take_panic_hook hands back the installed hook, so the next one can call it before doing its
    // own work.
    PanicHook previous = take_panic_hook();
    set_panic_hook([&, previous](const PanicInfo& info) {
        previous(info);
        calls.push_back("installed: " +
                        render_panic(info).substr(render_panic(info).find('\n') + 1));
    });

    EXPECT_FALSE(catch_panic([] { panic("task failed"); }));
    // A body that does not panic returns true and calls no hook, so both recorded calls come from
    // the single panic above.
    EXPECT_TRUE(catch_panic([] {}));
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0], "previous");
    EXPECT_EQ(calls[1], "installed: task failed");
}

TEST_F(PanicTest, StrayExceptionsBecomePanics) {
    std::vector<std::optional<std::string>> payloads;
    set_panic_hook([&](const PanicInfo& info) { payloads.push_back(info.payload); });
    EXPECT_FALSE(catch_panic([] { throw std::runtime_error("stray"); }));
    // A thrown value that is not an exception, such as 42, still counts as a panic but carries no
    // payload, while the runtime_error carries its message.
    EXPECT_FALSE(catch_panic([] { throw 42; }));
    ASSERT_EQ(payloads.size(), 2U);
    EXPECT_EQ(payloads[0], "stray");
    EXPECT_FALSE(payloads[1].has_value());
}

TEST_F(PanicTest, TakeWithoutInstalledHookGivesDefault) {
    PanicHook hook = take_panic_hook();
    EXPECT_TRUE(static_cast<bool>(hook));
}

}  // namespace
}  // namespace corvella_shell
