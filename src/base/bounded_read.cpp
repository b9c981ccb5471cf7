/*
 * Drains a ReadChunk callback into a string through one 16 KiB stack buffer, either until the
 * stream ends under a byte cap or until a fixed count of bytes has come; a negative count from the
 * callback gives no partial result.
 */
#include "base/bounded_read.hpp"

#include <array>

namespace corvella_shell {

std::optional<std::string> read_to_end(std::size_t limit, const ReadChunk& read_chunk) {
    std::string content;
    std::array<char, 16384> chunk{};
    for (;;) {
        const std::ptrdiff_t got = read_chunk(chunk.data(), chunk.size());
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(chunk.data(), static_cast<std::size_t>(got));
        // The check runs after appending, so the cap is overshot by up to one chunk before
        // rejection: with limit 20000, two full reads hold 32768 bytes and return nothing, while
        // exactly 20000 bytes is accepted.
        if (content.size() > limit) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> read_exactly(std::size_t count, const ReadChunk& read_chunk) {
    std::string content(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const std::ptrdiff_t got = read_chunk(content.data() + filled, count - filled);
        // A zero here means the stream ended short and fails like an error; a count of 0 returns
        // the empty string without calling read_chunk.
        if (got <= 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    return content;
}

}  // namespace corvella_shell
