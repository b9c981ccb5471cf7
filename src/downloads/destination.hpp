#pragma once
// Where a download goes before its name is made unique.

#include <filesystem>

#include "framework/api/handle.hpp"

namespace corvella_shell::downloads {

// The proposal itself when it is an absolute path whose folder exists (a
// file there is not checked for) and which does not climb with "..";
// otherwise the Downloads folder (or the home folder, or the working folder
// when neither is known) joined with the proposal's file name, or with
// "download" when it has none ("", "/", ".", a path ending in ".."). The
// name is not cleaned or shortened.
std::filesystem::path download_candidate(const std::filesystem::path& proposed,
                                         const framework::AppHandle& app);

}  // namespace corvella_shell::downloads
