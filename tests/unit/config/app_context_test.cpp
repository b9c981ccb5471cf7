#include "config/app_context.hpp"

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "config/default_window_icon.hpp"
#include "config/service_settings.hpp"

namespace corvella_shell::config {
namespace {

class NoAssets final : public framework::AssetProvider {
  public:
    void setup() override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override {
        return std::nullopt;
    }
    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<framework::CspHash> page_hashes(std::string_view) const override { return {}; }
};

AppContext built() {
    AppContext context;
    build_app_context(context, std::make_unique<NoAssets>());
    return context;
}

TEST(AppContext, CarriesTheIdentityPolicyAndCapability) {
    const AppContext context = built();
    const BuildSettings& settings = context.settings;
    EXPECT_EQ(settings.identifier, "org.example.corvella-shell");
    EXPECT_EQ(settings.product_name, "Corvella");
    EXPECT_EQ(settings.executable_name, "corvella");
    EXPECT_EQ(settings.version, "1.0.9");
    EXPECT_EQ(settings.content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
              "script-src 'self'; connect-src https: http://localhost:* http://127.0.0.1:*");
    EXPECT_FALSE(settings.development_content_security_policy.has_value());
    EXPECT_EQ(settings.capabilities, std::vector<std::string>{"corvella-web"});
    EXPECT_TRUE(settings.asset_policy_modification);
    EXPECT_FALSE(settings.freeze_prototype);
    EXPECT_FALSE(settings.global_script_interface);
    EXPECT_TRUE(settings.configured_windows.empty());
    EXPECT_EQ(settings.front_end_folder, "../bootstrap");
    EXPECT_EQ(settings.packaging.icons.size(), 5U);
    EXPECT_EQ(settings.packaging.macos_minimum_system_version, "10.13");
    EXPECT_EQ(settings.packaging.android_minimum_sdk, 24U);
    EXPECT_EQ(settings.packaging.rpm_release, "1");
}

TEST(AppContext, UpdaterSettingsAreTheOnlyPluginEntryInOrder) {
    const AppContext context = built();
    EXPECT_EQ(context.settings.plugins.dump(),
              R"({"updater":{"endpoints":[")" + std::string(updater_endpoint) + R"("],"pubkey":")" +
                  std::string(update_public_key) + R"(","windows":{"installMode":"passive"}}})");
    const framework::Context handed_over = framework_context(context);
    EXPECT_EQ(handed_over.plugins.size(), 1U);
    EXPECT_EQ(handed_over.plugins["updater"]["endpoints"][0], updater_endpoint);
    EXPECT_EQ(handed_over.identifier, "org.example.corvella-shell");
    EXPECT_EQ(handed_over.content_security_policy, context.settings.content_security_policy);
    EXPECT_EQ(handed_over.assets, context.boot_assets);
    EXPECT_NE(handed_over.assets, nullptr);
    EXPECT_EQ(handed_over.default_icon.rgba.data(), context.default_window_icon.rgba.data());
}

TEST(AppContext, PackageVersionIsASemanticVersion) {
    const PackageDetails package = built().package;
    EXPECT_EQ(package.name, "Corvella");
    EXPECT_EQ(package.version, (SemanticVersion{1, 0, 9, {}, {}}));
    EXPECT_EQ(package.version.to_string(), "1.0.9");
    EXPECT_EQ(package.authors, "");
    EXPECT_EQ(package.description, "Corvella桌面端（macOS / Windows）");
    EXPECT_EQ(package.package_name, "corvella-shell");
}

TEST(AppContext, UnparsableVersionPanics) {
    set_panic_hook([](const PanicInfo&) {});
    EXPECT_FALSE(catch_panic([] { make_package_details("1.0"); }));
    set_panic_hook(nullptr);
}

TEST(AppContext, AdmitsCommandsThroughThePermissionTable) {
    const AppContext context = built();
    EXPECT_TRUE(context.has_app_permission_manifest);
    EXPECT_EQ(context.permission_manifest.entries.size(), 6U);
    ASSERT_NE(context.permission_table, nullptr);
    const framework::CallOrigin login{false, std::string(console_url) + "login"};
    ASSERT_TRUE(static_cast<bool>(context.admit_command));
    EXPECT_TRUE(context.admit_command({"credentials_load", "main", "main", login}));
    EXPECT_FALSE(context.admit_command({"credentials_load", "popup-1", "popup-1", login}));
    EXPECT_FALSE(context.admit_command({"window_close", "main", "main", login}));
}

TEST(DefaultWindowIcon, IsAWhiteTileWithTransparentRoundedCorners) {
    const framework::WindowIcon icon = built().default_window_icon;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096U);
    EXPECT_EQ(icon.rgba.data(), DEFAULT_WINDOW_ICON_RGBA.data());  // referenced, not copied
    const auto alpha = [&](std::size_t x, std::size_t y) {
        return icon.rgba[(y * 32 + x) * 4 + 3];
    };
    const auto pixel = [&](std::size_t x, std::size_t y) {
        const std::size_t at = (y * 32 + x) * 4;
        return std::array{icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
    };
    for (auto [x, y] : {std::pair{0U, 0U}, {31U, 0U}, {0U, 31U}, {31U, 31U}}) {
        EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
    }
    // The tile fills the icon: opaque white in the middle of each edge.
    for (auto [x, y] : {std::pair{16U, 0U}, {16U, 31U}, {0U, 16U}, {31U, 16U}}) {
        EXPECT_EQ(pixel(x, y), (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << x << "," << y;
    }
    // Anti-aliased corners: some pixel of the corner is partly transparent.
    bool partly_transparent = false;
    for (std::size_t i = 0; i < 4; ++i)
        partly_transparent |= alpha(i, 1) > 0 && alpha(i, 1) < 255;
    EXPECT_TRUE(partly_transparent);
    // The blue pin is on the left, the turquoise one on the right.
    std::size_t blue = 0;
    std::size_t turquoise = 0;
    for (std::size_t y = 0; y < 32; ++y) {
        for (std::size_t x = 0; x < 32; ++x) {
            const auto [r, g, b, a] = pixel(x, y);
            if (a == 255 && r < 40 && g > 80 && g < 140 && b > 230)
                blue += x < 16 ? 1 : 0;
            if (a == 255 && r > 80 && r < 120 && g > 220 && b > 210 && b < 245)
                turquoise += x >= 16 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 20U);
    EXPECT_GT(turquoise, 20U);
}

}  // namespace
}  // namespace corvella_shell::config
