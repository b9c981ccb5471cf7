#pragma once
// What a second launch tells the running instance: its arguments and its
// working folder, as one length-prefixed frame.
//
// Frame: a 4-byte big-endian payload length, then the payload: the argument
// count, each argument and then the working folder, every count and text
// length as 4 bytes big-endian. Frames are bounded so that a peer cannot make
// the listener allocate without limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

struct LaunchMessage {
    std::vector<std::string> argv;
    std::string cwd;
    friend bool operator==(const LaunchMessage&, const LaunchMessage&) = default;
};

inline constexpr std::size_t launch_frame_header_size = 4;
inline constexpr std::uint32_t max_launch_payload = 1U << 20;

// The whole frame, header included.
Result<std::string> encode_launch(const LaunchMessage& message);

// The payload length announced by a frame header; an error when it exceeds
// max_launch_payload.
Result<std::uint32_t> launch_payload_size(std::string_view header);

// The message in a payload (without its header); an error when it is
// truncated, has bytes left over or counts more than it holds.
Result<LaunchMessage> decode_launch_payload(std::string_view payload);

}  // namespace corvella_shell::framework::facilities
