#pragma once
// Reading a stream to its end under a size cap, whatever the stream is (a
// file descriptor, a GIO stream): a sender that never stops costs at most
// the cap plus one chunk.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corvella_shell {

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end, or
// a negative number on a failure.
using ReadChunk = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// Everything `read_chunk` gives until its end, or nothing on a failure or
// once more than `limit` bytes have arrived.
std::optional<std::string> read_to_end(std::size_t limit, const ReadChunk& read_chunk);

// The next `count` bytes and not one more, or nothing when the stream fails
// or ends before.
std::optional<std::string> read_exactly(std::size_t count, const ReadChunk& read_chunk);

}  // namespace corvella_shell
