#pragma once
// The self-update facility: the UpdateChecker of framework/api/updater.hpp
// over HTTPS (libcurl), minisign signatures (libsodium) and .tar.gz packages
// (libarchive).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/error.hpp"
#include "framework/api/updater.hpp"
#include "framework/self_update/https_transfer.hpp"
#include "framework/self_update/updater_settings.hpp"

namespace corvella_shell::framework::self_update {

// What the program leaves at these defaults; tests change them to point at
// their own server, folder and caps.
struct UpdaterOptions {
    // The executable to replace; empty: the one this process runs.
    std::filesystem::path executable;
    // See TransferOptions::ca_file.
    std::filesystem::path ca_file;
    // A manifest is small: a minute is plenty for it on any line.
    TransferLimits manifest_limits{.deadline = {.allowance = std::chrono::seconds(60)},
                                   .max_bytes = std::uint64_t{1} << 20};
    // A package must average 32 KiB/s (a slow mobile line) after a minute's
    // start: a package at the cap gets at most 60 s + 8192 s (2 h 18 min).
    TransferLimits package_limits{
        .deadline = {.allowance = std::chrono::seconds(60), .floor_bytes_per_second = 32 << 10},
        .max_bytes = std::uint64_t{256} << 20};
    std::uint64_t max_program_bytes = std::uint64_t{512} << 20;
};

// A checker for `running_version`; fails when that is not a semantic
// version or the executable cannot be found.
Result<std::unique_ptr<UpdateChecker>> make_update_checker(const UpdaterSettings& settings,
                                                           std::string_view running_version,
                                                           UpdaterOptions options = {});

}  // namespace corvella_shell::framework::self_update
