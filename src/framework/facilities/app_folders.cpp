/*
 * Works out the per-user folders: the runtime folder for the single-instance socket, the
 * per-application config, data and cache folders, the home folder and the Downloads folder, and
 * creates folders on request. Every function that takes an application identifier checks it with
 * check_identifier before using it as a path component. An environment variable is used only when
 * it holds an absolute path; otherwise the fallback is built below home_folder, which in turn
 * falls back from $HOME to the account entry. The runtime fallback below /tmp is created and then
 * accepted only after check_private_folder passes. The Downloads folder is named through GLib and
 * then made by ensure_user_folder when missing.
 */
#include "framework/facilities/app_folders.hpp"

#include <fmt/format.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace corvella_shell::framework::facilities {
namespace {

std::string system_error_text(int error) {
    return std::strerror(error);
}

// An unset, empty or relative value gives nothing so that callers fall back; for example
// HOME="work/me" is ignored just as an unset HOME is.
std::optional<std::filesystem::path> absolute_env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// The fallback runtime folder is in a world-writable place, so whoever made
// it first decides who can reach the socket: accept only our own private one.
Status check_private_folder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat does not follow a link, so a symbolic link planted at this name is seen as a link,
    // fails S_ISDIR and is refused rather than followed to another user's folder.
    if (lstat(folder.c_str(), &info) != 0) {
        return fail(
            fmt::format("cannot inspect {}: {}", folder.string(), system_error_text(errno)));
    }
    // 077 masks the group and other permission bits: mode 0700 leaves 0 and passes, while 0750
    // leaves 050 and is refused, as is a folder whose owner is not the real user id.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        return fail(fmt::format(
            "refusing {}: it must be a folder owned by this user with mode 0700", folder.string()));
    }
    return {};
}

// `variable` when it names an absolute folder (the XDG Base Directory
// Specification ignores a relative one), otherwise `fallback` below the home
// folder; the identifier's folder below it.
Result<std::filesystem::path> base_directory_folder(std::string_view identifier,
                                                    const char* variable,
                                                    const std::filesystem::path& fallback) {
    // Checked before the identifier becomes a path component, so a value such as "../x" cannot
    // step out of the base folder.
    if (Status valid = check_identifier(identifier); !valid) {
        return std::unexpected(valid.error());
    }
    if (auto base = absolute_env_path(variable)) {
        return *base / identifier;
    }
    // With XDG_CONFIG_HOME unset, HOME=/home/u and identifier "app", config_folder gives
    // /home/u/.config/app; a failure here is reported with the variable's name instead of
    // home_folder's own message.
    Result<std::filesystem::path> home = home_folder();
    if (!home) {
        return fail(fmt::format("cannot find the home folder for {}", variable));
    }
    return *home / fallback / identifier;
}

}  // namespace

Status check_identifier(std::string_view identifier) {
    // "." and ".." consist only of allowed characters, so they are excluded by name because they
    // would denote the base folder or its parent; "my-app_2.0" passes, while "a/b" fails at the
    // '/'.
    const bool allowed = !identifier.empty() && identifier != "." && identifier != ".." &&
                         identifier.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                             std::string_view::npos;
    if (!allowed) {
        return fail(fmt::format("invalid application identifier \"{}\"", identifier));
    }
    return {};
}

Result<std::filesystem::path> runtime_folder(std::string_view identifier) {
    if (Status valid = check_identifier(identifier); !valid) {
        return std::unexpected(valid.error());
    }
    // The runtime folder itself is returned, not joined with the identifier, and it is neither
    // created nor checked here.
    if (auto runtime = absolute_env_path("XDG_RUNTIME_DIR")) {
        return *runtime;
    }
    // For identifier "app" and user id 1000 this is /tmp/app-1000.
    std::filesystem::path folder =
        std::filesystem::path("/tmp") / fmt::format("{}-{}", identifier, getuid());
    // EEXIST is tolerated because an earlier run leaves the folder behind; whether an existing
    // entry may be used is decided by check_private_folder next, which runs whether or not mkdir
    // made it.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return fail(fmt::format("cannot create {}: {}", folder.string(), system_error_text(errno)));
    }
    if (Status safe = check_private_folder(folder); !safe) {
        return std::unexpected(safe.error());
    }
    return folder;
}

Result<std::filesystem::path> home_folder() {
    if (auto home = absolute_env_path("HOME")) {
        return *home;
    }
    // getpwuid returns storage that a later call may overwrite, so pw_dir is copied into a path at
    // once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return std::filesystem::path(entry->pw_dir);
    }
    return fail("cannot find the home folder");
}

namespace {

// GLib reads user-dirs.dirs once per process and names the folder whether
// or not it exists; a relative entry is not a folder anybody named.
Result<std::filesystem::path> named_downloads_folder() {
    // The string belongs to GLib and must not be freed; null means the user-dirs file names no
    // Downloads folder.
    const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (named != nullptr && named[0] == '/') {
        return std::filesystem::path(named);
    }
    Result<std::filesystem::path> home = home_folder();
    if (!home) {
        return std::unexpected(home.error());
    }
    // With HOME=/home/u and no absolute entry this gives /home/u/Downloads.
    return *home / "Downloads";
}

bool is_folder(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder, while a dangling link, a file
    // or a missing name gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Result<std::filesystem::path> downloads_folder() {
    Result<std::filesystem::path> folder = named_downloads_folder();
    if (!folder) {
        return folder;
    }
    // The folder named by GLib is made only as its last component; a missing parent makes this
    // fail.
    if (Status made = ensure_user_folder(*folder); !made) {
        return std::unexpected(made.error());
    }
    return folder;
}

Status ensure_user_folder(const std::filesystem::path& folder) {
    if (is_folder(folder)) {
        return {};
    }
    // mkdir makes the last component only and follows no symbolic link
    // there: a dangling one answers EEXIST, so nothing is made at its target.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return {};
    }
    // Saved before is_folder runs, because the stat inside it may change errno.
    const int error = errno;
    if (error == EEXIST && is_folder(folder)) {
        return {};  // made by someone else meanwhile
    }
    // Here the name is held by a file, a dangling link or another non-folder.
    if (error == EEXIST) {
        return fail(fmt::format("cannot create {}: something that is not a folder has its name",
                                folder.string()));
    }
    return fail(fmt::format("cannot create {}: {}", folder.string(), system_error_text(error)));
}

Result<std::filesystem::path> config_folder(std::string_view identifier) {
    return base_directory_folder(identifier, "XDG_CONFIG_HOME", ".config");
}

Result<std::filesystem::path> data_folder(std::string_view identifier) {
    // With XDG_DATA_HOME unset and HOME=/home/u, identifier "app" gives /home/u/.local/share/app.
    return base_directory_folder(identifier, "XDG_DATA_HOME",
                                 std::filesystem::path(".local") / "share");
}

Result<std::filesystem::path> cache_folder(std::string_view identifier) {
    return base_directory_folder(identifier, "XDG_CACHE_HOME", ".cache");
}

Status create_private_folders(const std::filesystem::path& folder) {
    // An empty path ends the recursion for a relative path, whose parent_path eventually becomes
    // empty; an absolute path stops at "/", which is a directory.
    if (folder.empty() || std::filesystem::is_directory(folder)) {
        return {};
    }
    // Parents are made first, so each mkdir below creates one component: for "a/b/c" with none
    // present, the recursion reaches "a", whose parent is empty, then makes a, a/b and a/b/c in
    // turn.
    if (Status parent = create_private_folders(folder.parent_path()); !parent) {
        return parent;
    }
    // EEXIST counts as success, covering a folder made by someone else between the check above and
    // this call.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return fail(fmt::format("cannot create {}: {}", folder.string(), system_error_text(errno)));
    }
    return {};
}

}  // namespace corvella_shell::framework::facilities
