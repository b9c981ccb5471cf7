#pragma once
// The boot page's files (index.html, boot.js, logo.png) as the program carries
// them: brotli-compressed constant data in perfect-hash maps, generated when
// the program is built, with the content-security hash sources of the script.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bootstrap/perfect_hash.hpp"
#include "framework/api/assets.hpp"

namespace corvella_shell::bootstrap {

struct EmbeddedFile {
    std::span<const std::uint8_t> compressed;
    // The size once decompressed, so that a file is decoded in one pass into a
    // buffer of the right size.
    std::size_t size;
};

struct HashSource {
    framework::CspHashKind kind;
    std::string_view source;
};

using FileMap = PerfectHashMap<EmbeddedFile>;
using PageHashMap = PerfectHashMap<std::span<const HashSource>>;

struct AssetTables {
    FileMap files;
    // Hash sources that every page is served with: the boot script's.
    std::span<const HashSource> global_hashes;
    // Each page's own hash sources (its inline scripts and styles).
    PageHashMap page_hashes;
    // The addresses every page connects to as soon as it runs: the console
    // that the boot page tests and then enters.
    std::span<const std::string_view> preconnect;
};

// Defined by the generated data of the variant the executable links
// (corvella_boot_assets_product or corvella_boot_assets_e2e), whose boot
// script falls back to that variant's console address.
const AssetTables& embedded_boot_asset_tables();

class BootAssets final : public framework::AssetProvider {
  public:
    explicit BootAssets(const AssetTables& tables) : tables_(&tables) {}

    void setup() override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
    void for_each(
        const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>&
            visit) const override;
    std::vector<framework::CspHash> page_hashes(std::string_view key) const override;
    std::vector<std::string> preconnect_addresses(std::string_view key) const override;

  private:
    const AssetTables* tables_;
};

// The boot assets of the linked variant.
inline BootAssets embedded_boot_assets() {
    return BootAssets(embedded_boot_asset_tables());
}

}  // namespace corvella_shell::bootstrap
