#pragma once
// Brotli (RFC 7932) at its strongest setting: the files are compressed once,
// when the program is built, and only decompressed at run time.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvella_shell::tools {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> input);

}  // namespace corvella_shell::tools
