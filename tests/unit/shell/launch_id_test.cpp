/*
 * Tests the launch id: format_launch_id joins two numbers as lower-case hexadecimal with a dash,
 * and launch_id() gives every caller the same per-process string, whose second half is the process
 * id.
 */
#include "shell/page_script/launch_id.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace corvella_shell {
namespace {

TEST(LaunchId, FormatsHexWithoutPrefixOrLeadingZeros) {
    EXPECT_EQ(format_launch_id(255, 26), "ff-1a");
    EXPECT_EQ(format_launch_id(0, 0), "0-0");
    EXPECT_EQ(format_launch_id(0x1000, 0xFFFFFFFFU), "1000-ffffffff");
    // 2^64 + 0xAB needs seventeen hexadecimal digits, so this case shows the first number is
    // printed in full and not cut to 64 bits.
    const EpochNanoseconds beyond_64_bits = static_cast<EpochNanoseconds>(1) << 64U;
    EXPECT_EQ(format_launch_id(beyond_64_bits + 0xAB, 1), "100000000000000ab-1");
}

TEST(LaunchId, IsOnePerProcessAndEndsWithThePid) {
    std::vector<std::thread> threads;
    std::vector<const std::string*> seen(8);
    // Eight threads ask for the id at once; storing addresses, not copies, checks that all of them
    // got the one shared string.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &launch_id(); });
    }
    for (auto& thread : threads)
        thread.join();
    for (const std::string* id : seen) {
        EXPECT_EQ(id, &launch_id());
    }
    const std::string& id = launch_id();
    EXPECT_TRUE(id.ends_with(fmt::format("-{:x}", getpid()))) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
    // Nanoseconds of a date after 2020 take at least 15 hexadecimal digits.
    EXPECT_GE(id.find('-'), 15U) << id;
}

}  // namespace
}  // namespace corvella_shell
