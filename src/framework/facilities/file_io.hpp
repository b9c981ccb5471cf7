#pragma once
// Small whole-file reads and crash-safe whole-file writes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

// The whole file, or nothing when it cannot be read, exceeds `limit` bytes
// or is not a regular file (a link, a FIFO, a device, a folder). Never
// blocks on a FIFO.
std::optional<std::string> read_file(const std::filesystem::path& file,
                                     std::size_t limit = std::size_t{16} << 20);

// Writes `content` to `file` through a synced temporary file in the same
// folder and a rename, so readers see the old or the new file, never half.
Status write_file_atomically(const std::filesystem::path& file, std::string_view content);

}  // namespace corvella_shell::framework::facilities
