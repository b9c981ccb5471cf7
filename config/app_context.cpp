#include "config/app_context.hpp"

#include "config/default_window_icon.hpp"

namespace corvella_shell::config {
namespace {

framework::WindowIcon default_window_icon() {
    return framework::WindowIcon{
        .width = DEFAULT_WINDOW_ICON_SIZE,
        .height = DEFAULT_WINDOW_ICON_SIZE,
        .rgba = DEFAULT_WINDOW_ICON_RGBA,
    };
}

// The permission table plugs in here: it answers for every page command.
// Without one, no page may call any command.
framework::AdmissionCheck permission_admission() {
    return [](const framework::CallSite&) { return false; };
}

}  // namespace

void build_app_context(AppContext& destination,
                       std::unique_ptr<framework::AssetProvider> boot_assets) {
    AppContext context;
    context.settings = make_build_settings();
    context.boot_assets = std::move(boot_assets);
    context.package = make_package_details();
    context.default_window_icon = default_window_icon();
    context.admit_command = permission_admission();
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
        .plugins = nlohmann::json::parse(context.settings.plugins.dump()),
    };
}

}  // namespace corvella_shell::config
