#pragma once
// What the asset protocol serves: the program's embedded files, read through
// this interface so that the framework knows nothing of how they are stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvella_shell::framework {

enum class CspHashKind { Script, Style };

// One Content-Security-Policy hash source, such as 'sha256-<base64>'.
struct CspHash {
    CspHashKind kind;
    std::string source;
};

class AssetProvider {
  public:
    virtual ~AssetProvider() = default;

    // Called once when the application is built.
    virtual void setup() = 0;

    // The file for a key such as "/index.html", decompressed into a new
    // buffer, or nothing when the key is not stored.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;

    // Every stored (key, stored bytes) pair.
    virtual void for_each(
        const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>&
            visit) const = 0;

    // The global hash sources followed by those of the page `key`.
    virtual std::vector<CspHash> page_hashes(std::string_view key) const = 0;

    // Addresses whose servers the page `key` connects to as soon as it runs.
    // The asset protocol names their origins in the page's response, so that
    // the engine opens those connections while the page is still loading
    // rather than when its script asks. None unless a provider says so.
    virtual std::vector<std::string> preconnect_addresses(std::string_view key) const {
        (void)key;
        return {};
    }
};

}  // namespace corvella_shell::framework
