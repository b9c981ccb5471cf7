// Host parsing: IPv6 and IPv4 addresses, domains and opaque hosts.

#include "url/host.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <vector>

#include "url/characters.hpp"
#include "url/percent_encode.hpp"
#include "url/url.hpp"

namespace corvella_shell::url::detail {

namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Reads the IPv4 part that ends an IPv6 address ("::ffff:192.0.2.1") into
// two pieces starting at address[piece_index].
bool parse_embedded_ipv4(std::string_view input, std::size_t& pointer, Ipv6Address& address,
                         std::size_t& piece_index) {
    // The dotted quad fills two 16-bit pieces, so it must start at piece 6 or earlier; after six
    // hex pieces `piece_index` is 6 and the quad fills pieces 6 and 7.
    if (piece_index > 6) {
        return false;
    }
    // Counts the decimal numbers read so far. Every number after the first must follow a dot, and
    // a fifth number fails.
    int numbers_seen = 0;
    while (pointer < input.size()) {
        if (numbers_seen > 0) {
            if (input[pointer] != '.' || numbers_seen >= 4) {
                return false;
            }
            ++pointer;
        }
        if (pointer >= input.size() || !is_ascii_digit(input[pointer])) {
            return false;
        }
        // Stays empty until the first digit. A digit after a leading zero fails, so "01" is
        // refused while "0" is accepted.
        std::optional<unsigned> piece;
        while (pointer < input.size() && is_ascii_digit(input[pointer])) {
            const auto digit = static_cast<unsigned>(input[pointer] - '0');
            if (!piece) {
                piece = digit;
            } else if (*piece == 0) {
                return false;  // no leading zeros
            } else {
                *piece = *piece * 10 + digit;
            }
            // Checked after every digit, so "256" fails on its third digit and the value never
            // grows past 2559.
            if (*piece > 255) {
                return false;
            }
            ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
            ++piece_index;
        }
    }
    // Fewer than four numbers, as in "1.2.3", fail.
    return numbers_seen == 4;
}

// Takes the address without its brackets. Pieces are filled left to right, and `compress` records
// the piece index where "::" stood; at the end the pieces read after it are moved to the
// right-hand end.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    // Returns '\0' past the end, so the one-byte lookahead below needs no bounds check.
    auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
    const auto at_end = [&] { return pointer >= input.size(); };

    // A leading colon must be "::". Its run takes piece 0, so `compress` becomes 1. A single
    // leading ':' fails.
    if (at(pointer) == ':' && !at_end()) {
        if (at(pointer + 1) != ':' || pointer + 1 >= input.size()) {
            return std::nullopt;
        }
        pointer += 2;
        compress = ++piece_index;
    }
    while (!at_end()) {
        // A ninth piece fails.
        if (piece_index == 8) {
            return std::nullopt;
        }
        // The previous piece's colon was already consumed, so a colon here is the second half of
        // "::". A second "::" in one address fails.
        if (input[pointer] == ':') {
            if (compress) {
                return std::nullopt;
            }
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // Reads at most four hex digits. A fifth digit is then neither '.', ':' nor the end, so
        // the check below fails it.
        while (length < 4 && !at_end() && is_ascii_hex_digit(input[pointer])) {
            value = value * 0x10 + hex_value(input[pointer]);
            ++pointer;
            ++length;
        }
        // A dot means the digits just read begin an embedded IPv4 part. The pointer steps back
        // over them so they are read again as decimal, and the IPv4 part must end the address.
        if (!at_end() && input[pointer] == '.') {
            if (length == 0) {
                return std::nullopt;
            }
            pointer -= length;
            if (!parse_embedded_ipv4(input, pointer, address, piece_index)) {
                return std::nullopt;
            }
            break;
        }
        // The colon after a piece is consumed here. If that colon ends the input, as in "1::2:",
        // the address fails.
        if (!at_end() && input[pointer] == ':') {
            ++pointer;
            if (at_end()) {
                return std::nullopt;
            }
        } else if (!at_end()) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    // Swaps the pieces read after "::" to the end, taking the rightmost first. For "1::2", pieces
    // are [1,0,2,...] with compress 2 and piece_index 3, so swaps is 1. Piece 7 swaps with piece
    // 2, giving 1:0:0:0:0:0:0:2.
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

// The first longest run of two or more zero pieces, which "::" replaces.
std::optional<std::size_t> find_compressed_run(const Ipv6Address& address) {
    std::optional<std::size_t> best;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < address.size();) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < address.size() && address[end] == 0) {
            ++end;
        }
        if (end - i > best_length) {
            best = i;
            best_length = end - i;
        }
        i = end;
    }
    return best;
}

// Writes pieces in lowercase hex without leading zeros. For [1,0,0,0,0,0,0,2], compress is 1: "1:"
// is written, index 1 adds ":", the zeros are skipped and "2" follows, giving "[1::2]". A run at
// index 0 writes "::" because no colon precedes it.
std::string serialize_ipv6(const Ipv6Address& address) {
    const auto compress = find_compressed_run(address);
    std::string out = "[";
    bool ignore_zero = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (ignore_zero && address[i] == 0) {
            continue;
        }
        ignore_zero = false;
        if (compress == i) {
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        out += fmt::format("{:x}", address[i]);
        if (i != 7) {
            out += ':';
        }
    }
    out += ']';
    return out;
}

// Values above this saturate: they only ever lead to a failure.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 40;

// An IPv4 number in decimal, octal ("0" prefix) or hex ("0x" prefix).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    // An empty part fails, so "1..2" is not an address.
    if (input.empty()) {
        return std::nullopt;
    }
    unsigned radix = 10;
    // A bare "0x" leaves nothing to read and yields 0.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const char c : input) {
        const bool valid = radix == 16  ? is_ascii_hex_digit(c)
                           : radix == 8 ? (c >= '0' && c <= '7')
                                        : is_ascii_digit(c);
        if (!valid) {
            return std::nullopt;
        }
        // For example, "0x1F" yields 31 and "0777" yields 511. Saturating at the cap keeps a long
        // digit string from overflowing while still exceeding every limit in parse_ipv4.
        value = std::min(value * radix + hex_value(c), kIpv4NumberCap);
    }
    return value;
}

// The result always holds at least one part: "a.b." yields "a", "b" and "", and an empty input
// yields one empty part.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// Whether the last label (a trailing dot aside) is a number, which makes the
// whole host an IPv4 address.
bool ends_in_a_number(std::string_view input) {
    // A host of just "." becomes empty and is not a number.
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
        if (input.empty()) {
            return false;
        }
    }
    const std::size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    // An all-decimal label counts without being parsed, so a too-large "1.99999999999" still goes
    // to parse_ipv4 and fails there instead of staying a domain. Hex and octal labels such as
    // "0x7f" count only if they parse.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
    auto parts = split_on_dots(input);
    // Drops one trailing empty part, so "1.2.3.4." has four parts. back() is safe because the
    // split never returns an empty list.
    if (parts.back().empty() && parts.size() > 1) {
        parts.pop_back();
    }
    if (parts.size() > 4) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    // Every number but the last must fit in one byte.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) {
        return std::nullopt;
    }
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return fmt::format("{}.{}.{}.{}", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                       (address >> 8) & 0xFF, address & 0xFF);
}

// Any forbidden character fails the whole host before anything is appended. The rest is
// percent-encoded with the C0 control set.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    for (const char c : input) {
        if (is_forbidden_host_code_point(c)) {
            return std::nullopt;
        }
    }
    std::string out;
    for (const char c : input) {
        append_percent_encoded(out, static_cast<unsigned char>(c), PercentEncodeSet::C0Control);
    }
    return out;
}

}  // namespace

// '%' is absent here, so opaque hosts may contain it while domains may not.
bool is_forbidden_host_code_point(char c) {
    switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool is_c0_control = byte <= 0x1F;
    return is_forbidden_host_code_point(c) || is_c0_control || c == '%' || byte == 0x7F;
}

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
    // Brackets select IPv6 whether or not the host is opaque. A "[" without a final "]" fails.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::nullopt;
        }
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::nullopt;
        }
        return serialize_ipv6(*address);
    }
    // Opaque hosts skip percent-decoding and the ASCII domain conversion.
    if (is_opaque) {
        return parse_opaque_host(input);
    }
    const std::string domain = to_valid_utf8(percent_decode(input));
    auto ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) {
        return std::nullopt;
    }
    // Once the last label is a number the host must be IPv4. A failure there fails the host
    // instead of falling back to a domain: "a.1" is refused.
    if (ends_in_a_number(*ascii_domain)) {
        return parse_ipv4(*ascii_domain);
    }
    return ascii_domain;
}

}  // namespace corvella_shell::url::detail
