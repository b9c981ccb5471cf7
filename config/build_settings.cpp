/*
 * Builds the program's BuildSettings record from fixed policy text, packaging values and identity
 * macros. The version, updater endpoint and public key come from the linked service-settings
 * variant. make_build_settings fills every field through one designated initialiser, then adds the
 * single "updater" facility entry that updater_settings assembles.
 */
#include "config/build_settings.hpp"

#include "config/service_settings.hpp"

namespace corvella_shell::config {
namespace {

// Scripts load only from the page's own origin unless the asset protocol adds hash sources
// (asset_policy_modification below). Connections may go to any https address and to any port on
// localhost or 127.0.0.1.
constexpr const char* content_security_policy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; connect-src https: http://localhost:* http://127.0.0.1:*";

// An ordered_json object keeps insertion order, which is why the keys are assigned as endpoints,
// pubkey and then windows.
nlohmann::ordered_json updater_settings() {
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    settings["endpoints"] = nlohmann::ordered_json::array({std::string(updater_endpoint)});
    settings["pubkey"] = std::string(update_public_key);
    settings["windows"] = {{"installMode", "passive"}};
    return settings;
}

// rpm_release is the only packaging value taken from a build macro. The disk-image points set the
// application icon at 180,170 and the Applications link at 480,170 in a 660 by 400 window: side by
// side at one height.
PackagingSettings packaging_settings() {
    return PackagingSettings{
        .active = true,
        .create_updater_artifacts = true,
        .macos_hardened_runtime = true,
        .windows_allow_downgrades = true,
        .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"},
        .macos_minimum_system_version = "10.13",
        .disk_image = {.window_width = 660,
                       .window_height = 400,
                       .application_icon = {180, 170},
                       .applications_folder_link = {480, 170},
                       .background_image = std::nullopt,
                       .window_position = std::nullopt},
        .ios_minimum_system_version = "15.0",
        .android_minimum_sdk = 24,
        .rpm_release = CORVELLA_RPM_RELEASE,
        .webview_runtime_install = WebViewRuntimeInstall::DownloadBootstrapper,
        .webview_runtime_install_silent = true,
    };
}

}  // namespace

BuildSettings make_build_settings() {
    // capabilities names only "corvella-web", the capability that config/permissions builds the
    // permission table from.
    BuildSettings settings{
        .identifier = CORVELLA_IDENTIFIER,
        .product_name = CORVELLA_PRODUCT_NAME,
        .executable_name = CORVELLA_EXECUTABLE_NAME,
        .version = std::string(program_version),
        .content_security_policy = content_security_policy,
        .development_content_security_policy = std::nullopt,
        .capabilities = {"corvella-web"},
        .asset_policy_modification = true,
        .freeze_prototype = false,
        .configured_windows = {},
        .global_script_interface = false,
        .front_end_folder = "../bootstrap",
        .packaging = packaging_settings(),
        .plugins = nlohmann::ordered_json::object(),
    };
    // Added after construction under the key "updater"; no other facility key is set, so plugins
    // ends with exactly this one entry.
    settings.plugins["updater"] = updater_settings();
    return settings;
}

}  // namespace corvella_shell::config
