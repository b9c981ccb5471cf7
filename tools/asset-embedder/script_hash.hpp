#pragma once
// The Content-Security-Policy hash source of a script: "'sha256-" followed by
// the standard Base64 of the SHA-256 digest of its exact bytes, and "'".

#include <cstdint>
#include <span>
#include <string>

namespace corvella_shell::tools {

std::string sha256_hash_source(std::span<const std::uint8_t> bytes);

}  // namespace corvella_shell::tools
