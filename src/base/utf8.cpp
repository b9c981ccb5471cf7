#include "base/utf8.hpp"

namespace corvella_shell {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// How many continuation bytes follow a lead byte and the allowed range of the
// first of them, which excludes overlong forms, surrogates and code points
// above U+10FFFF (the table of well-formed byte sequences of the Unicode
// Standard, 3.9). Zero continuation bytes: not a lead byte.
struct LeadByte {
    int continuation_bytes = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
};

LeadByte classify_lead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {1};
    }
    if (byte == 0xE0) {
        return {2, 0xA0};
    }
    if (byte == 0xED) {
        return {2, 0x80, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {2};
    }
    if (byte == 0xF0) {
        return {3, 0x90};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {3};
    }
    if (byte == 0xF4) {
        return {3, 0x80, 0x8F};
    }
    return {};
}

// The length of the well-formed sequence starting at `pos`, or 0 when it is
// ill-formed; `consumed` then receives the length of its maximal subpart.
std::size_t valid_sequence_length(std::string_view input, std::size_t pos, std::size_t& consumed) {
    const auto lead = static_cast<unsigned char>(input[pos]);
    if (lead < 0x80) {
        return 1;
    }
    const LeadByte info = classify_lead(lead);
    std::size_t next = pos + 1;
    for (int i = 0; i < info.continuation_bytes; ++i, ++next) {
        const unsigned char lower = i == 0 ? info.lower : 0x80;
        const unsigned char upper = i == 0 ? info.upper : 0xBF;
        if (next >= input.size() || static_cast<unsigned char>(input[next]) < lower ||
            static_cast<unsigned char>(input[next]) > upper) {
            consumed = next - pos;
            return 0;
        }
    }
    if (info.continuation_bytes == 0) {
        consumed = 1;
        return 0;
    }
    return next - pos;
}

}  // namespace

std::optional<std::size_t> utf8_scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        std::size_t consumed = 0;
        const std::size_t length = valid_sequence_length(text, at, consumed);
        if (length == 0) {
            return std::nullopt;
        }
        at += length;
    }
    return count;
}

std::string to_valid_utf8(std::string_view input) {
    std::size_t pos = 0;
    while (pos < input.size() && static_cast<unsigned char>(input[pos]) < 0x80) {
        ++pos;
    }
    std::string out(input.substr(0, pos));
    while (pos < input.size()) {
        std::size_t consumed = 0;
        const std::size_t length = valid_sequence_length(input, pos, consumed);
        if (length > 0) {
            out.append(input.substr(pos, length));
            pos += length;
        } else {
            out.append(replacement_character);
            pos += consumed;
        }
    }
    return out;
}

}  // namespace corvella_shell
