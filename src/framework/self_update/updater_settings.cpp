#include "framework/self_update/updater_settings.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace corvella_shell::framework::self_update {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 5> REFUSED_SWITCHES = {
    "dangerousInsecureTransportProtocol", "dangerousAcceptInvalidCerts",
    "dangerousAcceptInvalidHostnames",    "requireSignedVersion",
    "allowDowngrades",
};

Result<std::vector<std::string>> read_endpoints(const json& settings) {
    const auto endpoints = settings.find("endpoints");
    if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty()) {
        return fail("updater settings: \"endpoints\" must be a non-empty list of addresses");
    }
    std::vector<std::string> addresses;
    for (const json& endpoint : *endpoints) {
        if (!endpoint.is_string() || !endpoint.get<std::string>().starts_with("https://")) {
            return fail(fmt::format("updater settings: the endpoint {} is not an https address",
                                    endpoint.dump()));
        }
        addresses.push_back(endpoint.get<std::string>());
    }
    return addresses;
}

}  // namespace

Result<UpdaterSettings> read_updater_settings(const json& plugins) {
    const auto settings = plugins.find("updater");
    if (settings == plugins.end() || !settings->is_object()) {
        return fail("updater settings: the \"updater\" plugin entry is missing");
    }
    for (std::string_view name : REFUSED_SWITCHES) {
        const auto found = settings->find(name);
        if (found != settings->end() && *found != json(false)) {
            return fail(fmt::format("updater settings: \"{}\" is not supported", name));
        }
    }
    Result<std::vector<std::string>> endpoints = read_endpoints(*settings);
    if (!endpoints) {
        return std::unexpected(endpoints.error());
    }
    const auto pubkey = settings->find("pubkey");
    if (pubkey == settings->end() || !pubkey->is_string()) {
        return fail("updater settings: \"pubkey\" is missing");
    }
    Result<MinisignPublicKey> key = parse_encoded_public_key(pubkey->get<std::string>());
    if (!key) {
        return fail("updater settings: \"pubkey\": " + key.error().display());
    }
    return UpdaterSettings{*std::move(endpoints), *key};
}

}  // namespace corvella_shell::framework::self_update
