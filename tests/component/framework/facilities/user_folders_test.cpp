/*
 * Component tests for the user and per-application folder functions, run against a temporary home
 * set through HOME and the XDG variables. One test writes a user-dirs.dirs file and checks that
 * the Downloads folder it names is created with owner-only permissions. A table-driven test puts
 * nothing, a folder, a link, a file or a dangling link at a path, then checks which ones
 * ensure_user_folder accepts and what it leaves there. The last test checks how the config, data
 * and cache folders fall back when their base-directory variable is unset, empty or relative.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "framework/facilities/app_folders.hpp"
#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

namespace fs = std::filesystem;

// Keeps only the permission bits, so results compare directly with fs::perms values such as
// owner_all. fs::status follows links, so for a symlink these are the target's bits.
fs::perms permissions(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

// Streams the whole file through its buffer. A file that cannot be opened gives no characters and
// so an empty string.
std::string contents(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// GLib reads user-dirs.dirs once per process, so this is the only test here
// that asks for the Downloads folder.
TEST(UserFoldersTest, TheDownloadsFolderIsTheOneTheDesktopNamesMadeWhenMissing) {
    TempFolder home;
    ScopedEnv home_env("HOME", home.path().string());
    // XDG_CONFIG_HOME points into the temporary home, so the user-dirs.dirs written below is read
    // instead of the real user's.
    ScopedEnv config_env("XDG_CONFIG_HOME", (home.path() / "settings").string());
    fs::create_directory(home.path() / "settings");
    // The value starts with $HOME, so the expected folder is home/Fetched. Fetched does not exist
    // yet, so downloads_folder has to create it.
    std::ofstream(home.path() / "settings" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";

    EXPECT_EQ(home_folder(), home.path());
    EXPECT_EQ(downloads_folder(), home.path() / "Fetched");
    // 0700: a folder made for the user is closed to group and others.
    EXPECT_EQ(permissions(home.path() / "Fetched"), fs::perms::owner_all);
}

// What is at the folder's place before, and what ensure_user_folder must
// leave there.
struct FolderCase {
    // Label shown through SCOPED_TRACE when a case fails.
    const char* name;
    // Sets up the place before the call. scratch is the temporary folder holding it, used for link
    // targets.
    std::function<void(const fs::path& place, const fs::path& scratch)> before;
    // Expected has_value() of ensure_user_folder's result for this case.
    bool usable;
    // Runs after the call to inspect what was left at the place or in scratch.
    std::function<void(const fs::path& place, const fs::path& scratch)> check;
};

TEST(UserFoldersTest, OnlyAMissingLastComponentIsMadeAndNothingIsFollowedToBeMade) {
    const std::vector<FolderCase> cases = {
        {"nothing there: made, closed to others", [](auto&, auto&) {}, true,
         [](const fs::path& place, auto&) {
             // symlink_status, so a link standing at place would not pass as a directory.
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(place)));
             EXPECT_EQ(permissions(place), fs::perms::owner_all);
         }},
        {"a folder: kept as it is",
         [](const fs::path& place, auto&) {
             fs::create_directory(place);
             // 0755 rather than 0700, so the check can tell that an existing folder's mode was not
             // tightened.
             fs::permissions(place, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
         },
         true,
         [](const fs::path& place, auto&) {
             EXPECT_EQ(permissions(place), fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
         }},
        {"a link to a folder: the user's choice, used",
         [](const fs::path& place, const fs::path& scratch) {
             fs::create_directory(scratch / "elsewhere");
             fs::create_directory_symlink(scratch / "elsewhere", place);
         },
         true, [](const fs::path& place, auto&) { EXPECT_TRUE(fs::is_symlink(place)); }},
        {"a file: refused and left whole",
         [](const fs::path& place, auto&) { std::ofstream(place) << "mine"; }, false,
         [](const fs::path& place, auto&) { EXPECT_EQ(contents(place), "mine"); }},
        {"a dangling link: refused, its target not made",
         [](const fs::path& place, const fs::path& scratch) {
             // scratch/target does not exist. Following the link to create the folder would make
             // it, and the check asserts that it stays absent.
             fs::create_directory_symlink(scratch / "target", place);
         },
         false,
         [](auto&, const fs::path& scratch) { EXPECT_FALSE(fs::exists(scratch / "target")); }},
    };
    for (const FolderCase& folder_case : cases) {
        SCOPED_TRACE(folder_case.name);
        // Each case gets its own temporary folder, so nothing one case leaves can affect the next.
        TempFolder scratch;
        const fs::path place = scratch.path() / "Downloads";
        folder_case.before(place, scratch.path());
        EXPECT_EQ(ensure_user_folder(place).has_value(), folder_case.usable);
        folder_case.check(place, scratch.path());
    }
}

TEST(UserFoldersTest, AMissingParentIsNotMadeEither) {
    TempFolder scratch;
    // The parent folder gone does not exist. A recursive create would make it, which the last
    // check rules out.
    const Status made = ensure_user_folder(scratch.path() / "gone" / "Downloads");
    ASSERT_FALSE(made);
    // The error's display text names the path, matched here by its last two components.
    EXPECT_NE(made.error().display().find("gone/Downloads"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.path() / "gone"));
}

// The folders of the XDG base directories: the variable when it names an
// absolute folder, the home folder's default otherwise (a relative value is
// not one, as the XDG Base Directory Specification says), then the identifier.
TEST(UserFoldersTest, PerApplicationFoldersFollowTheBaseDirectoryVariables) {
    using Folder = Result<std::filesystem::path> (*)(std::string_view);
    struct Case {
        Folder folder;
        const char* variable;
        std::filesystem::path fallback;
    };
    // Each folder function is paired with its variable and its relative default under HOME.
    const Case cases[] = {{config_folder, "XDG_CONFIG_HOME", ".config"},
                          {data_folder, "XDG_DATA_HOME", ".local/share"},
                          {cache_folder, "XDG_CACHE_HOME", ".cache"}};
    TempFolder home;
    ScopedEnv home_env("HOME", home.path().string());
    const std::string identifier = "org.example.app";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            // An absolute value is used as it is, with the identifier appended as one more
            // component.
            ScopedEnv set(c.variable, "/srv/base");
            EXPECT_EQ(c.folder(identifier), std::filesystem::path("/srv/base") / identifier);
        }
        // Unset (an empty optional), empty and relative values must all fall back to HOME, then
        // the default, then the identifier.
        for (const std::optional<std::string>& unusable :
             {std::optional<std::string>(), std::optional<std::string>(""),
              std::optional<std::string>("relative/base")}) {
            ScopedEnv unset(c.variable, unusable);
            EXPECT_EQ(c.folder(identifier), home.path() / c.fallback / identifier);
        }
        // The identifier becomes a folder name: never a path of its own.
        EXPECT_FALSE(c.folder("../elsewhere"));
    }
}

}  // namespace
}  // namespace corvella_shell::framework::facilities
