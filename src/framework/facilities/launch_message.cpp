/*
 * Encodes and decodes the frame a second launch sends to the running instance. encode_launch
 * builds the payload with 4-byte big-endian counts and lengths, checks its size and prefixes its
 * length. The receiver reads the 4-byte header, gets the length from launch_payload_size, reads
 * that many bytes and passes them to decode_launch_payload. The activation token is checked by
 * is_acceptable_activation_token on both sides, and activation_token_from_environment supplies it
 * from the launching process.
 */
#include "framework/facilities/launch_message.hpp"

#include <algorithm>
#include <cstdlib>

namespace corvella_shell::framework::facilities {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
    // Most significant byte first: 258 is written as the bytes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

std::optional<std::uint32_t> take_u32(std::string_view& in) {
    if (in.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        // Each byte goes through unsigned char so that 0xFF adds 255 instead of a sign-extended
        // negative value.
        value = (value << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(index)]);
    }
    in.remove_prefix(4);
    return value;
}

std::optional<std::string> take_text(std::string_view& in) {
    const std::optional<std::uint32_t> length = take_u32(in);
    // The length is checked against the bytes left before copying, so a truncated text is refused
    // instead of shortened.
    if (!length || *length > in.size()) {
        return std::nullopt;
    }
    std::string text(in.substr(0, *length));
    in.remove_prefix(*length);
    return text;
}

void put_text(std::string& out, std::string_view text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

}  // namespace

bool is_acceptable_activation_token(std::string_view token) {
    // Bytes up to and including the space (control characters) and bytes past '~' (DEL and
    // non-ASCII) fail, whether char is signed or unsigned.
    return !token.empty() && token.size() <= max_activation_token &&
           std::ranges::all_of(token, [](char c) { return c > ' ' && c <= '~'; });
}

std::optional<std::string> activation_token_from_environment() {
    // An unacceptable XDG_ACTIVATION_TOKEN does not stop the search; DESKTOP_STARTUP_ID is tried
    // next.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(name);
        if (token != nullptr && is_acceptable_activation_token(token)) {
            return std::string(token);
        }
    }
    return std::nullopt;
}

Result<std::string> encode_launch(const LaunchMessage& message) {
    if (message.activation_token && !is_acceptable_activation_token(*message.activation_token)) {
        return fail("the activation token cannot be handed over");
    }
    std::string payload;
    // For argv {"app","x"}, cwd "/h" and no token the payload is 4 + (4+3) + (4+1) + (4+2) = 22
    // bytes, and the frame is 26 bytes with header 00 00 00 16.
    put_u32(payload, static_cast<std::uint32_t>(message.argv.size()));
    for (const std::string& argument : message.argv) {
        put_text(payload, argument);
    }
    put_text(payload, message.cwd);
    if (message.activation_token) {
        put_text(payload, *message.activation_token);
    }
    // The same bound the receiver enforces in launch_payload_size, checked on the finished
    // payload.
    if (payload.size() > max_launch_payload) {
        return fail("the launch arguments are too long to hand over");
    }
    std::string frame;
    put_u32(frame, static_cast<std::uint32_t>(payload.size()));
    return frame + payload;
}

Result<std::uint32_t> launch_payload_size(std::string_view header) {
    const std::optional<std::uint32_t> size = take_u32(header);
    // A header shorter than 4 bytes also ends up here.
    if (!size || *size > max_launch_payload) {
        return fail("launch message too large");
    }
    return *size;
}

Result<LaunchMessage> decode_launch_payload(std::string_view payload) {
    const auto malformed = [] { return fail("malformed launch message"); };
    const std::optional<std::uint32_t> count = take_u32(payload);
    // Every argument takes at least its 4-byte length.
    if (!count || *count > payload.size() / 4) {
        return malformed();
    }
    LaunchMessage message;
    message.argv.reserve(*count);
    for (std::uint32_t index = 0; index < *count; ++index) {
        std::optional<std::string> argument = take_text(payload);
        if (!argument) {
            return malformed();
        }
        message.argv.push_back(std::move(*argument));
    }
    std::optional<std::string> cwd = take_text(payload);
    if (!cwd) {
        return malformed();
    }
    message.cwd = std::move(*cwd);
    // Nothing left after the working folder means a launch without a token.
    if (payload.empty()) {
        return message;
    }
    std::optional<std::string> token = take_text(payload);
    // A token must be exactly one more text that ends the payload.
    if (!token || !payload.empty()) {
        return malformed();
    }
    if (!is_acceptable_activation_token(*token)) {
        return fail("launch message with an unacceptable activation token");
    }
    message.activation_token = std::move(*token);
    return message;
}

}  // namespace corvella_shell::framework::facilities
