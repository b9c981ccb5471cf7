#include "framework/protocol/call_origin.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "framework/api/protocol.hpp"

namespace corvella_shell::framework {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "corvella://localhost" followed by the end, a path, a query or a fragment.
// The address comes from the webview, which reports it in canonical form.
bool is_asset_origin(std::string_view address) {
    std::size_t colon = address.find("://");
    if (colon == std::string_view::npos ||
        !equals_ignoring_case(address.substr(0, colon), ASSET_SCHEME)) {
        return false;
    }
    std::string_view rest = address.substr(colon + 3);
    std::size_t host_end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, host_end);
    return equals_ignoring_case(host, ASSET_HOST);
}

}  // namespace

CallOrigin call_origin_for(std::string_view page_address) {
    bool local = is_asset_origin(page_address);
    return CallOrigin{local, local ? std::string() : std::string(page_address)};
}

}  // namespace corvella_shell::framework
