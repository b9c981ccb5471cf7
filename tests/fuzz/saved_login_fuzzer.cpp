// libFuzzer target for the saved-login reader (the secret store's text).
//
// Properties:
// - any text reads or is refused with an error that says why, never a crash;
// - what reads is what a general JSON reader sees in the same text: the
//   "phone" and "password" members of the object, or the one or two strings
//   of the array;
// - a record that reads and validates writes the compact text a general JSON
//   writer makes of it, and that text reads back to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "credentials/saved_login.hpp"

namespace {

using namespace corvella_shell::credentials;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// The record as a general JSON reader sees it, for a text the saved-login
// reader accepted.
void check_against_json_reader(std::string_view text, const SavedLogin& login) {
    const auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        fail("accepted a text that is not JSON", text);
    }
    if (document.is_object()) {
        const auto phone = document.find("phone");
        if (phone == document.end() || *phone != login.phone ||
            document.value("password", std::string()) != login.password) {
            fail("the record differs from the object's members", text);
        }
    } else if (document.is_array()) {
        if (document.empty() || document.size() > 2 || document[0] != login.phone ||
            (document.size() == 2 ? document[1] != login.password : !login.password.empty())) {
            fail("the record differs from the array's strings", text);
        }
    } else {
        fail("accepted a value that is neither an object nor an array", text);
    }
}

void check_written_form(const SavedLogin& login, std::string_view text) {
    std::string written;
    write_saved_login(login, written);
    // The same members in the same order, escaped as JSON writers do.
    const nlohmann::ordered_json expected{{"phone", login.phone}, {"password", login.password}};
    if (written != expected.dump()) {
        fail("the written text is not the compact JSON of the record", written);
    }
    const auto again = read_saved_login(written);
    if (!again || *again != login) {
        fail("the written text does not read back to the same record", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto login = read_saved_login(text);
    if (!login) {
        if (login.error().message.empty()) {
            fail("refused without saying why", text);
        }
        return 0;
    }
    check_against_json_reader(text, *login);
    if (!validate_saved_login(*login)) {
        check_written_form(*login, text);
    }
    return 0;
}
