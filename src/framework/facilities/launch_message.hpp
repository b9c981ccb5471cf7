#pragma once
// What a second launch tells the running instance: its arguments, its
// working folder and the launcher's activation token, as one length-prefixed
// frame.
//
// Frame: a 4-byte big-endian payload length, then the payload: the argument
// count, each argument, the working folder and, only when the launch has one,
// the activation token, every count and text length as 4 bytes big-endian.
// A launch without a token sends exactly what launches sent before tokens
// were passed on. Frames are bounded so that a peer cannot make the listener
// allocate without limit.
//
// The activation token is what the launcher (a dock, a menu, a terminal
// emulator) hands the process it starts, so that the compositor lets that
// process's window take the focus: XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11. The second launch holds it, but the window to
// bring forward is the running instance's, so the token travels with the
// launch. It comes from another process and goes on to the compositor: a
// token that is not a short run of printable ASCII is refused on both ends.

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
    std::optional<std::string> activation_token = std::nullopt;
    friend bool operator==(const LaunchMessage&, const LaunchMessage&) = default;
};

inline constexpr std::size_t launch_frame_header_size = 4;
inline constexpr std::uint32_t max_launch_payload = 1U << 20;
// Compositors' tokens are a few dozen characters; X11 startup ids add a
// program and host name and a time.
inline constexpr std::size_t max_activation_token = 512;

// Whether `token` may be handed to the compositor: 1 to
// max_activation_token bytes, each printable ASCII other than the space.
bool is_acceptable_activation_token(std::string_view token);

// The launcher's token in this process's environment: XDG_ACTIVATION_TOKEN,
// else DESKTOP_STARTUP_ID; nothing when neither holds an acceptable one.
std::optional<std::string> activation_token_from_environment();

// The whole frame, header included. An error when the message is too long or
// its activation token is not acceptable.
Result<std::string> encode_launch(const LaunchMessage& message);

// The payload length announced by a frame header; an error when it exceeds
// max_launch_payload.
Result<std::uint32_t> launch_payload_size(std::string_view header);

// The message in a payload (without its header); an error when it is
// truncated, has bytes left over, counts more than it holds or carries an
// activation token that is not acceptable.
Result<LaunchMessage> decode_launch_payload(std::string_view payload);

}  // namespace corvella_shell::framework::facilities
