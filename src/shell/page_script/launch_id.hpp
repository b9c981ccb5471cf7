#pragma once
// The launch id that the start script hands to pages: one text per process,
// different in the next run, the same in every window of this one.

#include <cstdint>
#include <string>

namespace corvella_shell {

// Nanoseconds since the Unix epoch; 128 bits so that no date overflows it.
__extension__ using EpochNanoseconds = unsigned __int128;

// The launch id of this process, computed on the first call (thread-safe)
// and the same text on every later one.
const std::string& launch_id();

// Lower-case hexadecimal nanoseconds, "-", lower-case hexadecimal process
// id; no prefix, no leading zeros: 255 ns in process 26 is "ff-1a".
std::string format_launch_id(EpochNanoseconds since_epoch, std::uint32_t process_id);

}  // namespace corvella_shell
