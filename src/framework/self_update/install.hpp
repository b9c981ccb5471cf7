#pragma once
// Installing an offered update in place of the executable: check that the
// signature's trusted comment is signed and names the offered version and
// this build's target (release_comment.hpp), download the package beside
// the executable (same file system), verify its minisign signature while
// the bytes arrive, unpack the program into a second file beside it, and
// rename that over the executable. Until the rename the old program stays
// whole; after it the new one is complete and synced. Nothing is installed,
// and every temporary file is removed, when any step fails.
//
// Blocking: runs on a thread of its own (see updater.cpp).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/error.hpp"
#include "framework/self_update/https_transfer.hpp"
#include "framework/self_update/minisign.hpp"

namespace corvella_shell::framework::self_update {

struct InstallRequest {
    // The offered version as semantic-version text.
    std::string version;
    std::string package_url;
    // The manifest's signature: the Base64 text of a minisign signature file.
    std::string signature;
    MinisignPublicKey public_key;
    // The file to replace.
    std::filesystem::path executable;
    // The package's transfer; its size cap is the package's.
    TransferOptions transfer;
    std::uint64_t max_program_bytes = 0;
};

// Fails with READONLY_FOLDER_ERROR_PREFIX + version, before any download,
// when the executable's folder cannot be written (and the signature
// passes every check that needs none of the package).
Status install_update(const InstallRequest& request, const std::atomic<bool>& abandoned);

}  // namespace corvella_shell::framework::self_update
