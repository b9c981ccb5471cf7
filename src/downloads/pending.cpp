/*
 * Keeps the destination of each running download under its address: record stores or replaces a
 * path, and take returns it once and removes it. Each operation, the move constructor included,
 * holds the mutex for its whole map access.
 */
#include "downloads/pending.hpp"

#include <utility>

namespace corvella_shell::downloads {

// Only the source is locked, because the object under construction cannot yet be reached by
// another thread.
Pending::Pending(Pending&& other) noexcept {
    std::scoped_lock lock(other.mutex_);
    destinations_ = std::move(other.destinations_);
}

void Pending::record(const std::string& url, std::filesystem::path destination) {
    std::scoped_lock lock(mutex_);
    destinations_.insert_or_assign(url, std::move(destination));
}

std::optional<std::filesystem::path> Pending::take(const std::string& url) {
    std::scoped_lock lock(mutex_);
    auto found = destinations_.find(url);
    if (found == destinations_.end()) {
        return std::nullopt;
    }
    // The path is moved out before erase destroys the entry, so a second take of the same address
    // returns none.
    std::filesystem::path destination = std::move(found->second);
    destinations_.erase(found);
    return destination;
}

}  // namespace corvella_shell::downloads
