/*
 * Checks download_candidate, which turns a proposed download path into a destination. An absolute
 * path whose folder exists is kept, with its "." parts dropped. Any other proposal is cut to its
 * file name inside the Downloads user folder, then the home folder, then left bare when neither is
 * set. Before each test the fixture builds an app on the test platform, creates Downloads and
 * Elsewhere under a scratch home, and registers both user folders.
 */
#include "downloads/destination.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/api/app.hpp"
#include "framework/testing/test_platform.hpp"
#include "scratch_folder.hpp"

namespace corvella_shell::downloads {
namespace {

using framework::UserFolder;

class DestinationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body, so no test runs without a built app to
        // configure.
        ASSERT_TRUE(framework::AppBuilder().build(framework::Context{}).has_value());
        std::filesystem::create_directories(downloads());
        std::filesystem::create_directories(elsewhere());
        // A regular file used below as a path component, to show the existing-folder check does
        // not ask whether the entry is a folder.
        std::ofstream(elsewhere() / "a-file") << "x";
        twin.app()->set_user_folder(UserFolder::Downloads, downloads());
        twin.app()->set_user_folder(UserFolder::Home, home.path());
    }

    std::filesystem::path candidate(const std::filesystem::path& proposed) {
        // Each call resolves against the app handle, so it sees whatever user folders the test has
        // set at that moment.
        return download_candidate(proposed, twin.app()->handle());
    }
    std::filesystem::path downloads() const { return home.path() / "Downloads"; }
    std::filesystem::path elsewhere() const { return home.path() / "Elsewhere"; }

    framework::twin::TestPlatform twin;
    ScratchFolder home;
};

TEST_F(DestinationTest, AnAbsoluteProposalInAnExistingFolderIsKept) {
    EXPECT_EQ(candidate(elsewhere() / "report.pdf"), elsewhere() / "report.pdf");
    // "." components say nothing.
    EXPECT_EQ(candidate(elsewhere() / "." / "report.pdf"), elsewhere() / "report.pdf");
    // A trailing "." is dropped too, so the file name still comes out as report.pdf.
    EXPECT_EQ(candidate(elsewhere() / "report.pdf" / "."), elsewhere() / "report.pdf");
    // The folder is only looked up: a file there passes, and the transfer
    // fails later.
    EXPECT_EQ(candidate(elsewhere() / "a-file" / "report.pdf"),
              elsewhere() / "a-file" / "report.pdf");
}

TEST_F(DestinationTest, OtherProposalsGoToTheDownloadsFolderUnderTheirFileName) {
    struct Case {
        std::filesystem::path proposed;
        std::filesystem::path expected;
    };
    // Relative names, an absolute path in a missing folder, and paths through ".." all lose their
    // folder. A proposal with no file name ("", "/", ".", a path ending in "..") is named
    // download.
    const std::vector<Case> cases = {
        {"report.pdf", downloads() / "report.pdf"},
        {"sub/report.pdf", downloads() / "report.pdf"},
        {elsewhere() / "missing" / "report.pdf", downloads() / "report.pdf"},
        {"", downloads() / "download"},
        {"/", downloads() / "download"},
        {".", downloads() / "download"},
        {elsewhere() / "..", downloads() / "download"},
        // A proposal that climbs out of its folder is not followed.
        {elsewhere() / ".." / ".." / ".." / "tmp" / "escape.txt", downloads() / "escape.txt"},
        {downloads() / ".." / "Elsewhere" / "x.txt", downloads() / "x.txt"},
        // The name is kept as it is, however odd.
        {" spaced  name .txt", downloads() / " spaced  name .txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(candidate(c.proposed), c.expected) << c.proposed;
    }
}

TEST_F(DestinationTest, WithoutADownloadsFolderTheHomeFolderThenTheBareName) {
    // With Downloads unset the home folder is used. With both unset the result is relative, and an
    // empty proposal still becomes download.
    twin.app()->set_user_folder(UserFolder::Downloads, std::nullopt);
    EXPECT_EQ(candidate("report.pdf"), home.path() / "report.pdf");
    twin.app()->set_user_folder(UserFolder::Home, std::nullopt);
    EXPECT_EQ(candidate("report.pdf"), "report.pdf");
    EXPECT_EQ(candidate(""), "download");
}

}  // namespace
}  // namespace corvella_shell::downloads
