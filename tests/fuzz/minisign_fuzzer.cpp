// libFuzzer target for the update's minisign readers: the public key (a
// setting or a file) and the signature file served beside the package, the
// signature check they feed, and the rule for the signed release comment.
//
// The first input byte picks the reader; the rest is its input. Properties:
// - Base64 that reads writes back (with padding) to a text that reads to the
//   same bytes, with or without its padding;
// - a key file reads exactly when its Base64 form (the settings' form) does,
//   to the same key; a key or signature that reads, written back in the
//   file's own layout, reads back the same (with "\r\n" line endings where
//   the trusted comment itself ends in "\r");
// - a signature file followed by a NUL byte and the signed bytes: the check
//   in one go and the check fed in pieces agree, and neither passes unless
//   the bytes are the very file that the test key signed, with its trusted
//   comment (no mutation forges a signature); the trusted comment alone
//   verifies exactly when it is that comment, and whenever the whole check
//   passes;
// - an offered version, a line feed and a release comment: the comment is
//   taken exactly when it reads "corvella <version> linux-x86_64 <package>"
//   with a package word without spaces and a version that is the offered
//   one as semantic-version text; a refusal says why.

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/semver.hpp"
#include "framework/self_update/base64.hpp"
#include "framework/self_update/minisign.hpp"
#include "framework/self_update/release_comment.hpp"

namespace {

using namespace corvella_shell::framework::self_update;

// tests/fixtures/update-test-key/minisign.pub, and the one file and trusted
// comment it signed for the seeds of corpus/minisign_fuzzer/.
constexpr std::string_view TEST_KEY =
    "untrusted comment: minisign public key 9A88BE9376232371\n"
    "RWRxIyN2k76ImqsJd3etS8CbAPKLdj4g3yCMjESS6GVqUEN/9wDp7lZG\n";
constexpr std::string_view SIGNED_FILE = "corvella package bytes\n";
constexpr std::string_view SIGNED_COMMENT = "corvella unit test";

enum Reader : std::uint8_t { Base64Text, KeyFile, SignatureAndFile, ReleaseComment, READERS };
constexpr std::string_view TARGET = "linux-x86_64";

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string encode_base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes_of(bytes).data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

template <std::size_t N>
std::string_view as_text(const std::array<unsigned char, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

void check_base64(std::string_view text) {
    const std::optional<std::string> bytes = decode_base64(text);
    if (!bytes) {
        return;
    }
    std::string written = encode_base64(*bytes);
    if (decode_base64(written) != bytes) {
        fail("Base64 written back reads to other bytes", text);
    }
    while (written.ends_with('=')) {
        written.pop_back();
    }
    if (decode_base64(written) != bytes) {
        fail("Base64 without its padding reads to other bytes", text);
    }
}

void check_key_file(std::string_view file) {
    const auto key = parse_public_key_file(file);
    const auto encoded = parse_encoded_public_key(encode_base64(file));
    if (key.has_value() != encoded.has_value() ||
        (key && (key->key_id != encoded->key_id || key->key != encoded->key))) {
        fail("a key file and its settings form read differently", file);
    }
    if (!key) {
        if (key.error().message.empty()) {
            fail("a key was refused without saying why", file);
        }
        return;
    }
    const std::string written =
        "untrusted comment: minisign public key " + key_id_text(key->key_id) + "\n" +
        encode_base64("Ed" + std::string(as_text(key->key_id)) + std::string(as_text(key->key))) +
        "\n";
    const auto again = parse_public_key_file(written);
    if (!again || again->key_id != key->key_id || again->key != key->key) {
        fail("a key written back does not read back the same", file);
    }
}

// The signature file with lines ending in `newline` ("\n" or "\r\n").
std::string write_signature(const MinisignSignature& signature, std::string_view newline) {
    const std::string algorithm =
        signature.algorithm == SignatureAlgorithm::Prehashed ? "ED" : "Ed";
    const std::string end(newline);
    return "untrusted comment: signature from minisign secret key" + end +
           encode_base64(algorithm + std::string(as_text(signature.key_id)) +
                         std::string(as_text(signature.signature))) +
           end + "trusted comment: " + signature.trusted_comment + end +
           encode_base64(std::string(as_text(signature.global_signature))) + end;
}

bool same_signature(const MinisignSignature& a, const MinisignSignature& b) {
    return a.algorithm == b.algorithm && a.key_id == b.key_id && a.signature == b.signature &&
           a.trusted_comment == b.trusted_comment && a.global_signature == b.global_signature;
}

// A line may end in "\r\n", so a trusted comment that itself ends in "\r"
// (read from such a line) can be written back only with "\r\n" endings.
void check_written_back(const MinisignSignature& signature, std::string_view file) {
    for (const std::string_view newline : {"\n", "\r\n"}) {
        if (newline == "\n" && signature.trusted_comment.ends_with('\r')) {
            continue;
        }
        const auto again = parse_signature_file(write_signature(signature, newline));
        if (!again || !same_signature(*again, signature)) {
            fail("a signature written back does not read back the same", file);
        }
    }
}

// The check as the updater runs it while the package downloads: in pieces.
corvella_shell::Status check_in_pieces(const MinisignPublicKey& key,
                                       const MinisignSignature& signature, std::string_view file,
                                       std::size_t piece) {
    auto check = SignatureCheck::start(key, signature);
    if (!check) {
        return std::unexpected(check.error());
    }
    for (std::size_t offset = 0; offset < file.size(); offset += piece) {
        check->update(bytes_of(file.substr(offset, piece)));
    }
    return check->finish(bytes_of(file));
}

void check_signature(std::string_view input) {
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view signature_file = input.substr(0, split);
    const std::string_view file = input.substr(std::min(split + 1, input.size()));

    const auto signature = parse_signature_file(signature_file);
    if (!signature) {
        if (signature.error().message.empty()) {
            fail("a signature was refused without saying why", signature_file);
        }
        return;
    }
    check_written_back(*signature, signature_file);

    const auto key = parse_public_key_file(TEST_KEY);
    const auto whole = verify_signature(*key, *signature, bytes_of(file));
    const std::size_t piece = 1 + file.size() % 7;
    const auto streamed = check_in_pieces(*key, *signature, file, piece);
    if (whole.has_value() != streamed.has_value()) {
        fail("the check in pieces and in one go disagree", input);
    }
    if (whole && (file != SIGNED_FILE || signature->trusted_comment != SIGNED_COMMENT)) {
        fail("a signature passed for bytes or a comment that the key never signed", input);
    }
    const auto check = SignatureCheck::start(*key, *signature);
    if (check) {
        const bool comment_verified = check->verify_trusted_comment().has_value();
        if (comment_verified && signature->trusted_comment != SIGNED_COMMENT) {
            fail("a trusted comment passed that the key never signed", input);
        }
        if (whole && !comment_verified) {
            fail("the whole check passed but its trusted comment alone did not", input);
        }
    }
}

// The same offer in the comment's words, by another route than the
// checker's: fixed prefix and suffix around the version, the package word
// last.
bool names_the_offer(std::string_view comment, std::string_view offered) {
    const std::size_t last_space = comment.rfind(' ');
    if (last_space == std::string_view::npos) {
        return false;
    }
    const std::string_view package = comment.substr(last_space + 1);
    const std::string_view rest = comment.substr(0, last_space);
    const std::string prefix = "corvella ";
    const std::string suffix = " " + std::string(TARGET);
    if (package.empty() || !rest.starts_with(prefix) || !rest.ends_with(suffix) ||
        rest.size() < prefix.size() + suffix.size()) {
        return false;
    }
    const std::string_view version =
        rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size());
    const auto signed_version = corvella_shell::parse_manifest_version(version);
    const auto offered_version = corvella_shell::parse_manifest_version(offered);
    return version.find(' ') == std::string_view::npos && signed_version && offered_version &&
           signed_version->to_string() == offered_version->to_string();
}

void check_release_comment_rule(std::string_view input) {
    const std::size_t split = std::min(input.find('\n'), input.size());
    const std::string_view offered = input.substr(0, split);
    const std::string_view comment = input.substr(std::min(split + 1, input.size()));
    const corvella_shell::Status checked = check_release_comment(comment, offered, TARGET);
    if (checked.has_value() != names_the_offer(comment, offered)) {
        fail(checked ? "a release comment was taken that does not name the offer"
                     : "a release comment that names the offer was refused",
             input);
    }
    if (!checked && checked.error().message.empty()) {
        fail("a release comment was refused without saying why", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % READERS) {
        case Base64Text:
            check_base64(input);
            break;
        case KeyFile:
            check_key_file(input);
            break;
        case ReleaseComment:
            check_release_comment_rule(input);
            break;
        default:
            check_signature(input);
            break;
    }
    return 0;
}
