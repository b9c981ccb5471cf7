/*
 * Keeps only the text after the last slash, and returns empty for "." and "..", which name no
 * file.
 */
#include "framework/protocol/download_name.hpp"

namespace corvella_shell::framework {

std::string download_file_name(std::string_view suggested) {
    const std::size_t slash = suggested.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    if (name == "." || name == "..") {
        return {};
    }
    return std::string(name);
}

}  // namespace corvella_shell::framework
