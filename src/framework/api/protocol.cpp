#include "framework/api/protocol.hpp"

#include <fmt/format.h>

namespace corvella_shell::framework {

std::string asset_url(std::string_view path) {
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return fmt::format("{}://{}/{}", ASSET_SCHEME, ASSET_HOST, path);
}

}  // namespace corvella_shell::framework
