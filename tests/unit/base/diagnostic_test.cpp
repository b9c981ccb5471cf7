/*
 * Checks that diagnostic_line puts the area in brackets before the text and writes each real line
 * break as an escape, so any message comes out as one line ending in a single newline.
 */
#include "base/diagnostic.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace corvella_shell {
namespace {

struct LineCase {
    std::string_view text;
    std::string_view expected;
};

class DiagnosticLine : public ::testing::TestWithParam<LineCase> {};

// A tab and an already written backslash-n pass through unchanged, and only real carriage returns
// and newlines are escaped.
TEST_P(DiagnosticLine, IsOneLineWithTheAreaInBrackets) {
    EXPECT_EQ(diagnostic_line("startup", GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticLine,
    ::testing::Values(
        LineCase{"cannot open display: :99", "[startup] cannot open display: :99\n"},
        LineCase{"", "[startup] \n"},
        LineCase{"panicked at run.cpp:1:2:\nboom", "[startup] panicked at run.cpp:1:2:\\nboom\n"},
        LineCase{"a\r\nb\n\n", "[startup] a\\r\\nb\\n\\n\n"},  // every break kept, none real
        LineCase{"tab\tand\\n as written", "[startup] tab\tand\\n as written\n"}));

}  // namespace
}  // namespace corvella_shell
