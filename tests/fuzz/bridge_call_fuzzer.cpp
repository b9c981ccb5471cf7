// libFuzzer target for the command bridge's request reader and the typed
// argument getters (what a page posts).
//
// The first input byte picks how the stream hands the body over (pieces of
// 1 to 64 bytes) and whether the body starts with the bridge's secret line;
// the rest is the body or, after the secret line, its JSON part.
// Properties:
// - a call is read only from a body that starts with the secret line and
//   stays within MAX_CALL_BYTES, and then it is exactly what its JSON part
//   parses to, however the stream cuts it;
// - the JSON part is taken exactly when a general JSON reader sees an object
//   with the text members "address" and "command", nested no deeper than
//   MAX_CALL_DEPTH, and the call holds those members and "args" (an empty
//   object when absent);
// - a call written back as JSON reads back to the same call;
// - each typed getter answers with the argument's value exactly when it has
//   the getter's type (an integer only within int64), and otherwise with the
//   bridge's "invalid args" text naming the key and the command; that text
//   reaches the page as the JSON of the very same text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "framework/api/command.hpp"
#include "framework/protocol/bridge_call.hpp"

namespace {

using namespace corvella_shell::framework;
using nlohmann::json;

constexpr std::string_view SECRET = "00112233445566778899aabbccddeeff";
constexpr std::string_view ABSENT_KEY = "a key no call holds";
// Enough keys to meet every JSON type without making a long input slow.
constexpr int MAX_KEYS_CHECKED = 16;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// The deepest nesting of arrays and objects in a JSON text, counted on the
// text itself: a member that a later one of the same name replaces still
// counts, as it does for the reader.
int nesting_depth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// What the bridge must make of a JSON part, by the rule above.
std::optional<BridgeCall> expected_call(std::string_view text) {
    if (nesting_depth(text) > MAX_CALL_DEPTH) {
        return std::nullopt;
    }
    json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    const auto address = document.find("address");
    const auto command = document.find("command");
    if (address == document.end() || !address->is_string() || command == document.end() ||
        !command->is_string()) {
        return std::nullopt;
    }
    return BridgeCall{address->get<std::string>(), command->get<std::string>(),
                      document.value("args", json::object())};
}

bool same_call(const BridgeCall& a, const BridgeCall& b) {
    return a.address == b.address && a.command == b.command && a.args == b.args;
}

// Hands `body` over in pieces of `piece` bytes, as the page's request stream does.
std::optional<BridgeCall> read_in_pieces(std::string_view body, std::size_t piece) {
    std::size_t offset = 0;
    auto read = [&](char* buffer, std::size_t room) -> std::ptrdiff_t {
        const std::size_t count = std::min({room, piece, body.size() - offset});
        std::copy_n(body.data() + offset, count, buffer);
        offset += count;
        return static_cast<std::ptrdiff_t>(count);
    };
    return read_bridge_call(read, SECRET);
}

class RecordingSink : public ResponseSink {
  public:
    void deliver(bool resolved, std::string json_text) override {
        resolved_ = resolved;
        text_ = std::move(json_text);
    }
    bool resolved_ = true;
    std::string text_;
};

// The error as the page receives it: a rejection whose JSON is the same text.
void check_error_reaches_page(const std::string& command, const std::string& message) {
    auto sink = std::make_shared<RecordingSink>();
    Responder(command, sink).reject(message);
    const json answer = json::parse(sink->text_, nullptr, /*allow_exceptions=*/false);
    if (sink->resolved_ || !answer.is_string() || answer.get<std::string>() != message) {
        fail("an argument error does not reach the page as its own text", sink->text_);
    }
}

template <typename T>
void check_getter(const CommandRequest& request, const std::string& key, const json* value,
                  bool has_type, const corvella_shell::Result<T>& got) {
    const std::string prefix = "invalid args `" + key + "` for command `" + request.command + "`: ";
    if (value != nullptr && has_type) {
        if (!got || json(*got) != *value) {
            fail("a getter did not answer with an argument of its type", key);
        }
        return;
    }
    if (got) {
        fail("a getter answered for an argument that is absent or of another type", key);
    }
    const std::string& message = got.error().message;
    const std::string reason = value == nullptr
                                   ? "command " + request.command + " missing required key " + key
                                   : "invalid type: ";
    if (!message.starts_with(prefix) || message.find(reason, prefix.size()) != prefix.size()) {
        fail("a getter's error is not the bridge's text", message);
    }
    check_error_reaches_page(request.command, message);
}

bool fits_int64(const json& value) {
    return value.is_number_integer() &&
           !(value.is_number_unsigned() &&
             value.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

void check_getters(const CommandRequest& request, const std::string& key) {
    const json* value = nullptr;
    if (request.args.is_object()) {
        const auto found = request.args.find(key);
        value = found == request.args.end() ? nullptr : &*found;
    }
    check_getter(request, key, value, value != nullptr && value->is_string(),
                 request.string_arg(key));
    check_getter(request, key, value, value != nullptr && value->is_boolean(),
                 request.bool_arg(key));
    check_getter(request, key, value, value != nullptr && fits_int64(*value),
                 request.integer_arg(key));
    check_getter(request, key, value, true, request.json_arg(key));
}

void check_call(const BridgeCall& call, std::string_view text) {
    const json written{{"address", call.address}, {"command", call.command}, {"args", call.args}};
    const auto again = parse_bridge_call(written.dump());
    if (!again || !same_call(*again, call)) {
        fail("a call written back does not read back the same", text);
    }

    CommandRequest request;
    request.command = call.command;
    request.page_address = call.address;
    request.args = call.args;
    check_getters(request, std::string(ABSENT_KEY));
    if (call.args.is_object()) {
        int checked = 0;
        for (const auto& [key, value] : call.args.items()) {
            if (++checked > MAX_KEYS_CHECKED) {
                break;
            }
            check_getters(request, key);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + (data[0] & 0x3f);
    const bool with_secret = (data[0] & 0x80) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body =
        with_secret ? std::string(SECRET) + "\n" + std::string(rest) : std::string(rest);

    const auto streamed = read_in_pieces(body, piece);
    const bool has_secret_line = body.starts_with(std::string(SECRET) + "\n");
    if (streamed && (!has_secret_line || body.size() > MAX_CALL_BYTES)) {
        fail("a call was read from a body without the secret line or over the cap", body);
    }

    const std::string_view json_part =
        has_secret_line ? std::string_view(body).substr(SECRET.size() + 1) : rest;
    const auto call = parse_bridge_call(json_part);
    const auto expected = expected_call(json_part);
    if (call.has_value() != expected.has_value() || (call && !same_call(*call, *expected))) {
        fail("the JSON part was not read as a general JSON reader sees it", json_part);
    }
    if (has_secret_line && body.size() <= MAX_CALL_BYTES &&
        (streamed.has_value() != call.has_value() || (call && !same_call(*streamed, *call)))) {
        fail("the streamed call differs from its JSON part's", body);
    }
    if (call) {
        check_call(*call, json_part);
    }
    return 0;
}
