/*
 * Reads and validates the updater settings from the JSON object of plugin entries.
 * read_updater_settings requires an "updater" object and refuses any weakening switch set to a
 * value other than false. It then reads the endpoint list and the Base64 public key. The first
 * problem found is returned as the error. Keys that are not looked at, such as "windows", pass
 * through unread.
 */
#include "framework/self_update/updater_settings.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace corvella_shell::framework::self_update {
namespace {

using nlohmann::json;

// Each may appear only with the value false. Any other value, including true, null or a string, is
// refused.
constexpr std::array<std::string_view, 5> REFUSED_SWITCHES = {
    "dangerousInsecureTransportProtocol",
    "dangerousAcceptInvalidCerts",
    "dangerousAcceptInvalidHostnames",
    "requireSignedVersion",
    "allowDowngrades",
};

Result<std::vector<std::string>> read_endpoints(const json& settings) {
    // A missing, non-array or empty "endpoints" all give the same error.
    if (!settings.contains("endpoints") || !settings.at("endpoints").is_array() ||
        settings.at("endpoints").empty()) {
        return fail("updater settings: \"endpoints\" must be a non-empty list of addresses");
    }
    const json& endpoints = settings.at("endpoints");
    std::vector<std::string> addresses;
    for (std::size_t index = 0; index < endpoints.size(); ++index) {
        const json& endpoint = endpoints.at(index);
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
    if (!plugins.is_object() || !plugins.contains("updater") ||
        !plugins.at("updater").is_object()) {
        return fail("updater settings: the \"updater\" plugin entry is missing");
    }
    const json& settings = plugins.at("updater");
    for (std::string_view name : REFUSED_SWITCHES) {
        // Checked before the endpoints and the key, so a refused switch is reported even when the
        // rest is also wrong.
        if (settings.contains(name) && settings.at(name) != json(false)) {
            return fail(fmt::format("updater settings: \"{}\" is not supported", name));
        }
    }
    Result<std::vector<std::string>> endpoints = read_endpoints(settings);
    if (!endpoints) {
        return std::unexpected(endpoints.error());
    }
    if (!settings.contains("pubkey") || !settings.at("pubkey").is_string()) {
        return fail("updater settings: \"pubkey\" is missing");
    }
    Result<MinisignPublicKey> key =
        parse_encoded_public_key(settings.at("pubkey").get<std::string>());
    if (!key) {
        // The key parser's own message is kept, prefixed with the name of the setting.
        return fail("updater settings: \"pubkey\": " + key.error().display());
    }
    return UpdaterSettings{*std::move(endpoints), *key};
}

}  // namespace corvella_shell::framework::self_update
