#pragma once
// The whole built-in configuration as one record, built once at start-up on
// the context thread and then handed to the framework.

#include <memory>

#include "config/build_settings.hpp"
#include "config/package_details.hpp"
#include "config/permissions/manifest.hpp"
#include "config/permissions/permission_table.hpp"
#include "framework/api/admission.hpp"
#include "framework/api/assets.hpp"
#include "framework/api/context.hpp"

namespace corvella_shell::config {

struct AppContext {
    BuildSettings settings;
    PackageDetails package;
    // The default window icon, referring to constant data (not copied).
    framework::WindowIcon default_window_icon;
    // The program has no application icon of its own.

    // The program's own permission manifest; set, so that the bridge checks
    // the program's commands against the table (the framework's own
    // catalogues grant nothing and are not kept).
    permissions::PermissionManifest permission_manifest;
    bool has_app_permission_manifest = true;
    // Which page may call which command, resolved from the capability
    // corvella-web at start-up.
    std::shared_ptr<const permissions::PermissionTable> permission_table;
    // The bridge's view of the table.
    framework::AdmissionCheck admit_command;

    // The embedded boot page (index.html, boot.js, logo.png), read by the
    // asset protocol.
    std::shared_ptr<framework::AssetProvider> boot_assets;

    // No facility adds a script to pages, so the record carries none.
};

// Fills `destination` with the complete record; `boot_assets` moves into it.
// Reads no file and no environment variable.
void build_app_context(AppContext& destination,
                       std::unique_ptr<framework::AssetProvider> boot_assets);

// What the framework's application builder reads of the record.
framework::Context framework_context(const AppContext& context);

}  // namespace corvella_shell::config
