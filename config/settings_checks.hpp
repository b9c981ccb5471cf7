#pragma once
// Checks of the build settings, evaluated by the compiler: a build with a
// malformed service host or update public key stops with a clear message
// instead of producing a program that cannot reach its service or verify
// its updates.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvella_shell::settings_checks {

constexpr bool is_lower_case_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One label of a host name: 1 to 63 of a-z, 0-9 and "-", not starting or
// ending with "-".
constexpr bool is_dns_label(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
    }
    for (char c : label) {
        if (!is_lower_case_letter_or_digit(c) && c != '-') {
            return false;
        }
    }
    return true;
}

constexpr bool is_all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A lower-case DNS host name such as "corvella.example.com": labels joined
// by single dots, at most 253 characters, no trailing dot, and a last label
// that is not all digits (so that no IPv4 address passes for a name).
constexpr bool is_lower_case_dns_name(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::string_view rest = host;
    std::string_view last_label;
    while (true) {
        const std::size_t dot = rest.find('.');
        last_label = rest.substr(0, dot);
        if (!is_dns_label(last_label)) {
            return false;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    return !is_all_digits(last_label);
}

// The value of one character of the standard Base64 alphabet.
constexpr std::optional<unsigned> base64_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned>(c - 'a') + 26U;
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0') + 52U;
    if (c == '+')
        return 62U;
    if (c == '/')
        return 63U;
    return std::nullopt;
}

// Decodes unpadded standard Base64 whose length is a multiple of four into
// `out`; answers the number of bytes, or nothing for any other text.
template <std::size_t Capacity>
constexpr std::optional<std::size_t> decode_base64(std::string_view text,
                                                   std::array<char, Capacity>& out) {
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > Capacity) {
        return std::nullopt;
    }
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const auto value = base64_value(text[i + j]);
            if (!value) {
                return std::nullopt;
            }
            group = group << 6U | *value;
        }
        out[written++] = static_cast<char>(group >> 16U & 0xFFU);
        out[written++] = static_cast<char>(group >> 8U & 0xFFU);
        out[written++] = static_cast<char>(group & 0xFFU);
    }
    return written;
}

inline constexpr std::size_t update_public_key_length = 152;
inline constexpr std::size_t public_key_file_length = 114;
inline constexpr std::size_t public_key_line_length = 56;
inline constexpr std::string_view public_key_comment_prefix = "untrusted comment: ";

// The update public key: 152 characters of Base64 that decode to the
// 114-byte minisign public-key file, a comment line and the key line, each
// of 56 characters ended by a line feed; the key line is itself the Base64
// of 42 bytes, the Ed25519 algorithm tag "Ed", the key id and the key.
constexpr bool is_update_public_key(std::string_view text) {
    if (text.size() != update_public_key_length) {
        return false;
    }
    std::array<char, public_key_file_length> file{};
    if (decode_base64(text, file) != public_key_file_length) {
        return false;
    }
    const std::string_view lines(file.data(), file.size());
    const std::string_view comment = lines.substr(0, public_key_line_length);
    const std::string_view key_line =
        lines.substr(public_key_line_length + 1, public_key_line_length);
    if (lines[public_key_line_length] != '\n' || lines.back() != '\n' ||
        !comment.starts_with(public_key_comment_prefix) ||
        comment.find('\n') != std::string_view::npos) {
        return false;
    }
    std::array<char, 42> key{};
    return decode_base64(key_line, key) == key.size() && key[0] == 'E' && key[1] == 'd';
}

}  // namespace corvella_shell::settings_checks
