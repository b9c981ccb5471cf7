#include "shell/page_script/launch_id.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <ctime>

namespace corvella_shell {
namespace {

// Digits of a 128-bit number, which fmt's format strings do not cover
// portably.
std::string lower_case_hex(EpochNanoseconds value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[static_cast<unsigned>(value & 0xFU)]);
        value >>= 4U;
    } while (value != 0);
    return digits;
}

// The wall clock; a clock set before the epoch reads as 0.
EpochNanoseconds nanoseconds_since_epoch() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < 0) {
        return 0;
    }
    return static_cast<EpochNanoseconds>(now.tv_sec) * 1'000'000'000U +
           static_cast<EpochNanoseconds>(now.tv_nsec);
}

}  // namespace

std::string format_launch_id(EpochNanoseconds since_epoch, std::uint32_t process_id) {
    return fmt::format("{}-{:x}", lower_case_hex(since_epoch), process_id);
}

const std::string& launch_id() {
    // Initialised once; concurrent first callers wait for the one computing it.
    static const std::string id =
        format_launch_id(nanoseconds_since_epoch(), static_cast<std::uint32_t>(getpid()));
    return id;
}

}  // namespace corvella_shell
