/*
 * Tests the two bounded readers over a scripted ReadChunk stream. read_to_end joins chunks up to a
 * byte limit and gives nullopt past that limit or on a failing read. read_exactly takes a fixed
 * count and leaves the rest of the same stream for a later reader. stream_of builds each stream as
 * a stateful callable, so calls made one after another on one stream continue in order.
 */
#include "base/bounded_read.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell {
namespace {

// A stream that hands out `chunks` one a call (cut to the buffer's size),
// then fails when `fails_at_end`, else reports its end.
ReadChunk stream_of(std::vector<std::string> chunks, bool fails_at_end = false) {
    // next is the chunk being handed out and offset is how far into it; both live in the mutable
    // capture so each call resumes where the last one stopped.
    return [chunks = std::move(chunks), fails_at_end, next = std::size_t{0},
            offset = std::size_t{0}](char* buffer, std::size_t size) mutable -> std::ptrdiff_t {
        if (next == chunks.size()) {
            return fails_at_end ? -1 : 0;
        }
        const std::string& chunk = chunks[next];
        // A 5-byte chunk read through a 2-byte buffer gives 2, 2, then 1 byte over three calls,
        // and only after the last does next move on.
        const std::size_t count = std::min(size, chunk.size() - offset);
        std::copy_n(chunk.data() + offset, count, buffer);
        offset += count;
        if (offset == chunk.size()) {
            ++next;
            offset = 0;
        }
        return static_cast<std::ptrdiff_t>(count);
    };
}

TEST(ReadToEnd, JoinsChunksUntilTheEnd) {
    // An empty stream that ends cleanly gives an empty string, not nullopt.
    EXPECT_EQ(read_to_end(100, stream_of({})), "");
    EXPECT_EQ(read_to_end(100, stream_of({"ab", "c", "def"})), "abcdef");
    // A chunk larger than the reader's buffer arrives over several calls.
    const std::string large(40000, 'x');
    EXPECT_EQ(read_to_end(large.size(), stream_of({large})), large);
}

TEST(ReadToEnd, RefusesMoreThanTheLimit) {
    EXPECT_EQ(read_to_end(6, stream_of({"abc", "def"})), "abcdef");
    // With a limit of 5, six bytes are refused outright rather than cut to five, and a limit of 0
    // refuses even a single byte.
    EXPECT_EQ(read_to_end(5, stream_of({"abc", "def"})), std::nullopt);
    EXPECT_EQ(read_to_end(0, stream_of({"a"})), std::nullopt);
}

TEST(ReadToEnd, AFailureLosesWhatCameBefore) {
    EXPECT_EQ(read_to_end(100, stream_of({"abc"}, true)), std::nullopt);
}

TEST(ReadExactly, TakesThatManyBytesAndLeavesTheRest) {
    ReadChunk stream = stream_of({"ab", "cdef"});
    EXPECT_EQ(read_exactly(3, stream), "abc");
    // read_exactly took "ab" and the "c" of "cdef", leaving offset at 1, so the same stream still
    // yields "def".
    EXPECT_EQ(read_to_end(100, stream), "def");
    EXPECT_EQ(read_exactly(0, stream_of({}, true)), "");
}

TEST(ReadExactly, AShortOrFailingStreamGivesNothing) {
    EXPECT_EQ(read_exactly(4, stream_of({"abc"})), std::nullopt);
    EXPECT_EQ(read_exactly(4, stream_of({"abc"}, true)), std::nullopt);
}

}  // namespace
}  // namespace corvella_shell
