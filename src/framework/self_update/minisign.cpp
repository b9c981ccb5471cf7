/*
 * Reads minisign public-key and signature files into fixed-size byte arrays and verifies Ed25519
 * signatures with libsodium. Both readers split the text into lines, check comment prefixes and
 * lengths, and Base64-decode the key or signature line to an exact size before copying fields out
 * by offset. SignatureCheck::start refuses a signature whose key id differs from the key's. The
 * caller then feeds the file to update() in order and calls finish(), which checks the file
 * signature and then the global signature over the trusted comment. verify_signature runs that
 * same sequence over a file already in memory.
 */
#include "framework/self_update/minisign.hpp"

#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <vector>

#include "framework/self_update/base64.hpp"

namespace corvella_shell::framework::self_update {
namespace {

constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";
constexpr std::string_view KEY_ALGORITHM = "Ed";
constexpr std::string_view LEGACY_ALGORITHM = "Ed";
constexpr std::string_view PREHASHED_ALGORITHM = "ED";
// Every decoded key or signature line starts with this two-byte algorithm tag, so field offsets
// are counted from it.
constexpr std::size_t ALGORITHM_BYTES = 2;
// minisign refuses comment lines longer than this.
constexpr std::size_t COMMENT_MAX_BYTES = 1024;

// start() calls this before any other libsodium use.
void ensure_sodium() {
    // Thread-safe and idempotent; it only fails when the system has no
    // source of randomness, which verification does not need.
    [[maybe_unused]] const int ready = sodium_init();
}

// The lines of a small text file: "\n" or "\r\n" endings, the last line's
// ending optional.
std::vector<std::string_view> split_lines(std::string_view text) {
    // "a\r\nb" gives "a" and "b". "a\n" gives only "a", since the loop stops once nothing is left.
    // "a\n\nb" keeps an empty middle line, which then fails the callers' exact line counts. Empty
    // input gives no lines.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

Status check_comment_line(std::string_view line, std::string_view prefix, std::string_view what) {
    // The prefix is checked first. The length limit counts the whole line, prefix included.
    if (!line.starts_with(prefix)) {
        return fail(fmt::format("the {} does not start with \"{}\"", what, prefix));
    }
    if (line.size() > COMMENT_MAX_BYTES) {
        return fail(fmt::format("the {} is longer than {} bytes", what, COMMENT_MAX_BYTES));
    }
    return {};
}

// The Base64 line of a key or signature, decoded to exactly `size` bytes.
Result<std::string> decode_line(std::string_view line, std::size_t size, std::string_view what) {
    // The exact size check keeps extra or missing bytes from shifting the fields that are copied
    // out by offset later.
    std::optional<std::string> bytes = decode_base64(line);
    if (!bytes) {
        return fail(fmt::format("the {} is not Base64", what));
    }
    if (bytes->size() != size) {
        return fail(fmt::format("the {} has {} bytes instead of {}", what, bytes->size(), size));
    }
    return *std::move(bytes);
}

// Reads exactly N bytes from `from`. Callers pass only substrings of lines whose total length
// decode_line has fixed, so each substring holds at least N bytes.
template <std::size_t N>
void copy_bytes(std::array<unsigned char, N>& to, std::string_view from) {
    std::memcpy(to.data(), from.data(), N);
}

}  // namespace

Result<MinisignPublicKey> parse_public_key_file(std::string_view file) {
    const std::vector<std::string_view> lines = split_lines(file);
    // The count is exact. A file ending in a single newline still gives two lines, but a blank
    // line adds a third and fails.
    if (lines.size() != 2) {
        return fail("the update public key is not a two-line minisign public-key file");
    }
    if (Status comment = check_comment_line(lines[0], UNTRUSTED_PREFIX, "public key's comment");
        !comment) {
        return std::unexpected(comment.error());
    }
    MinisignPublicKey key;
    // 2 + 8 + 32 = 42 bytes.
    Result<std::string> bytes = decode_line(
        lines[1], ALGORITHM_BYTES + key.key_id.size() + key.key.size(), "public key line");
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    const std::string_view raw = *bytes;
    // A key line must carry the "Ed" tag; the "ED" tag is accepted only on signature lines.
    if (raw.substr(0, ALGORITHM_BYTES) != KEY_ALGORITHM) {
        return fail("the update public key is not an Ed25519 minisign key");
    }
    // Bytes 2 to 9 are the key id, and bytes 10 to 41 are the public key.
    copy_bytes(key.key_id, raw.substr(ALGORITHM_BYTES));
    copy_bytes(key.key, raw.substr(ALGORITHM_BYTES + key.key_id.size()));
    return key;
}

Result<MinisignPublicKey> parse_encoded_public_key(std::string_view base64_file) {
    // The whole two-line file is decoded to text here; its second line is then Base64 again and is
    // decoded by parse_public_key_file.
    std::optional<std::string> file = decode_base64(base64_file);
    if (!file) {
        return fail("the update public key is not Base64");
    }
    return parse_public_key_file(*file);
}

Result<MinisignSignature> parse_signature_file(std::string_view file) {
    const std::vector<std::string_view> lines = split_lines(file);
    if (lines.size() != 4) {
        return fail("the signature is not a four-line minisign signature file");
    }
    if (Status comment = check_comment_line(lines[0], UNTRUSTED_PREFIX, "signature's first line");
        !comment) {
        return std::unexpected(comment.error());
    }
    if (Status comment =
            check_comment_line(lines[2], TRUSTED_PREFIX, "signature's trusted comment");
        !comment) {
        return std::unexpected(comment.error());
    }
    MinisignSignature signature;
    // 2 + 8 + 64 = 74 bytes.
    Result<std::string> line = decode_line(
        lines[1], ALGORITHM_BYTES + signature.key_id.size() + signature.signature.size(),
        "signature line");
    if (!line) {
        return std::unexpected(line.error());
    }
    const std::string_view algorithm = std::string_view(*line).substr(0, ALGORITHM_BYTES);
    // "ED" marks a signature over the file's BLAKE2b-512 hash, and "Ed" one over the raw bytes;
    // any other tag fails.
    if (algorithm == PREHASHED_ALGORITHM) {
        signature.algorithm = SignatureAlgorithm::Prehashed;
    } else if (algorithm == LEGACY_ALGORITHM) {
        signature.algorithm = SignatureAlgorithm::Legacy;
    } else {
        return fail("the signature uses an algorithm other than Ed25519");
    }
    copy_bytes(signature.key_id, std::string_view(*line).substr(ALGORITHM_BYTES));
    copy_bytes(signature.signature,
               std::string_view(*line).substr(ALGORITHM_BYTES + signature.key_id.size()));
    // The prefix is dropped. verify_trusted_comment appends exactly these remaining bytes after
    // the 64 signature bytes.
    signature.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    Result<std::string> global =
        decode_line(lines[3], signature.global_signature.size(), "global signature line");
    if (!global) {
        return std::unexpected(global.error());
    }
    copy_bytes(signature.global_signature, *global);
    return signature;
}

// Bytes 01 02 03 04 05 06 07 08 print as "0807060504030201".
std::string key_id_text(const KeyId& key_id) {
    // minisign reads the eight bytes as a little-endian number.
    std::string text;
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        text += fmt::format("{:02X}", *byte);
    }
    return text;
}

SignatureCheck::SignatureCheck(const MinisignPublicKey& key, MinisignSignature signature)
    : key_(key), signature_(std::move(signature)) {
    // The hash is started for both forms, although update() feeds it only in the prehashed form.
    // The 64-byte output length is the BLAKE2b-512 size the prehashed form signs.
    crypto_generichash_init(&hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

Result<SignatureCheck> SignatureCheck::start(const MinisignPublicKey& key,
                                             MinisignSignature signature) {
    ensure_sodium();
    // Comparing key ids before any cryptography gives a message that names both keys.
    if (signature.key_id != key.key_id) {
        return fail(fmt::format("the signature was made with key {}, not with the update key {}",
                                key_id_text(signature.key_id), key_id_text(key.key_id)));
    }
    return SignatureCheck(key, std::move(signature));
}

void SignatureCheck::update(std::span<const unsigned char> bytes) {
    // In the legacy form the bytes are dropped here, so the caller must keep the whole file for
    // finish().
    if (!needs_whole_file()) {
        crypto_generichash_update(&hash_, bytes.data(), bytes.size());
    }
}

Status SignatureCheck::finish(std::span<const unsigned char> whole_file) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    std::span<const unsigned char> signed_bytes = whole_file;
    // Finalising consumes the hash state, so finish() must follow the last update() and run only
    // once.
    if (!needs_whole_file()) {
        crypto_generichash_final(&hash_, digest.data(), digest.size());
        signed_bytes = digest;
    }
    // The signature from line two is checked against either the 64-byte digest or the whole file.
    if (crypto_sign_verify_detached(signature_.signature.data(), signed_bytes.data(),
                                    signed_bytes.size(), key_.key.data()) != 0) {
        return fail("the package's signature is not valid for the update key");
    }
    // The trusted comment is checked only after the file signature passes; each failure returns
    // its own message.
    return verify_trusted_comment();
}

Status SignatureCheck::verify_trusted_comment() const {
    // For a 13-byte trusted comment, the message is 64 + 13 = 77 bytes.
    std::vector<unsigned char> global_message(signature_.signature.begin(),
                                              signature_.signature.end());
    global_message.insert(global_message.end(), signature_.trusted_comment.begin(),
                          signature_.trusted_comment.end());
    if (crypto_sign_verify_detached(signature_.global_signature.data(), global_message.data(),
                                    global_message.size(), key_.key.data()) != 0) {
        return fail("the signature's trusted comment is not signed by the update key");
    }
    return {};
}

Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const unsigned char> file) {
    Result<SignatureCheck> check = SignatureCheck::start(key, signature);
    if (!check) {
        return std::unexpected(check.error());
    }
    // The same span serves both forms. In the prehashed form it feeds the hash and finish()
    // ignores it. In the legacy form update() ignores it and finish() verifies it.
    check->update(file);
    return check->finish(file);
}

}  // namespace corvella_shell::framework::self_update
