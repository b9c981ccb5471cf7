#pragma once
// An application on the testing twin with what the update checks use: the
// opener and updater facilities, the managed State, an English UI and a
// running event loop. The update endpoint is the twin's scripted one.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "updater/state.hpp"

namespace corvella_shell::updater {

class UpdaterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
        framework::Context context;
        context.identifier = "com.corvella.updater-test";
        context.package_version = "1.0.9";
        ASSERT_TRUE(framework::AppBuilder()
                        .opener()
                        .updater()
                        .manage(State{})
                        .build(std::move(context))
                        .has_value());
        twin.set_loop_running(true);
        ::testing::internal::CaptureStderr();
    }

    void TearDown() override { (void)::testing::internal::GetCapturedStderr(); }

    framework::AppHandle handle() const { return twin.app()->handle(); }
    framework::twin::TestUpdates& endpoint() const { return twin.app()->updates(); }
    State& state() const { return handle().state<State>(); }

    // What reached standard error since the last call.
    std::string standard_error() {
        std::string text = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        return text;
    }

    std::vector<framework::twin::DialogRequest> dialogs() const { return twin.dialogs(); }

    // The message of every dialog shown so far, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const framework::twin::DialogRequest& request : twin.dialogs()) {
            texts.push_back(request.dialog.message);
        }
        return texts;
    }

    // Presses `label` on the dialog that is open now.
    void press(const std::string& label) {
        const std::vector<std::size_t> open = twin.open_dialogs();
        ASSERT_EQ(open.size(), 1u);
        ASSERT_TRUE(twin.answer_dialog(open.front(), framework::DialogOutcome::custom(label)));
    }

    mutable framework::twin::TestPlatform twin;
};

}  // namespace corvella_shell::updater
