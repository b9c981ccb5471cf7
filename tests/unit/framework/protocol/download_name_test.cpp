/*
 * Checks that download_file_name keeps only the last path component of a suggested name. It yields
 * empty for ".", "..", "" and any name that ends in a slash, and it leaves backslashes, spaces,
 * leading dots, "..." and non-ASCII names as they are.
 */
#include "framework/protocol/download_name.hpp"

#include <gtest/gtest.h>

namespace corvella_shell::framework {
namespace {

// Whatever the server suggests, at most one file name is left of it.
TEST(DownloadFileNameTest, KeepsOnlyTheLastNameOfTheSuggestion) {
    // A backslash counts as an ordinary character here, not as a separator.
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../escape.txt", "escape.txt"},
        {"/etc/x", "x"},
        {"a/b/c.tar.gz", "c.tar.gz"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"folder/", ""},
        {"/", ""},
        {"../..", ""},
        {"...", "..."},
        {".bashrc", ".bashrc"},
        {"name with spaces (1).txt", "name with spaces (1).txt"},
        {"back\\slash.txt", "back\\slash.txt"},
        {"报告.pdf", "报告.pdf"},
    };
    for (const auto& [suggested, name] : cases) {
        EXPECT_EQ(download_file_name(suggested), name) << suggested;
    }
}

}  // namespace
}  // namespace corvella_shell::framework
