#include "framework/self_update/base64.hpp"

#include <sodium.h>

namespace corvella_shell::framework::self_update {

std::optional<std::string> decode_base64(std::string_view text) {
    // Padding is optional: manifests and key files in the wild carry it or
    // leave it out, and it adds no information.
    while (text.ends_with('=')) {
        text.remove_suffix(1);
    }
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace corvella_shell::framework::self_update
