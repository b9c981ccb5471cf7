/*
 * Checks, writes and reads the saved login's text form. validate_saved_login applies fixed length
 * and character rules, and write_saved_login appends compact JSON through its own string escaper.
 * read_saved_login screens the raw bytes, then drives nlohmann's SAX parser with SavedLoginReader.
 * The reader tracks depth, container shape and the current member so that it keeps only the two
 * strings and refuses every other shape. Reading does not validate, so callers run
 * validate_saved_login on the result.
 */
#include "credentials/saved_login.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"

namespace corvella_shell::credentials {
namespace {

constexpr std::size_t phone_length = 11;
// Counted in Unicode scalar values, not bytes: 72 characters of three bytes each, 216 bytes in
// all, still pass.
constexpr std::size_t max_password_characters = 72;

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_valid_phone(std::string_view phone) {
    // Size is checked first, so anything but exactly 11 bytes fails before the digits are looked
    // at; a leading '+' or a space fails as a non-digit.
    return phone.size() == phone_length && std::ranges::all_of(phone, is_ascii_digit);
}

bool is_valid_password(std::string_view password) {
    const auto characters = utf8_scalar_count(password);
    // A text that utf8_scalar_count gives no count for fails. The view is built with length 3 so
    // that NUL is among the refused bytes; a plain literal would stop before it.
    return characters && *characters <= max_password_characters &&
           password.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

void append_json_string(std::string_view text, std::string& out) {
    constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += '"';
    for (char c : text) {
        // Tested as unsigned so that bytes 0x80 and up count as large and pass through unchanged;
        // as a signed char they would fall below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20U) {
                    out += "\\u00";
                    out += hex[byte >> 4U];
                    out += hex[byte & 0xFU];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Follows the reader's events and keeps only what makes a SavedLogin.
// Returning false from an event stops the reader with an error.
class SavedLoginReader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Succeeds only when parsing ran to the end and the outer container closed with a phone. The
    // reason recorded first is reported, or a generic one if none was recorded. A missing password
    // becomes the empty string.
    Result<SavedLogin> finish(bool parsed) {
        if (!parsed || !complete) {
            return fail(problem.empty() ? "not a saved login" : problem);
        }
        return SavedLogin{std::move(*phone), password.value_or(std::string())};
    }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    bool string(string_t& value) override {
        // Below the top container a string is judged like any scalar, so it is kept only inside a
        // skipped member; a string as the whole document is refused.
        if (depth != 1) {
            return scalar();
        }
        if (shape == Shape::Array) {
            return array_element(std::move(value));
        }
        if (target == Target::Skip) {
            return true;
        }
        // Reached only after a key at depth 1, so target names the member this value belongs to.
        std::optional<std::string>& slot = target == Target::Phone ? phone : password;
        slot = std::move(value);
        return true;
    }

    bool start_object(std::size_t) override { return open(Shape::Object); }
    bool start_array(std::size_t) override { return open(Shape::Array); }

    // Keys of nested objects are ignored. At depth 1 each key sets the target for the value that
    // follows, and a second "phone" or "password" is refused once the first already has a value.
    bool key(string_t& name) override {
        if (depth != 1) {
            return true;
        }
        if (name == "phone" || name == "password") {
            const bool is_phone = name == "phone";
            if ((is_phone ? phone : password).has_value()) {
                return refuse("repeated member " + name);
            }
            target = is_phone ? Target::Phone : Target::Password;
        } else {
            target = Target::Skip;
        }
        return true;
    }

    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // A reason already set by refuse is kept in place of the parser's message.
        if (problem.empty()) {
            problem = error.what();
        }
        return false;
    }

  private:
    enum class Shape { None, Object, Array };
    enum class Target { Skip, Phone, Password };

    // Skipped member values may nest, but not without bound.
    static constexpr std::size_t max_depth = 512;

    bool refuse(std::string why) {
        problem = std::move(why);
        return false;
    }

    // A value that is not a string: allowed only inside a skipped member.
    bool scalar() {
        // Depth 2 or more is always inside a skipped member, because open refuses any container
        // under a kept member or inside the array form.
        if (depth >= 2 || (depth == 1 && shape == Shape::Object && target == Target::Skip)) {
            return true;
        }
        return refuse("a saved login holds only strings");
    }

    bool open(Shape opened) {
        if (depth == 0) {
            shape = opened;
        } else if (depth == 1 && (shape == Shape::Array || target != Target::Skip)) {
            return refuse("a saved login holds only strings");
        }
        // Depth counts the open containers; the 513th level is refused.
        if (++depth > max_depth) {
            return refuse("nested too deeply");
        }
        return true;
    }

    bool close() {
        // Only closing the outermost container checks for the phone and marks the reading
        // complete.
        if (--depth == 0) {
            if (!phone) {
                return refuse("no phone");
            }
            complete = true;
        }
        return true;
    }

    // In the array form the first string is the phone, the second the password, and a third is
    // refused; [] reaches close without a phone and fails there.
    bool array_element(std::string value) {
        if (!phone) {
            phone = std::move(value);
        } else if (!password) {
            password = std::move(value);
        } else {
            return refuse("more than two elements");
        }
        return true;
    }

    Shape shape = Shape::None;
    Target target = Target::Skip;
    std::size_t depth = 0;
    std::optional<std::string> phone;
    std::optional<std::string> password;
    bool complete = false;
    std::string problem;
};

}  // namespace

std::optional<std::string_view> validate_saved_login(const SavedLogin& login) {
    if (!is_valid_phone(login.phone)) {
        return INVALID_PHONE;
    }
    if (!is_valid_password(login.password)) {
        return INVALID_PASSWORD;
    }
    return std::nullopt;
}

void write_saved_login(const SavedLogin& login, std::string& buffer) {
    // Appends without clearing the buffer, so callers pass an empty one; phone always comes before
    // password.
    buffer += "{\"phone\":";
    append_json_string(login.phone, buffer);
    buffer += ",\"password\":";
    append_json_string(login.password, buffer);
    buffer += '}';
}

Result<SavedLogin> read_saved_login(std::string_view text) {
    // The JSON reader would skip a byte-order mark; a saved login never has one.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail("text starts with a byte-order mark");
    }
    // The JSON reader takes a NUL byte for the end of its input and would
    // accept whatever follows. JSON allows no raw NUL anywhere: not inside a
    // string, not in the white space around the value.
    if (text.find('\0') != std::string_view::npos) {
        return fail("text holds a NUL byte");
    }
    SavedLoginReader reader;
    bool parsed = false;
    try {
        // strict makes anything but whitespace after the value an error, so {"phone":"x"}x fails.
        parsed = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                           /*strict=*/true);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return reader.finish(parsed);
}

}  // namespace corvella_shell::credentials
