/*
 * Checks the desktop opener by putting a recording shell script named xdg-open first on PATH and
 * reading back what it was called with. The helper runs as a separate process and may finish after
 * the call returns. Each test therefore waits on the record file until the expected number of
 * calls has ended before comparing.
 */
#include "framework/facilities/opener.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "process_runner.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// A stand-in `xdg-open` first on PATH that records each call's arguments,
// one line per argument, calls separated by "--".
class OpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path script = bin.path() / "xdg-open";
        // The script appends each argument on its own line and then a "--" line, so a call with
        // one argument that contains blanks still gives exactly two lines.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                              << record.string() << "'\necho -- >> '" << record.string() << "'\n";
        chmod(script.c_str(), 0755);
    }

    std::vector<std::string> wait_for_calls(std::size_t calls) {
        // The result of eventually is ignored: on time-out the lines read so far are returned, and
        // the caller's comparison fails instead.
        eventually([&] {
            const auto lines = read_lines(record);
            return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "--")) >= calls;
        });
        return read_lines(record);
    }

    TempFolder bin;
    TempFolder files;
    // Members are built in declaration order, so bin and files exist before record and the PATH
    // override use their paths.
    std::filesystem::path record = files.path() / "calls.txt";
    ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
    // No session bus: revealing falls back to opening the folder.
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
    XdgOpener opener;
};

TEST_F(OpenerTest, PassesTargetsAsSingleArgumentsWithoutAShell) {
    // Blanks, a semicolon, an ampersand and $(...) would split the text or run commands under a
    // shell. Seeing it recorded as a single line shows one argv entry reached the helper
    // unchanged.
    const std::string address = "https://example.test/a b?q=1;touch /tmp/pwned&x=$(id)";
    ASSERT_TRUE(opener.open_url(address).has_value());
    EXPECT_EQ(wait_for_calls(1), (std::vector<std::string>{address, "--"}));
}

TEST_F(OpenerTest, RefusesTargetsThatWouldReadAsOptions) {
    EXPECT_FALSE(opener.open_url("--help").has_value());
    EXPECT_FALSE(opener.open_url("").has_value());
    EXPECT_FALSE(opener.open_path("").has_value());

    // A relative file name that looks like an option is made absolute.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(files.path());
    const Status opened = opener.open_path("-rf");
    // The working folder is restored before any assertion, so a failing check does not leave later
    // tests inside the temporary folder.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(wait_for_calls(1), (std::vector<std::string>{(files.path() / "-rf").string(), "--"}));
}

TEST_F(OpenerTest, RevealFallsBackToOpeningTheFolderOfTheFileALinkNames) {
    const std::filesystem::path folder = files.path() / "real";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "report.pdf") << "pdf";
    std::filesystem::create_symlink(folder / "report.pdf", files.path() / "link.pdf");
    ASSERT_TRUE(opener.reveal_item_in_dir(files.path() / "link.pdf").has_value());
    EXPECT_EQ(wait_for_calls(1), (std::vector<std::string>{folder.string(), "--"}));
}

TEST_F(OpenerTest, RevealingAFileThatIsGoneOpensNothing) {
    EXPECT_FALSE(opener.reveal_item_in_dir(files.path() / "deleted.pdf").has_value());
    EXPECT_FALSE(opener.reveal_item_in_dir("").has_value());
    // This successful call proves the refused reveals ran no helper, because its line must be the
    // first in the record.
    ASSERT_TRUE(opener.open_url("https://example.test/after").has_value());
    EXPECT_EQ(wait_for_calls(1), (std::vector<std::string>{"https://example.test/after", "--"}));
}

TEST_F(OpenerTest, MissingHelperIsAnErrorAndFinishedHelpersAreReaped) {
    for (int index = 0; index < 5; ++index) {
        ASSERT_TRUE(opener.open_url("https://example.test/" + std::to_string(index)).has_value());
    }
    wait_for_calls(5);
    // No child of this process stays a zombie.
    const auto zombie_children = [] {
        int zombies = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string text;
            if (!std::getline(stat, text)) {
                continue;
            }
            // The command name in parentheses may itself hold blanks or ')', so the last ')' is
            // searched for. State and parent id are read starting two characters after it.
            const auto close = text.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            char state = 0;
            int parent = 0;
            std::istringstream(text.substr(close + 2)) >> state >> parent;
            zombies += (parent == getpid() && state == 'Z') ? 1 : 0;
        }
        return zombies;
    };
    EXPECT_TRUE(eventually([&] { return zombie_children() == 0; }, 5s));

    // Only the temporary folder stays on PATH, and it holds no xdg-open. This override ends with
    // the test, before the fixture's own PATH is restored.
    ScopedEnv empty_path("PATH", files.path().string());
    const Status missing = opener.open_url("https://example.test/");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().display().find("xdg-open"), std::string::npos);
}

}  // namespace
}  // namespace corvella_shell::framework::facilities
