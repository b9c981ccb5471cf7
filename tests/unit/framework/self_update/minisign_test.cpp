/*
 * Tests minisign public key and signature parsing, Ed25519 verification over whole and streamed
 * messages, and the Base64 decoder they rest on. Keys come from fixture files under the source
 * tree. The two signature files are kept inline, one in the prehashed form and one in the legacy
 * form, both made over MESSAGE with the fixture key. verify() parses a signature file and checks
 * it against test_key(). SignatureCheck is driven by start, then update for each chunk, then
 * finish, and verify_trusted_comment can run before any message bytes arrive. The parameterised
 * refusal suites feed broken keys and signatures and look for a fragment of the error text.
 */
#include "framework/self_update/minisign.hpp"

#include <gtest/gtest.h>

#include "framework/facilities/file_io.hpp"
#include "framework/self_update/base64.hpp"

namespace corvella_shell::framework::self_update {
namespace {

// CORVELLA_SOURCE_DIR must be defined by the build, because every fixture path is resolved against
// it.
const std::filesystem::path SOURCE = CORVELLA_SOURCE_DIR;

// Made with `minisign -S` (and `-S -l` for the legacy form) with the test key
// of tests/fixtures/update-test-key over MESSAGE.
constexpr std::string_view MESSAGE = "corvella package bytes\n";
// Four lines: untrusted comment, signature line, trusted comment and global signature. The refusal
// cases edit them by 0-based line index, so the order matters.
constexpr std::string_view PREHASHED =
    "untrusted comment: signature from minisign secret key\n"
    "RURxIyN2k76Ims0q1XHbomgFFhBkdY9rs/8QeVPI/HLMfYLqkxsHjJi1XlZAdPdOBj6xMpHj4xwv6Nb/"
    "AtSprllCsMh82E3kJgU=\n"
    "trusted comment: corvella unit test\n"
    "E2LYvEpX2HXxAQL/kvXfj2524rDreoIJ7Cg+TTCkN6FcCf14btXGxWzNtF7ObgAkxAjlwp6By3KZ/UA7+cpHAA==\n";
constexpr std::string_view LEGACY =
    "untrusted comment: signature from minisign secret key\n"
    "RWRxIyN2k76Iml5sRSdhiResfLMe5V2U7JQKSKcCueS8+y9ogXc2b1AE0uEqIN/PnWaCYy/30Fb3bFTEsGiGeZj1/"
    "cpX/r0Mkgo=\n"
    "trusted comment: corvella unit test\n"
    "hMDla1oC1kldgr6e0yaehi0m9uuTRzAuNR+omXjP5G9DzQoJxFSdRDG0rX8CKkmA4u58dGbOCUb0HJPxPTc/Cg==\n";

// A file that can't be read gives an empty string, so a missing fixture shows up as a parse
// failure in the test that reads it.
std::string fixture(const std::filesystem::path& relative) {
    return facilities::read_file(SOURCE / relative).value_or("");
}

MinisignPublicKey test_key() {
    // Dereferences without a check, so the fixture key must parse.
    // ReadsTheKeyFilesAndTheSettingsForm asserts that it does.
    return *parse_public_key_file(fixture("tests/fixtures/update-test-key/minisign.pub"));
}

// Views the text's bytes without copying, so the span is valid only while the text it views lives.
std::span<const unsigned char> bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A parse failure is returned as is, so callers read parse and verify refusals through the same
// Status.
Status verify(std::string_view signature_file, std::string_view message) {
    Result<MinisignSignature> signature = parse_signature_file(signature_file);
    if (!signature) {
        return std::unexpected(signature.error());
    }
    return verify_signature(test_key(), *signature, bytes(message));
}

TEST(MinisignKeyTest, ReadsTheKeyFilesAndTheSettingsForm) {
    const Result<MinisignPublicKey> file =
        parse_public_key_file(fixture("tests/fixtures/update-test-key/minisign.pub"));
    ASSERT_TRUE(file.has_value()) << file.error().display();
    EXPECT_EQ(key_id_text(file->key_id), "9A88BE9376232371");

    // The settings form is one encoded key. Only the first 152 characters of the file are kept,
    // and anything after them is cut off.
    const Result<MinisignPublicKey> encoded = parse_encoded_public_key(
        fixture("tests/fixtures/update-test-key/update-public-key.txt").substr(0, 152));
    ASSERT_TRUE(encoded.has_value()) << encoded.error().display();
    EXPECT_EQ(encoded->key_id, file->key_id);
    EXPECT_EQ(encoded->key, file->key);

    // The shipped key must parse and must carry a different key id from the test key.
    const Result<MinisignPublicKey> product =
        parse_encoded_public_key(fixture("config/update-public-key.txt").substr(0, 152));
    ASSERT_TRUE(product.has_value()) << product.error().display();
    EXPECT_NE(product->key_id, file->key_id);
}

struct BadInput {
    std::string name;
    std::string text;
    std::string error;
};

class MinisignKeyRefusalTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(MinisignKeyRefusalTest, SaysWhy) {
    const Result<MinisignPublicKey> key = parse_public_key_file(GetParam().text);
    ASSERT_FALSE(key.has_value());
    EXPECT_NE(key.error().display().find(GetParam().error), std::string::npos)
        << key.error().display();
}

// A well-formed key line. Each BAD_KEYS entry cuts or alters it so that exactly one check fails.
const std::string KEY_LINE = "RWRxIyN2k76ImqsJd3etS8CbAPKLdj4g3yCMjESS6GVqUEN/9wDp7lZG";

// Base64 gives 3 bytes per 4 characters. The 56-character KEY_LINE yields the 42 bytes required,
// while ShortKey's 52 characters yield only 39. NotEd25519 changes just the first three
// characters, which alters the leading bytes that the algorithm is read from.
const BadInput BAD_KEYS[] = {
    {"Empty", "", "two-line"},
    {"OneLine", KEY_LINE + "\n", "two-line"},
    {"NoCommentPrefix", "comment\n" + KEY_LINE + "\n", "does not start with"},
    {"NotBase64", "untrusted comment: k\n" + KEY_LINE.substr(0, 55) + "*\n", "not Base64"},
    {"ShortKey", "untrusted comment: k\n" + KEY_LINE.substr(0, 52) + "\n", "bytes instead of 42"},
    {"NotEd25519", "untrusted comment: k\nRUR" + KEY_LINE.substr(3) + "\n", "not an Ed25519"},
};

INSTANTIATE_TEST_SUITE_P(Keys, MinisignKeyRefusalTest, ::testing::ValuesIn(BAD_KEYS),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(MinisignSignatureTest, VerifiesBothFormsAndRefusesAnyChange) {
    EXPECT_TRUE(verify(PREHASHED, MESSAGE).has_value());
    EXPECT_TRUE(verify(LEGACY, MESSAGE).has_value());
    // A one-character change to the message must fail with a "not valid" error in both forms.
    for (std::string_view signature : {PREHASHED, LEGACY}) {
        const Status changed = verify(signature, "corvella package bytes!\n");
        ASSERT_FALSE(changed.has_value());
        EXPECT_NE(changed.error().display().find("not valid"), std::string::npos);
    }
}

TEST(MinisignSignatureTest, AcceptsCrLfAndAMissingLastLineEnd) {
    std::string crlf;
    // Turns every LF into CRLF, the last one included.
    for (char c : PREHASHED) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_TRUE(verify(crlf, MESSAGE).has_value());
    // Drops only the final newline.
    EXPECT_TRUE(verify(PREHASHED.substr(0, PREHASHED.size() - 1), MESSAGE).has_value());
}

TEST(MinisignSignatureTest, StreamedBytesVerifyAsOne) {
    Result<SignatureCheck> check =
        SignatureCheck::start(test_key(), *parse_signature_file(PREHASHED));
    ASSERT_TRUE(check.has_value());
    // Feeds one byte per update call, so the result must not depend on how the message is split.
    for (char c : MESSAGE) {
        check->update(bytes(std::string_view(&c, 1)));
    }
    EXPECT_TRUE(check->finish().has_value());
    EXPECT_EQ(check->trusted_comment(), "corvella unit test");
}

TEST(MinisignSignatureTest, TheTrustedCommentIsSigned) {
    std::string tampered(PREHASHED);
    // Replaces the 4 characters "unit" with "UNIT". Length and the other lines stay the same, so
    // only the signature over the comment can catch the change.
    tampered.replace(tampered.find("unit test"), 4, "UNIT");
    const Status verified = verify(tampered, MESSAGE);
    ASSERT_FALSE(verified.has_value());
    EXPECT_NE(verified.error().display().find("trusted comment"), std::string::npos);
}

// The comment can be trusted before any byte of the file is there; an
// edited one is refused just as early.
TEST(MinisignSignatureTest, TheTrustedCommentVerifiesWithoutTheFile) {
    for (std::string_view signature : {PREHASHED, LEGACY}) {
        const Result<SignatureCheck> check =
            SignatureCheck::start(test_key(), *parse_signature_file(signature));
        ASSERT_TRUE(check.has_value());
        EXPECT_TRUE(check->verify_trusted_comment().has_value());

        std::string tampered(signature);
        tampered.replace(tampered.find("unit test"), 4, "UNIT");
        const Result<SignatureCheck> edited =
            SignatureCheck::start(test_key(), *parse_signature_file(tampered));
        ASSERT_TRUE(edited.has_value());
        const Status verified = edited->verify_trusted_comment();
        ASSERT_FALSE(verified.has_value());
        EXPECT_EQ(verified.error().display(),
                  "the signature's trusted comment is not signed by the update key");
    }
}

TEST(MinisignSignatureTest, AnotherKeysSignatureIsRefusedByKeyId) {
    MinisignSignature signature = *parse_signature_file(PREHASHED);
    // Flipping one key id byte leaves the signature bytes intact. start must refuse on the id
    // alone and name the expected key id.
    signature.key_id[0] ^= 0xff;
    const Result<SignatureCheck> check = SignatureCheck::start(test_key(), signature);
    ASSERT_FALSE(check.has_value());
    EXPECT_NE(check.error().display().find("not with the update key 9A88BE9376232371"),
              std::string::npos)
        << check.error().display();
}

class MinisignSignatureRefusalTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(MinisignSignatureRefusalTest, SaysWhy) {
    const Result<MinisignSignature> signature = parse_signature_file(GetParam().text);
    ASSERT_FALSE(signature.has_value());
    EXPECT_NE(signature.error().display().find(GetParam().error), std::string::npos)
        << signature.error().display();
}

// Replaces line number index (0-based) of PREHASHED. Each loop step moves start just past the next
// newline, and the replace stops before the following newline, so that line's end stays.
std::string with_line(std::size_t index, const std::string& line) {
    std::string text(PREHASHED);
    std::size_t start = 0;
    for (std::size_t skipped = 0; skipped < index; ++skipped) {
        start = text.find('\n', start) + 1;
    }
    return text.replace(start, text.find('\n', start) - start, line);
}

// ThreeLines keeps the text up to, but not including, the newline before the last line.
// ShortSignature's 16 characters give 12 bytes, not 74. UnknownAlgorithm swaps the first two
// characters of the signature line for "Xk" and keeps the 98 that follow, so the line's length is
// unchanged.
const BadInput BAD_SIGNATURES[] = {
    {"ThreeLines", std::string(PREHASHED.substr(0, PREHASHED.rfind('\n', PREHASHED.size() - 2))),
     "four-line"},
    {"NoUntrustedComment", with_line(0, "signature from minisign"), "does not start with"},
    {"NoTrustedComment", with_line(2, "corvella unit test"), "does not start with"},
    {"LongTrustedComment", with_line(2, "trusted comment: " + std::string(1100, 'x')),
     "longer than 1024 bytes"},
    {"SignatureNotBase64", with_line(1, "RUR*"), "signature line is not Base64"},
    {"ShortSignature", with_line(1, "RURxIyN2k76Ims0q"), "bytes instead of 74"},
    {"UnknownAlgorithm",
     with_line(1, "Xk" + std::string(PREHASHED.substr(PREHASHED.find("\nRUR") + 3, 98))),
     "other than Ed25519"},
    {"ShortGlobalSignature", with_line(3, "E2LYvEpX"), "global signature line has"},
};

INSTANTIATE_TEST_SUITE_P(Signatures, MinisignSignatureRefusalTest,
                         ::testing::ValuesIn(BAD_SIGNATURES),
                         [](const auto& case_info) { return case_info.param.name; });

// Padding may be left off, and empty input decodes to empty. Spaces, line ends and the URL-safe
// "-" and "_" are all refused.
TEST(Base64Test, PaddingIsOptionalAndNothingElseIsAllowed) {
    EXPECT_EQ(decode_base64("Y29y"), "cor");
    EXPECT_EQ(decode_base64("Y28="), "co");
    EXPECT_EQ(decode_base64("Y28"), "co");
    EXPECT_EQ(decode_base64(""), "");
    EXPECT_FALSE(decode_base64("Y2 9y").has_value());
    EXPECT_FALSE(decode_base64("Y29y\n").has_value());
    EXPECT_FALSE(decode_base64("Y-_y").has_value());
}

}  // namespace
}  // namespace corvella_shell::framework::self_update
