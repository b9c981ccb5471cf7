// The start script as pages receive it.
#include "shell/windows/window_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/page_script/start_script.hpp"

namespace corvella_shell {
namespace {

// Counts occurrences of `part`, restarting one byte after each hit, so overlapping matches count
// too: "aa" in "aaa" is found at 0 and 1, giving 2.
std::size_t count(const std::string& text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

TEST(StartScript, TemplateHoldsEachPlaceholderOnceWhereAStringBelongs) {
    const std::string script(START_SCRIPT);
    for (const char* placeholder : {"__LAUNCH__", "__VERSION__", "__PLATFORM__", "__REMOTE__"}) {
        EXPECT_EQ(count(script, placeholder), 1u) << placeholder;
        // Each placeholder must stand bare after "= " and before ";", the spot where filling puts
        // a quoted value, as the next test's `var X = "...";` lines show.
        EXPECT_EQ(count(script, std::string("= ") + placeholder + ";"), 1u) << placeholder;
    }
}

TEST(StartScript, FilledScriptCarriesTheValuesAsJsonStrings) {
    // After filling, no placeholder text may remain anywhere, and each value must appear exactly
    // once inside double quotes.
    const std::string script =
        fill_start_script("18c2a5f1e0b3d4a7-1a2b", "1.0.9", "macos", "https://corvella.test/");
    for (const char* placeholder : {"__LAUNCH__", "__VERSION__", "__PLATFORM__", "__REMOTE__"}) {
        EXPECT_EQ(count(script, placeholder), 0u) << placeholder;
    }
    EXPECT_EQ(count(script, "var LAUNCH = \"18c2a5f1e0b3d4a7-1a2b\";"), 1u);
    EXPECT_EQ(count(script, "var VERSION = \"1.0.9\";"), 1u);
    EXPECT_EQ(count(script, "var PLATFORM = \"macos\";"), 1u);
    EXPECT_EQ(count(script, "var REMOTE = \"https://corvella.test/\";"), 1u);
}

TEST(StartScript, ValuesAreEscapedAsJsonAndOtherwiseKept) {
    const std::string script =
        fill_start_script("a\"b\\c", "1.0.0-rc.1+é", "line\nbreak\x01", "https://例子.test/");
    // A double quote and a backslash each come out with a backslash in front, while non-ASCII text
    // in the version and host passes through unchanged.
    EXPECT_EQ(count(script, R"(var LAUNCH = "a\"b\\c";)"), 1u);
    EXPECT_EQ(count(script, "var VERSION = \"1.0.0-rc.1+é\";"), 1u);
    EXPECT_EQ(count(script, R"(var PLATFORM = "line\nbreak\u0001";)"), 1u);
    EXPECT_EQ(count(script, "var REMOTE = \"https://例子.test/\";"), 1u);
}

}  // namespace
}  // namespace corvella_shell
