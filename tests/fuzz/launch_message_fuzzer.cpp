// libFuzzer target for the second-launch message decoder (what a local peer
// sends the running instance over its socket).
//
// The input is what arrives on the socket: a 4-byte header and then the
// payload. Properties:
// - any header is read as a size or refused; a size above the bound is
//   always refused, so the listener never allocates more for one peer;
// - any payload decodes or is refused with an error, never a crash;
// - a decoded message is the one frame that encodes to exactly these bytes:
//   nothing was skipped, reordered or read twice;
// - an activation token, which goes on to the compositor, is 1 to 512
//   printable ASCII characters other than the space, on decoding and in the
//   check itself (tried on the whole input too).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/facilities/launch_message.hpp"

namespace {

using namespace corvella_shell::framework::facilities;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool plainly_acceptable_token(std::string_view token) {
    if (token.empty() || token.size() > 512) {
        return false;
    }
    for (const char c : token) {
        if (c < '!' || c > '~') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (is_acceptable_activation_token(input) != plainly_acceptable_token(input)) {
        fail("the token check disagrees with the rule");
    }
    const std::string_view header = input.substr(0, launch_frame_header_size);
    const auto announced = launch_payload_size(header);
    if (announced &&
        (header.size() < launch_frame_header_size || *announced > max_launch_payload)) {
        fail("a short or oversized header was taken");
    }

    // The listener reads exactly the announced payload; the fuzzer also
    // decodes whatever follows the header, so that every payload is tried.
    const std::string_view payload = input.substr(header.size());
    const auto message = decode_launch_payload(payload);
    if (!message) {
        if (message.error().message.empty()) {
            fail("refused without saying why");
        }
        return 0;
    }
    if (message->activation_token && !plainly_acceptable_token(*message->activation_token)) {
        fail("a token that is not a short run of printable ASCII was taken");
    }
    const auto frame = encode_launch(*message);
    if (!frame) {
        fail("a decoded message does not encode");
    }
    if (std::string_view(*frame).substr(launch_frame_header_size) != payload) {
        fail("the decoded message encodes to other bytes");
    }
    const auto size_again = launch_payload_size(*frame);
    if (!size_again || *size_again != payload.size()) {
        fail("the encoded header does not announce the payload");
    }
    return 0;
}
