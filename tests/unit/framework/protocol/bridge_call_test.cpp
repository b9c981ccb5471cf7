/*
 * Covers the bridge call wire format: the secret, a newline, then a JSON object with string
 * address and command and optional args. read_bridge_call pulls the body through a ReadChunk
 * callback, and these tests check that it stops reading early when the secret is wrong or the size
 * cap is passed. parse_bridge_call judges the JSON alone against a nesting limit. bridge_reply
 * wraps an outcome and a value for the page.
 */
#include "framework/protocol/bridge_call.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvella_shell::framework {
namespace {

const std::string SECRET = "00112233445566778899aabbccddeeff";

// A request body served in small pieces, counting what was read.
struct CountingBody {
    std::string body;
    std::size_t handed_out = 0;

    ReadChunk reader() {
        return [this](char* buffer, std::size_t size) -> std::ptrdiff_t {
            // Hands out at most 7 bytes per call, so the reader must assemble the secret and the
            // JSON across many short reads; it returns 0 once the whole body has been handed out.
            const std::size_t count = std::min({size, body.size() - handed_out, std::size_t{7}});
            std::copy_n(body.data() + handed_out, count, buffer);
            handed_out += count;
            return static_cast<std::ptrdiff_t>(count);
        };
    }
};

std::optional<BridgeCall> read_body(const std::string& body) {
    CountingBody counting{body};
    return read_bridge_call(counting.reader(), SECRET);
}

// Builds depth opening brackets followed by as many closing ones, so nested(2) is [[]], an array
// nested depth levels deep.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(BridgeCallTest, ReadsACallThatCarriesTheSecret) {
    std::optional<BridgeCall> call =
        read_body(SECRET +
                  "\n{\"address\":\"https://corvella.test/login\",\"command\":\"credentials_save\","
                  "\"args\":{\"phone\":\"1\"}}");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->address, "https://corvella.test/login");
    EXPECT_EQ(call->command, "credentials_save");
    EXPECT_EQ(call->args, nlohmann::json({{"phone", "1"}}));

    std::optional<BridgeCall> bare =
        read_body(SECRET + "\n{\"address\":\"a:b\",\"command\":\"credentials_load\"}");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, nlohmann::json::object()) << "missing args are an empty object";
}

TEST(BridgeCallTest, RefusesAnythingElse) {
    const std::string json = R"({"address":"a:b","command":"credentials_load"})";
    // Each body is refused for one reason: it is empty; it has no secret line; the secret has no
    // newline or is followed by a space; the secret differs by one character or is one longer; the
    // secret line is empty; JSON is missing or invalid; text trails the JSON; the address is
    // missing or not a string; the command is not a string; or an array stands in for the object.
    const std::string refused[] = {
        "",
        json,
        SECRET + json,
        SECRET + " " + json,
        "00112233445566778899aabbccddeefe\n" + json,
        "00112233445566778899aabbccddeeff0\n" + json,
        "\n" + json,
        SECRET + "\n",
        SECRET + "\nnot json",
        SECRET + "\n" + json + "x",
        SECRET + R"(
{"command":"credentials_load"})",
        SECRET + R"(
{"address":7,"command":"credentials_load"})",
        SECRET + R"(
{"address":"a:b","command":7})",
        SECRET + R"(
["a:b","credentials_load"])",
    };
    for (const std::string& body : refused) {
        EXPECT_FALSE(read_body(body)) << body;
    }
}

TEST(BridgeCallTest, ABodyWithoutTheSecretIsRefusedAfterReadingOnlyThatMuch) {
    CountingBody counting{"ffffffffffffffffffffffffffffffff\n" + std::string(1 << 20, '[')};
    EXPECT_FALSE(read_bridge_call(counting.reader(), SECRET));
    // The wrong secret is rejected after exactly 33 bytes, the secret plus its newline, so the
    // megabyte of brackets behind it is never read.
    EXPECT_EQ(counting.handed_out, SECRET.size() + 1);
}

TEST(BridgeCallTest, RefusesABodyOverTheCap) {
    const std::string head = SECRET + "\n{\"address\":\"a:b\",\"command\":\"c\",\"args\":\"";
    const std::string tail = "\"}";
    // Pads the args string so the whole body is exactly MAX_CALL_BYTES, the largest accepted size;
    // one more x makes it refused.
    const std::string fits =
        head + std::string(MAX_CALL_BYTES - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(fits.size(), MAX_CALL_BYTES);
    EXPECT_TRUE(read_body(fits));
    const std::string over =
        head + std::string(MAX_CALL_BYTES - head.size() - tail.size() + 1, 'x') + tail;
    CountingBody counting{over + std::string(1 << 20, 'x')};
    EXPECT_FALSE(read_bridge_call(counting.reader(), SECRET));
    // The bound lets a read run somewhat past the cap, but not through the megabyte of padding
    // behind it.
    EXPECT_LT(counting.handed_out, MAX_CALL_BYTES + 20000) << "stops reading at the cap";
}

TEST(BridgeCallTest, RefusesNestingDeeperThanTheLimit) {
    // The call object is one level; its args take the rest.
    const auto with_args = [](const std::string& args) {
        return R"({"address":"a:b","command":"c","args":)" + args + "}";
    };
    // The outer object counts as one level, so args nested MAX_CALL_DEPTH - 1 deep reach the limit
    // exactly and MAX_CALL_DEPTH deep pass it.
    EXPECT_TRUE(parse_bridge_call(with_args(nested(MAX_CALL_DEPTH - 1))));
    EXPECT_FALSE(parse_bridge_call(with_args(nested(MAX_CALL_DEPTH))));
    EXPECT_FALSE(parse_bridge_call(with_args(nested(20000))));
    EXPECT_FALSE(
        parse_bridge_call(R"({"address":"a:b","command":"c","x":)" + nested(MAX_CALL_DEPTH) + "}"))
        << "unused members count too";
}

TEST(BridgeCallTest, ReplyCarriesOutcomeAndValueText) {
    // The value argument is already JSON text and is spliced in as it is, without re-quoting.
    EXPECT_EQ(bridge_reply(false, R"("Command x not allowed by ACL")"),
              R"({"ok":false,"value":"Command x not allowed by ACL"})");
    EXPECT_EQ(bridge_reply(true, R"({"phone":"1","password":""})"),
              R"({"ok":true,"value":{"phone":"1","password":""}})");
}

}  // namespace
}  // namespace corvella_shell::framework
