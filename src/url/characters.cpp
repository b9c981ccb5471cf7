// UTF-8 decoding.

#include "url/characters.hpp"

namespace corvella_shell::url {

namespace detail {

char32_t next_code_point(std::string_view valid_utf8, std::size_t& offset) {
    const auto lead = static_cast<unsigned char>(valid_utf8[offset++]);
    if (lead < 0x80) {
        return lead;
    }
    // A lead byte from 0xF0 up is followed by three continuation bytes, one from 0xE0 up by two,
    // and any other by one.
    const int continuation_bytes = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // 0x3F >> n keeps the lead byte's payload bits: for 0xE2 with two continuation bytes, the mask
    // 0x0F gives 2.
    char32_t code_point = lead & (0x3Fu >> continuation_bytes);
    // The size check stops a truncated sequence at the end of the text.
    for (int i = 0; i < continuation_bytes && offset < valid_utf8.size(); ++i) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(valid_utf8[offset++]) & 0x3Fu);
    }
    return code_point;
}

}  // namespace detail

}  // namespace corvella_shell::url
