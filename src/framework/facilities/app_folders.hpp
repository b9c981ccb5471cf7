#pragma once
// The per-user folders: those the facilities keep their files in, and the
// user's own home and Downloads folders.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

// An application identifier is used as a file name: it must be non-empty,
// not "." or "..", and hold only letters, digits, '.', '-' and '_'.
Status check_identifier(std::string_view identifier);

// Where the single-instance socket lives: $XDG_RUNTIME_DIR when it is set
// to an absolute path, otherwise a private folder /tmp/<identifier>-<uid>
// that is created 0700 if missing and refused unless it is a real folder
// owned by this user and closed to everyone else.
Result<std::filesystem::path> runtime_folder(std::string_view identifier);

// The per-application folders of the XDG base directories; none is created.
// $XDG_CONFIG_HOME/<identifier> (default ~/.config/<identifier>)
Result<std::filesystem::path> config_folder(std::string_view identifier);
// $XDG_DATA_HOME/<identifier> (default ~/.local/share/<identifier>)
Result<std::filesystem::path> data_folder(std::string_view identifier);
// $XDG_CACHE_HOME/<identifier> (default ~/.cache/<identifier>)
Result<std::filesystem::path> cache_folder(std::string_view identifier);

// $HOME when it is absolute, otherwise the home folder of the user's
// account entry.
Result<std::filesystem::path> home_folder();

// The Downloads folder the desktop names (XDG_DOWNLOAD_DIR in the user's
// user-dirs.dirs), otherwise ~/Downloads; made as ensure_user_folder makes
// it when missing, an error when it cannot be had.
Result<std::filesystem::path> downloads_folder();

// `folder` when it is a folder (a symbolic link to one included); when
// nothing has its name, it is created with mode 0700, as the desktop creates
// the user's folders. Only the last component is made: a missing parent, a
// file or a dangling symbolic link of that name, or a creation the system
// refuses is an error.
Status ensure_user_folder(const std::filesystem::path& folder);

// Creates `folder` (and missing parents) with mode 0700 for what it creates.
Status create_private_folders(const std::filesystem::path& folder);

}  // namespace corvella_shell::framework::facilities
