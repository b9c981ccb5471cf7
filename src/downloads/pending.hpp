#pragma once
// The destinations of the downloads still running, by download address.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace corvella_shell::downloads {

// Managed state: registered once at start-up, empty, and kept for the life
// of the application (never saved). Keyed by the download address as the
// URL parser serializes it, so that both events of one download meet.
class Pending {
  public:
    Pending() = default;
    // Moved only while the application is assembled, before any download.
    Pending(Pending&& other) noexcept;
    Pending& operator=(Pending&&) = delete;

    // Records `destination` for `url`, replacing what an earlier download
    // of the same address recorded.
    void record(const std::string& url, std::filesystem::path destination);
    // Removes the entry of `url` and returns its path; none when there was
    // no entry.
    std::optional<std::filesystem::path> take(const std::string& url);

  private:
    // Held for one insert or removal, never across anything else.
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::filesystem::path> destinations_;
};

}  // namespace corvella_shell::downloads
