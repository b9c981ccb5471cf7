#pragma once
// minisign public keys and signatures: reading them, and verifying a
// signature while the signed file streams past.
//
// The formats are minisign's (https://jedisct1.github.io/minisign/):
// - a public-key file is two lines, an untrusted comment and the Base64 of
//     "Ed" | key id (8 bytes) | Ed25519 public key (32 bytes);
// - a signature file is four lines: an untrusted comment; the Base64 of
//     algorithm (2 bytes) | key id (8 bytes) | Ed25519 signature (64 bytes);
//   "trusted comment: " and the trusted comment; the Base64 of the global
//   signature, Ed25519 over the signature's 64 bytes followed by the trusted
//   comment.
// Algorithm "ED" signs the BLAKE2b-512 hash of the file (minisign's default);
// "Ed", the legacy form, signs the file's bytes themselves.
//
// Every reader here is a pure function of its input, so that a fuzzer can
// drive it.

#include <sodium.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework::self_update {

using KeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<unsigned char, 32> key{};
};

enum class SignatureAlgorithm { Legacy, Prehashed };

struct MinisignSignature {
    SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
    KeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature{};
};

// A public-key file as `minisign -G` writes it.
Result<MinisignPublicKey> parse_public_key_file(std::string_view file);

// The Base64 text of a public-key file (the form the updater settings carry).
Result<MinisignPublicKey> parse_encoded_public_key(std::string_view base64_file);

// A signature file as `minisign -S` writes it.
Result<MinisignSignature> parse_signature_file(std::string_view file);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string key_id_text(const KeyId& key_id);

// One signature being checked against the bytes of the signed file, fed in
// order as they arrive. A prehashed signature keeps only the running hash,
// so memory stays flat whatever the file's size.
class SignatureCheck {
  public:
    // Fails at once when the signature names another key than `key`.
    static Result<SignatureCheck> start(const MinisignPublicKey& key, MinisignSignature signature);

    // The legacy form signs the file itself: finish() needs all of it.
    bool needs_whole_file() const { return signature_.algorithm == SignatureAlgorithm::Legacy; }

    // The next bytes of the file (ignored by the legacy form).
    void update(std::span<const unsigned char> bytes);

    // Verifies the global signature over the trusted comment. It needs none
    // of the file, so the comment can be trusted before the file is fetched.
    Status verify_trusted_comment() const;

    // Verifies the file signature, then the global signature over the
    // trusted comment. `whole_file` is the whole file for the legacy form and
    // ignored otherwise.
    Status finish(std::span<const unsigned char> whole_file = {});

    const std::string& trusted_comment() const { return signature_.trusted_comment; }

  private:
    SignatureCheck(const MinisignPublicKey& key, MinisignSignature signature);

    MinisignPublicKey key_;
    MinisignSignature signature_;
    crypto_generichash_state hash_{};
};

// Parses nothing: verifies `file` in one go against an already parsed key
// and signature.
Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const unsigned char> file);

}  // namespace corvella_shell::framework::self_update
