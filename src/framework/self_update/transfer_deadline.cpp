#include "framework/self_update/transfer_deadline.hpp"

#include <fmt/format.h>

namespace corvella_shell::framework::self_update {

bool TransferDeadline::overrun(std::chrono::steady_clock::duration elapsed,
                               std::uint64_t received) const {
    // In seconds as floating point: bytes times nanoseconds would overflow
    // 64 bits for bodies of a few gigabytes.
    const std::chrono::duration<double> spent = elapsed;
    double budget = std::chrono::duration<double>(allowance).count();
    if (floor_bytes_per_second > 0) {
        budget += static_cast<double>(received) / static_cast<double>(floor_bytes_per_second);
    }
    return spent.count() > budget;
}

std::string TransferDeadline::describe() const {
    if (floor_bytes_per_second == 0) {
        return fmt::format("{} s", allowance.count());
    }
    return fmt::format("{} s plus 1 s per {} bytes", allowance.count(), floor_bytes_per_second);
}

}  // namespace corvella_shell::framework::self_update
