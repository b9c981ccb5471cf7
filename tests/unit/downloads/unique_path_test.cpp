/*
 * Tests numbered_name and unique_path. numbered_name builds the counted form of a file name by
 * putting " (n)" before its last extension. unique_path keeps a free name, otherwise tries
 * counters 1, 2 and onward, and holds the chosen name by creating an empty file. A path whose
 * folder cannot take a file comes back unchanged and unreserved. Each test gets a fresh scratch
 * folder, removed when it ends.
 */
#include "downloads/unique_path.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "scratch_folder.hpp"

namespace corvella_shell::downloads {
namespace {

struct NameCase {
    std::string taken;
    std::string first_candidate;

    // Makes gtest label each failing parameter by its taken name.
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.taken; }
};

class NumberedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(NumberedName, PutsTheCounterBeforeTheLastExtension) {
    EXPECT_EQ(numbered_name(GetParam().taken, 1), GetParam().first_candidate);
}

// A lone leading dot starts no extension, so .bashrc takes the counter at the end while
// .config.json splits at its last dot; "..bashrc" splits as stem "." and extension .bashrc, and
// "file." keeps its trailing dot.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberedName,
    ::testing::Values(NameCase{"report.pdf", "report (1).pdf"},
                      NameCase{"archive.tar.gz", "archive.tar (1).gz"},
                      NameCase{"README", "README (1)"}, NameCase{".bashrc", ".bashrc (1)"},
                      NameCase{".config.json", ".config (1).json"}, NameCase{"file.", "file (1)."},
                      NameCase{"..bashrc", ". (1).bashrc"}, NameCase{"报告.pdf", "报告 (1).pdf"},
                      // Stem and extension are read as text.
                      NameCase{"caf\xFF.p\xC0\xAF", "caf\uFFFD (1).p\uFFFD\uFFFD"}));

TEST(NumberedName, CountsInDecimal) {
    EXPECT_EQ(numbered_name("report.pdf", 12), "report (12).pdf");
    // The largest 32-bit signed value, written out in full.
    EXPECT_EQ(numbered_name("report.pdf", 2147483647), "report (2147483647).pdf");
}

class UniquePathTest : public ::testing::Test {
  protected:
    std::filesystem::path make_file(const std::string& name, const std::string& content = "old") {
        const std::filesystem::path path = folder.path() / name;
        std::ofstream(path) << content;
        return path;
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::string content;
        // Reading up to a NUL character takes the whole file into one string.
        std::getline(in, content, '\0');
        return content;
    }

    ScratchFolder folder;
};

TEST_F(UniquePathTest, AFreeNameIsKeptAndHeldByAnEmptyFile) {
    const std::filesystem::path wanted = folder.path() / "report.pdf";
    const UniquePath chosen = unique_path(wanted);
    EXPECT_EQ(chosen.path, wanted);
    EXPECT_TRUE(chosen.reserved);
    EXPECT_TRUE(std::filesystem::is_regular_file(wanted));
    EXPECT_EQ(std::filesystem::file_size(wanted), 0u);
}

TEST_F(UniquePathTest, TakenNamesGetTheFirstFreeCounterAndTheOldFilesStay) {
    make_file("report.pdf");
    make_file("report (1).pdf");
    // A folder blocks its name as well, so the count moves on to 3.
    std::filesystem::create_directory(folder.path() / "report (2).pdf");
    const UniquePath chosen = unique_path(folder.path() / "report.pdf");
    EXPECT_EQ(chosen.path, folder.path() / "report (3).pdf");
    EXPECT_TRUE(chosen.reserved);
    // Both old files still hold "old": a taken name is never written over.
    EXPECT_EQ(read(folder.path() / "report.pdf"), "old");
    EXPECT_EQ(read(folder.path() / "report (1).pdf"), "old");
}

TEST_F(UniquePathTest, ADanglingLinkCountsAsTakenSoNothingIsWrittenThroughIt) {
    const std::filesystem::path target = folder.path() / "elsewhere.txt";
    // The link points at a file that does not exist; writing through it would create
    // elsewhere.txt.
    std::filesystem::create_symlink(target, folder.path() / "notes.txt");
    const UniquePath chosen = unique_path(folder.path() / "notes.txt");
    EXPECT_EQ(chosen.path, folder.path() / "notes (1).txt");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UniquePathTest, ANameThatCannotBeCreatedComesBackUnreserved) {
    const std::filesystem::path missing_folder = folder.path() / "missing" / "report.pdf";
    EXPECT_EQ(unique_path(missing_folder).path, missing_folder);
    // A second call on the same path gives the same unreserved answer; the failed attempt left
    // nothing behind that counts as taken.
    EXPECT_FALSE(unique_path(missing_folder).reserved);

    // A file where the folder should be: refused the same way.
    make_file("plain");
    const UniquePath under_file = unique_path(folder.path() / "plain" / "report.pdf");
    EXPECT_EQ(under_file.path, folder.path() / "plain" / "report.pdf");
    EXPECT_FALSE(under_file.reserved);
}

// Names are chosen and taken in one step: threads racing for one name all
// end up with names of their own.
TEST_F(UniquePathTest, RacingCallersNeverShareAName) {
    constexpr std::size_t callers = 50;
    std::vector<UniquePath> chosen(callers);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < callers; ++index) {
        // All 50 threads ask for same.txt at once; each one must end up holding a name of its own.
        threads.emplace_back(
            [&, index] { chosen[index] = unique_path(folder.path() / "same.txt"); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::filesystem::path> distinct;
    for (const UniquePath& one : chosen) {
        EXPECT_TRUE(one.reserved) << one.path;
        distinct.insert(one.path);
    }
    EXPECT_EQ(distinct.size(), callers);
    EXPECT_TRUE(distinct.contains(folder.path() / "same.txt"));
    // Fifty distinct names from one base that include same.txt and same (49).txt are the plain
    // name plus counters 1 through 49.
    EXPECT_TRUE(distinct.contains(folder.path() / "same (49).txt"));
}

}  // namespace
}  // namespace corvella_shell::downloads
