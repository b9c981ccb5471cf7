#include <gtest/gtest.h>

#include <fstream>

#include "framework/facilities/app_folders.hpp"
#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

// GLib reads user-dirs.dirs once per process, so this is the only test here
// that asks for the Downloads folder.
TEST(UserFoldersTest, TheDownloadsFolderIsTheOneTheDesktopNames) {
    TempFolder home;
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv config_env("XDG_CONFIG_HOME", (home.path() / "settings").string());
    std::filesystem::create_directory(home.path() / "settings");
    std::ofstream(home.path() / "settings" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";

    EXPECT_EQ(home_folder(), home.path());
    EXPECT_EQ(downloads_folder(), home.path() / "Fetched");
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
    const Case cases[] = {{config_folder, "XDG_CONFIG_HOME", ".config"},
                          {data_folder, "XDG_DATA_HOME", ".local/share"},
                          {cache_folder, "XDG_CACHE_HOME", ".cache"}};
    TempFolder home;
    ScopedEnv home_env("HOME", home.path().string());
    const std::string identifier = "org.example.app";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            ScopedEnv set(c.variable, "/srv/base");
            EXPECT_EQ(c.folder(identifier), std::filesystem::path("/srv/base") / identifier);
        }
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
