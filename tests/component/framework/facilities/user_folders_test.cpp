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

}  // namespace
}  // namespace corvella_shell::framework::facilities
