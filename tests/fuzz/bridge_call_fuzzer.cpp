// libFuzzer target for the command bridge's request reader: any body a page
// can post must be read or refused without a crash, and what is read must
// carry the secret line first. The input is also fed in pieces of varying
// size, as a stream hands it over.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/protocol/bridge_call.hpp"

namespace {

constexpr std::string_view SECRET = "00112233445566778899aabbccddeeff";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvella_shell::framework;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)parse_bridge_call(input);

    // The first byte sets the size of the pieces the stream hands out.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    std::size_t offset = 0;
    auto read = [&](char* buffer, std::size_t room) -> std::ptrdiff_t {
        const std::size_t count = std::min({room, piece, input.size() - offset});
        std::copy_n(input.data() + offset, count, buffer);
        offset += count;
        return static_cast<std::ptrdiff_t>(count);
    };
    const auto call = read_bridge_call(read, SECRET);
    if (call && !input.starts_with(std::string(SECRET) + "\n")) {
        std::abort();  // a call without the secret line
    }
    if (call && input.size() > MAX_CALL_BYTES) {
        std::abort();  // a body over the cap
    }
    return 0;
}
