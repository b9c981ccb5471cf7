#pragma once
// The self-update facility's settings, read from the context's "updater"
// plugin entry:
//
//   {"endpoints": ["https://<host>/api/public/desktop/latest.json"],
//    "pubkey": "<Base64 of a minisign public-key file>",
//    "windows": {"installMode": "passive"}}
//
// "windows" concerns another system's installer and is ignored here. The
// switches that would weaken the transfer or the version rule
// ("dangerousInsecureTransportProtocol", "dangerousAcceptInvalidCerts",
// "dangerousAcceptInvalidHostnames", "requireSignedVersion",
// "allowDowngrades") are not offered: settings that turn one on are refused.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "framework/self_update/minisign.hpp"

namespace corvella_shell::framework::self_update {

struct UpdaterSettings {
    // Tried in order until one answers.
    std::vector<std::string> endpoints;
    MinisignPublicKey public_key;
};

// Reads `plugins["updater"]`; errors name the setting at fault.
Result<UpdaterSettings> read_updater_settings(const nlohmann::json& plugins);

}  // namespace corvella_shell::framework::self_update
