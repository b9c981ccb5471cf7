#include "framework/protocol/preconnect.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "url/url.hpp"

namespace corvella_shell::framework {

std::string preconnect_link(std::span<const std::string> addresses) {
    std::vector<std::string> origins;
    for (const std::string& address : addresses) {
        const std::optional<url::Url> parsed = url::parse(address);
        if (!parsed || (parsed->scheme() != "https" && parsed->scheme() != "http")) {
            continue;
        }
        // The serialised origin is scheme, host and port only: it holds none
        // of the characters (">", ",", ";", white space) that would end the
        // link or start another one.
        std::string origin = parsed->origin();
        if (std::find(origins.begin(), origins.end(), origin) == origins.end()) {
            origins.push_back(std::move(origin));
        }
    }
    std::string value;
    for (const std::string& origin : origins) {
        if (!value.empty()) {
            value += ", ";
        }
        value += '<';
        value += origin;
        value += ">; rel=preconnect";
    }
    return value;
}

}  // namespace corvella_shell::framework
