#pragma once
// What the application builder needs from the built-in configuration. The
// configuration record (config/) produces this; the framework reads nothing
// else of it.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "framework/api/admission.hpp"
#include "framework/api/assets.hpp"

namespace corvella_shell::framework {

// A window icon: straight-alpha RGBA rows, top to bottom, not copied.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

struct Context {
    // Names the single-instance socket and the per-application folders.
    std::string identifier;
    // The policy the asset protocol starts from for .html responses.
    std::string content_security_policy;
    std::shared_ptr<AssetProvider> assets;
    AdmissionCheck admit;
    WindowIcon default_icon;
    // Facility settings by facility name ("updater").
    nlohmann::json plugins = nlohmann::json::object();
    // The package version ("1.0.9"), which the updater compares with update
    // manifests.
    std::string package_version;
};

}  // namespace corvella_shell::framework
