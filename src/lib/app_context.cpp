/*
 * Builds the framework's configuration record. It records the version string, sets the identifier
 * and the content security policy, installs a boot page that redirects to console_url by meta
 * refresh, and refuses every native command call.
 */
#include "lib/app_context.hpp"

#include <fmt/format.h>

#include <memory>

#include "config/service_settings.hpp"
#include "lib/app_version.hpp"

namespace corvella_shell {
namespace {

// A minimal boot page until the embedded one is built in: it goes straight
// to the console.
class InterimBootPage final : public framework::AssetProvider {
  public:
    void setup() override {}

    // Only "/index.html" exists; any other key answers nothing. The page text is formatted anew on
    // each call.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        if (key != "/index.html") {
            return std::nullopt;
        }
        const std::string page = page_text();
        return std::vector<std::uint8_t>(page.begin(), page.end());
    }

    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override {
        // The span points into a local string that dies when visit returns, so a visitor that
        // keeps the bytes must copy them first.
        const std::string page = page_text();
        visit("/index.html",
              std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
    }

    std::vector<framework::CspHash> page_hashes(std::string_view /*key*/) const override {
        return {};
    }

  private:
    static std::string page_text() {
        return fmt::format(
            "<!doctype html><html><head><meta charset=\"utf-8\">"
            "<meta http-equiv=\"refresh\" content=\"0; url={}\"><title>Corvella</title>"
            "</head><body></body></html>",
            console_url);
    }
};

}  // namespace

framework::Context build_app_context() {
    remember_app_version("1.0.9");
    framework::Context context;
    context.identifier = "org.example.corvella-shell";
    // Scripts are allowed only from the app's own origin, which suits the boot page because its
    // redirect uses no script. Connections may go to any https address and to any localhost port.
    context.content_security_policy =
        "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
        "script-src 'self'; connect-src https: http://localhost:* http://127.0.0.1:*";
    context.assets = std::make_shared<InterimBootPage>();
    // No page may call a native command until the permission table exists.
    context.admit = [](const framework::CallSite&) { return false; };
    return context;
}

}  // namespace corvella_shell
