#include "framework/protocol/call_origin.hpp"

#include <optional>

#include "framework/api/protocol.hpp"
#include "url/url.hpp"

namespace corvella_shell::framework {

CallOrigin call_origin_for(std::string_view page_address) {
    std::optional<url::Url> parsed = url::parse(page_address);
    bool local = parsed && parsed->scheme() == ASSET_SCHEME && parsed->host_text() &&
                 *parsed->host_text() == ASSET_HOST;
    return CallOrigin{local, local ? std::string() : std::string(page_address)};
}

}  // namespace corvella_shell::framework
