/*
 * Checks the process facilities against the live test process, and against a copy of the probe
 * program that replaces its own executable and restarts.
 */
#include "framework/facilities/process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

TEST(ProcessTest, KnowsItsArgumentsAndExecutable) {
    const Result<std::vector<std::string>> arguments = current_arguments();
    ASSERT_TRUE(arguments.has_value());
    ASSERT_FALSE(arguments->empty());
    const Result<std::filesystem::path> executable = installed_executable();
    ASSERT_TRUE(executable.has_value());
    EXPECT_EQ(*executable, std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(std::filesystem::path(arguments->front()).filename(), executable->filename());
}

// A restart after the executable was replaced runs the replacement, with
// the original arguments.
TEST(ProcessTest, RestartRunsTheExecutableInstalledNow) {
    TempFolder folder;
    const std::filesystem::path copy = folder.path() / "probe";
    // Working on a copy keeps the probe's rename from replacing the built program that other tests
    // use.
    std::filesystem::copy_file(FACILITY_PROBE, copy);
    ProcessOptions options;
    options.argv = {copy.string(), "restart", (folder.path() / "marker").string()};
    const pid_t probe = start_process(options);
    ASSERT_GT(probe, 0);
    // Exit 5 means the restarted run saw a different inode. It also shows the arguments carried
    // over, since the probe exits with 2 without its restart arguments.
    EXPECT_EQ(wait_for_exit(probe, 20s), 5);
}

}  // namespace
}  // namespace corvella_shell::framework::facilities
