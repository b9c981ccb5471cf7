#pragma once
// The error value that program functions return through std::expected.
// Errors never travel as exceptions across module boundaries.

#include <expected>
#include <string>
#include <utility>

namespace corvella_shell {

struct Error {
    std::string message;

    Error() = default;
    explicit Error(std::string text) : message(std::move(text)) {}

    // The text shown to a user or written to standard error.
    const std::string& display() const { return message; }
};

template <typename T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error(std::move(message)));
}

}  // namespace corvella_shell
