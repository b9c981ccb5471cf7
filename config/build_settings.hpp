#pragma once
// The configuration record built into the program: what a configuration
// file would say, fixed when the program is built. Only the framework and
// its facilities read it at run time (identifier, security policy, updater
// settings); the packaging values are kept as data for the packaging tools.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell::config {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct DiskImageSettings {
    int window_width = 0;
    int window_height = 0;
    ScreenPoint application_icon;
    ScreenPoint applications_folder_link;
    std::optional<std::string> background_image;
    std::optional<ScreenPoint> window_position;
};

enum class WebViewRuntimeInstall { DownloadBootstrapper };

struct PackagingSettings {
    // The switches that the packaging tool needs on.
    bool active = false;
    bool create_updater_artifacts = false;
    bool macos_hardened_runtime = false;
    bool windows_allow_downgrades = false;

    std::vector<std::string> icons;
    std::string macos_minimum_system_version;
    DiskImageSettings disk_image;
    std::string ios_minimum_system_version;
    std::uint32_t android_minimum_sdk = 0;
    std::string rpm_release;
    WebViewRuntimeInstall webview_runtime_install = WebViewRuntimeInstall::DownloadBootstrapper;
    bool webview_runtime_install_silent = false;
};

struct BuildSettings {
    // Identity.
    std::string identifier;
    std::string product_name;
    std::string executable_name;
    std::string version;

    // Application and security.
    std::string content_security_policy;
    std::optional<std::string> development_content_security_policy;
    // Capabilities by identifier; none is written out in place.
    std::vector<std::string> capabilities;
    // The asset protocol may add hash and nonce sources to the policy.
    bool asset_policy_modification = false;
    bool freeze_prototype = false;
    // Windows the configuration itself creates (the main window is made in code).
    std::vector<std::string> configured_windows;
    // Whether pages get the framework's script interface as a global.
    bool global_script_interface = false;

    // Front end: read only while building.
    std::string front_end_folder;

    PackagingSettings packaging;

    // Facility settings by facility name; exactly one entry, "updater":
    // {"endpoints": [<updater_endpoint>], "pubkey": <update_public_key>,
    //  "windows": {"installMode": "passive"}}, in that order.
    nlohmann::ordered_json plugins;
};

// The settings of this build (service host and update key of the linked
// variant, config/service_settings.hpp).
BuildSettings make_build_settings();

}  // namespace corvella_shell::config
