#include "framework/self_update/transfer_deadline.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace corvella_shell::framework::self_update {
namespace {

using namespace std::chrono_literals;

// The rule on virtual time: elapsed times and byte counts as a transfer
// would report them.
struct DeadlineCase {
    std::string name;
    TransferDeadline deadline;
    std::chrono::steady_clock::duration elapsed;
    std::uint64_t received;
    bool overrun;
};

class TransferDeadlineTest : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(TransferDeadlineTest, OverrunsOnlyPastTheAllowancePlusTheBytesAtTheFloor) {
    EXPECT_EQ(GetParam().deadline.overrun(GetParam().elapsed, GetParam().received),
              GetParam().overrun);
}

constexpr TransferDeadline MANIFEST{.allowance = 60s};
constexpr TransferDeadline PACKAGE{.allowance = 60s, .floor_bytes_per_second = 32768};
constexpr std::uint64_t PACKAGE_CAP = std::uint64_t{256} << 20;

const DeadlineCase CASES[] = {
    {"ManifestAtTheMinute", MANIFEST, 60s, 100, false},
    {"ManifestJustAfterTheMinute", MANIFEST, 60s + 1ms, 100, true},
    // Without a floor, bytes buy no time: a trickle that keeps coming ends too.
    {"ManifestStillArriving", MANIFEST, 61s, 1 << 20, true},
    {"PackageWithinTheAllowance", PACKAGE, 59s, 0, false},
    {"PackageWithNothingAfterTheAllowance", PACKAGE, 60s + 1ms, 0, true},
    {"PackageAtTheFloor", PACKAGE, 61s, 32768, false},
    {"PackageBelowTheFloor", PACKAGE, 61s, 32767, true},
    {"PackageHoursLongAtTheFloor", PACKAGE, 60s + 8192s, PACKAGE_CAP, false},
    {"PackageAtTheCapJustLate", PACKAGE, 60s + 8192s + 1ms, PACKAGE_CAP, true},
    // Counts far beyond the cap must not wrap around.
    {"HugeCount", PACKAGE, 24h, std::uint64_t{1} << 62, false},
};

INSTANTIATE_TEST_SUITE_P(Deadlines, TransferDeadlineTest, ::testing::ValuesIn(CASES),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(TransferDeadlineTextTest, NamesTheAllowanceAndTheFloor) {
    EXPECT_EQ(MANIFEST.describe(), "60 s");
    EXPECT_EQ(PACKAGE.describe(), "60 s plus 1 s per 32768 bytes");
}

}  // namespace
}  // namespace corvella_shell::framework::self_update
