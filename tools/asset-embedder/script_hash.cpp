/*
 * Hashes the given bytes with OpenSSL's one-shot SHA-256 and wraps the Base64 of the digest in the
 * quoted hash-source form.
 */
#include "script_hash.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>

namespace corvella_shell::tools {

std::string sha256_hash_source(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(bytes.data(), bytes.size(), digest.data());
    // Base64 of 32 bytes is 44 characters; EVP_EncodeBlock adds a NUL.
    std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> encoded{};
    // The returned length leaves out the trailing NUL, so the string stops before it; 32 bytes
    // leave 2 over, giving one '=' of padding.
    const int length = EVP_EncodeBlock(encoded.data(), digest.data(), SHA256_DIGEST_LENGTH);
    return "'sha256-" +
           std::string(reinterpret_cast<const char*>(encoded.data()),
                       static_cast<std::size_t>(length)) +
           "'";
}

}  // namespace corvella_shell::tools
