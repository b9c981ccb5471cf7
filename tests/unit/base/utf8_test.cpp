#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace corvella_shell {
namespace {

struct Utf8Case {
    std::string_view bytes;
    std::optional<std::size_t> scalars;

    friend void PrintTo(const Utf8Case& c, std::ostream* out) {
        *out << c.bytes.size() << " bytes";
    }
};

class Utf8Count : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Count, CountsScalarsOrRefuses) {
    EXPECT_EQ(utf8_scalar_count(GetParam().bytes), GetParam().scalars);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Count,
    ::testing::Values(Utf8Case{"", 0}, Utf8Case{"abc\0"sv, 4}, Utf8Case{"密码", 2},
                      Utf8Case{"\xF0\x9F\x98\x80", 1},             // U+1F600, one scalar
                      Utf8Case{"\xF4\x8F\xBF\xBF", 1},             // U+10FFFF
                      Utf8Case{"\xEF\xBF\xBF", 1},                 // U+FFFF
                      Utf8Case{"\xC0\xAF", std::nullopt},          // overlong "/"
                      Utf8Case{"\xE0\x80\xAF", std::nullopt},      // overlong
                      Utf8Case{"\xED\xA0\x80", std::nullopt},      // surrogate U+D800
                      Utf8Case{"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
                      Utf8Case{"\xE5\xAF", std::nullopt},          // truncated
                      Utf8Case{"\x80", std::nullopt}, Utf8Case{"a\xFF", std::nullopt}));

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD, as the
// Encoding Standard's decoder reads it; well-formed text is kept byte for byte.
TEST(ToValidUtf8, ReplacesEachMaximalSubpartOnce) {
    EXPECT_EQ(to_valid_utf8("report.pdf"), "report.pdf");
    EXPECT_EQ(to_valid_utf8("报告\xF0\x9F\x98\x80"), "报告\xF0\x9F\x98\x80");
    EXPECT_EQ(to_valid_utf8("caf\xFF.pdf"), "caf\uFFFD.pdf");
    EXPECT_EQ(to_valid_utf8("\xE5\xAF"), "\uFFFD") << "a truncated sequence is one subpart";
    EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\uFFFD\uFFFD") << "an overlong form is two";
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80x"), "\uFFFD\uFFFD\uFFFDx") << "a surrogate";
}

}  // namespace
}  // namespace corvella_shell
