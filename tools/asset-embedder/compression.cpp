/*
 * Compresses a buffer with Brotli at maximum quality in one call. The output is sized by the
 * encoder's worst-case bound, and any failure comes back as an empty optional rather than partial
 * output.
 */
#include "compression.hpp"

#include <brotli/encode.h>

namespace corvella_shell::tools {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> output(BrotliEncoderMaxCompressedSize(input.size()));
    std::size_t output_size = output.size();
    if (output.empty() || BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                                                BROTLI_MODE_GENERIC, input.size(), input.data(),
                                                &output_size, output.data()) != BROTLI_TRUE) {
        return std::nullopt;
    }
    // output_size now holds the bytes actually written, so the unused worst-case tail is dropped.
    output.resize(output_size);
    return output;
}

}  // namespace corvella_shell::tools
