#pragma once
// The application as run() assembles it, for the shell's tests on the twin.

#include <gtest/gtest.h>

#include <memory>

#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "shell/startup/run.hpp"

namespace corvella_shell {

// Builds the real application on `twin` with an empty context, starts its
// loop (the setup step runs) and lets the runtime settle.
inline std::shared_ptr<framework::twin::TestApp> start_assembled_app(
    framework::twin::TestPlatform& twin) {
    Result<framework::App> app = assemble_application().build(framework::Context{});
    EXPECT_TRUE(app.has_value());
    twin.app()->start([](framework::AppHandle handle, const framework::RunEvent& event) {
        handle_run_event(handle, event);
    });
    twin.settle();
    return twin.app();
}

}  // namespace corvella_shell
