#pragma once
// The overall deadline of one transfer of the update check. The connect
// time-out and the low-speed limit of a transfer end a server that stops
// sending, but not one that trickles a byte now and then: without an overall
// bound such a server, or anyone on the path who slows the TLS stream, keeps
// a check running for days, and with it the check that every other check
// waits for.
//
// A transfer has overrun when it has run longer than the allowance plus the
// time its bytes so far take at the floor speed: the whole transfer must
// average the floor speed, once the allowance (for the name lookup, the
// connection, TLS and the server's first answer) is used up. With a floor
// of 0 the allowance alone is the deadline. Because the body is capped, a
// transfer ends at the latest after allowance + cap / floor.
//
// The rule is a pure function of the elapsed time and the bytes received;
// the transfer measures both and applies it.

#include <chrono>
#include <cstdint>
#include <string>

namespace corvella_shell::framework::self_update {

struct TransferDeadline {
    std::chrono::seconds allowance{60};
    // Bytes a second; 0: no allowance for the body's size.
    std::uint64_t floor_bytes_per_second = 0;

    bool overrun(std::chrono::steady_clock::duration elapsed, std::uint64_t received) const;

    // As errors name it: "60 s", or "60 s plus 1 s per 32768 bytes".
    std::string describe() const;
};

}  // namespace corvella_shell::framework::self_update
