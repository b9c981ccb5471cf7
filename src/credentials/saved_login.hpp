#pragma once
// The saved login: the phone number and password that the operator uses on
// the console's login page, its single text form (compact JSON, the secret
// kept in the system's secret store) and the rule every stored record obeys.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::credentials {

struct SavedLogin {
    std::string phone;
    std::string password;

    bool operator==(const SavedLogin&) const = default;
};

inline constexpr std::string_view INVALID_PHONE = "invalid phone";
inline constexpr std::string_view INVALID_PASSWORD = "invalid password";

// Nothing for a valid record, otherwise INVALID_PHONE or INVALID_PASSWORD
// (the phone is judged first). Valid: the phone is exactly 11 ASCII digits;
// the password is UTF-8 of at most 72 characters without line feed,
// carriage return or NUL. Nothing is trimmed or normalised.
std::optional<std::string_view> validate_saved_login(const SavedLogin& login);

// Appends {"phone":"...","password":"..."} with no whitespace outside the
// values, escaping quotation mark, backslash and control characters only.
void write_saved_login(const SavedLogin& login, std::string& buffer);

// Reads the object form (members in any order, others skipped, "phone"
// required, "password" defaulting to empty, neither repeated) or the array
// form ["phone"] / ["phone","password"]. Both values must be JSON strings;
// only whitespace may surround the value. Does not validate the record.
Result<SavedLogin> read_saved_login(std::string_view text);

}  // namespace corvella_shell::credentials
