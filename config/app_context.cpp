#include "config/app_context.hpp"

#include "base/panic.hpp"
#include "config/default_window_icon.hpp"
#include "config/service_settings.hpp"

namespace corvella_shell::config {
namespace {

framework::WindowIcon default_window_icon() {
    return framework::WindowIcon{
        .width = DEFAULT_WINDOW_ICON_SIZE,
        .height = DEFAULT_WINDOW_ICON_SIZE,
        .rgba = DEFAULT_WINDOW_ICON_RGBA,
    };
}

// The console pattern and the label glob are fixed texts that always
// compile; if they did not, start-up must stop rather than run unguarded.
std::shared_ptr<const permissions::PermissionTable> permission_table() {
    auto table = permissions::build_permission_table(service_host);
    if (!table) {
        panic(table.error().message);
    }
    return std::make_shared<const permissions::PermissionTable>(std::move(*table));
}

}  // namespace

void build_app_context(AppContext& destination,
                       std::unique_ptr<framework::AssetProvider> boot_assets) {
    AppContext context;
    context.settings = make_build_settings();
    context.boot_assets = std::move(boot_assets);
    context.package = make_package_details();
    context.default_window_icon = default_window_icon();
    context.permission_manifest = permissions::program_manifest();
    context.permission_table = permission_table();
    context.admit_command = permissions::admission_check(context.permission_table);
    destination = std::move(context);
}

framework::Context framework_context(const AppContext& context) {
    return framework::Context{
        .identifier = context.settings.identifier,
        .content_security_policy = context.settings.content_security_policy,
        .assets = context.boot_assets,
        .admit = context.admit_command,
        .default_icon = context.default_window_icon,
        // The framework keeps facility settings unordered; the updater reads
        // them by key.
        .plugins = nlohmann::json(context.settings.plugins),
        .package_version = context.package.version.to_string(),
    };
}

}  // namespace corvella_shell::config
