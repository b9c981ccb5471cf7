/*
 * Supplies a one-entry asset provider whose /index.html redirects to console_url. The page text is
 * formatted once, when the provider is built.
 */
#include "lib/interim_boot_page.hpp"

#include <fmt/format.h>

#include "config/service_settings.hpp"

namespace corvella_shell {
namespace {

class InterimBootPage final : public framework::AssetProvider {
  public:
    void setup() override {}

    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        if (key != "/index.html") {
            return std::nullopt;
        }
        // Each call returns a fresh copy of the bytes; any other key yields nothing.
        return std::vector<std::uint8_t>(page_.begin(), page_.end());
    }

    void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override {
        // The span points into page_, so it stays valid for as long as this provider lives.
        visit("/index.html",
              std::span(reinterpret_cast<const std::uint8_t*>(page_.data()), page_.size()));
    }

    // No hashes are needed because the page holds no inline script or style.
    std::vector<framework::CspHash> page_hashes(std::string_view /*key*/) const override {
        return {};
    }

  private:
    // A refresh needs no script, so the boot page's security policy allows it.
    std::string page_ = fmt::format(
        "<!doctype html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"refresh\" content=\"0; url={}\"><title>Corvella</title>"
        "</head><body></body></html>",
        console_url);
};

}  // namespace

std::unique_ptr<framework::AssetProvider> interim_boot_assets() {
    return std::make_unique<InterimBootPage>();
}

}  // namespace corvella_shell
