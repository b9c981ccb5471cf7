/*
 * Builds the bridge's fixed answer texts, implements the one-shot Responder and reads typed
 * arguments from a call's JSON object. Every argument accessor follows one path: find_arg looks up
 * the key, then typed_arg tests the JSON type with a predicate. On a mismatch typed_arg builds an
 * error that names the found value through describe_found; otherwise it converts the value. Every
 * answer goes through answer(), which swaps the sink for null, so a second answer or the
 * destructor finds nothing to send.
 */
#include "framework/api/command.hpp"

#include <fmt/format.h>

#include "url/url.hpp"

namespace corvella_shell::framework {
namespace {

// The JSON reader's wording for a value of an unexpected type, as in
// "invalid type: integer `5`, expected a string".
std::string describe_found(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            // dump prints the number as JSON writes it, so 5 gives "integer `5`".
            return fmt::format("integer `{}`", value.dump());
        case nlohmann::json::value_t::number_float:
            return fmt::format("floating point `{}`", value.dump());
        case nlohmann::json::value_t::string:
            // dump adds the JSON quotes, so the text abc gives "string \"abc\"".
            return fmt::format("string {}", value.dump());
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "unknown value";
    }
}

// Texts from pages may hold invalid UTF-8; the answer must still be JSON.
std::string json_text_of(const nlohmann::json& value) {
    // Compact output (indent -1), non-ASCII characters kept as they are, and invalid UTF-8 bytes
    // replaced with U+FFFD instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Error invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
    return Error(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

// The value at `key`, or the bridge's "missing required key" error.
Result<const nlohmann::json*> find_arg(const CommandRequest& request, std::string_view key) {
    // An args value that is not an object is treated like a missing key, so the page gets the same
    // error either way.
    if (request.args.is_object()) {
        auto found = request.args.find(key);
        if (found != request.args.end()) {
            return &*found;
        }
    }
    return std::unexpected(
        invalid_args(request.command, key,
                     fmt::format("command {} missing required key {}", request.command, key)));
}

template <typename T>
Result<T> typed_arg(const CommandRequest& request, std::string_view key,
                    bool (*accepts)(const nlohmann::json&), std::string_view expected) {
    Result<const nlohmann::json*> value = find_arg(request, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    // For string_arg("path") on {"path":5} in command x, this gives "invalid args `path` for
    // command `x`: invalid type: integer `5`, expected a string".
    if (!accepts(**value)) {
        return std::unexpected(invalid_args(
            request.command, key,
            fmt::format("invalid type: {}, expected {}", describe_found(**value), expected)));
    }
    // get<T> runs only after the predicate has accepted the JSON type, so the conversion matches
    // the value's kind.
    return (*value)->get<T>();
}

}  // namespace

std::string acl_refusal_text(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}

std::string unhandled_command_text(std::string_view command) {
    return fmt::format("command {} not found", command);
}

std::string stale_page_refusal_text(std::string_view command) {
    return fmt::format(
        "Command {} refused: the calling page is no longer the window's current page", command);
}

Responder::Responder(std::string command, std::shared_ptr<ResponseSink> sink)
    : command_(std::move(command)), sink_(std::move(sink)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
    // The call being overwritten is answered first, so replacing an unanswered responder still
    // rejects its page promise instead of dropping it.
    if (this != &other) {
        if (sink_) {
            reject(unhandled_command_text(command_));
        }
        command_ = std::move(other.command_);
        sink_ = std::move(other.sink_);
    }
    return *this;
}

Responder::~Responder() {
    if (sink_) {
        reject(unhandled_command_text(command_));
    }
}

void Responder::resolve(const nlohmann::json& value) {
    answer(true, json_text_of(value));
}

void Responder::reject(const nlohmann::json& value) {
    answer(false, json_text_of(value));
}

void Responder::resolve_json_text(std::string json_text) {
    answer(true, std::move(json_text));
}

void Responder::answer(bool resolved, std::string json_text) {
    // exchange clears sink_ before delivering; answered() reads that null, and any later resolve
    // or reject then sends nothing.
    std::shared_ptr<ResponseSink> sink = std::exchange(sink_, nullptr);
    if (sink) {
        sink->deliver(resolved, std::move(json_text));
    }
}

Result<url::Url> CommandRequest::page_url() const {
    std::optional<url::Url> parsed = url::parse(page_address);
    if (!parsed) {
        // The error text carries the raw address as the page reported it.
        return fail("the calling page's address is not a URL: " + page_address);
    }
    return std::move(*parsed);
}

Result<std::string> CommandRequest::string_arg(std::string_view key) const {
    return typed_arg<std::string>(
        *this, key, [](const nlohmann::json& v) { return v.is_string(); }, "a string");
}

Result<bool> CommandRequest::bool_arg(std::string_view key) const {
    return typed_arg<bool>(
        *this, key, [](const nlohmann::json& v) { return v.is_boolean(); }, "a boolean");
}

Result<std::int64_t> CommandRequest::integer_arg(std::string_view key) const {
    return typed_arg<std::int64_t>(
        *this, key,
        [](const nlohmann::json& v) {
            // An integer stored as unsigned above INT64_MAX, such as 9223372036854775808, is
            // refused with "expected i64" instead of wrapping in get<std::int64_t>.
            return v.is_number_integer() &&
                   !(v.is_number_unsigned() &&
                     v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
        },
        "i64");
}

Result<nlohmann::json> CommandRequest::json_arg(std::string_view key) const {
    // Any JSON type passes, so only a missing key fails.
    return typed_arg<nlohmann::json>(
        *this, key, [](const nlohmann::json&) { return true; }, "any value");
}

}  // namespace corvella_shell::framework
