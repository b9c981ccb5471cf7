#include "credentials/saved_login.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvella_shell::credentials {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string phone = "13800138000";

struct ValidationCase {
    std::string name;
    SavedLogin login;
    std::optional<std::string_view> answer;

    friend void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.name; }
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, Answers) {
    EXPECT_EQ(validate_saved_login(GetParam().login), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Validation,
    ::testing::Values(
        ValidationCase{"Valid", {phone, "secret"}, std::nullopt},
        ValidationCase{"EmptyPassword", {phone, ""}, std::nullopt},
        ValidationCase{"PasswordWithTabAndSpaces", {phone, " a\tb "}, std::nullopt},
        ValidationCase{"TenDigits", {"1380013800", ""}, INVALID_PHONE},
        ValidationCase{"TwelveDigits", {"138001380001", ""}, INVALID_PHONE},
        ValidationCase{"LeadingPlus", {"+8613800138", ""}, INVALID_PHONE},
        // Ten ASCII digits and a full-width digit: 11 characters, 13 bytes.
        ValidationCase{"FullWidthDigit", {"1380013800\xEF\xBC\x91", ""}, INVALID_PHONE},
        ValidationCase{"ElevenBytesNotDigits", {"1380013800a", ""}, INVALID_PHONE},
        ValidationCase{"PhoneJudgedFirst", {"123", "a\nb"}, INVALID_PHONE},
        // 72 characters of three bytes each (216 bytes) are valid; 73 are not.
        ValidationCase{"SeventyTwoCjk", {phone, repeat("密", 72)}, std::nullopt},
        ValidationCase{"SeventyThreeCjk", {phone, repeat("密", 73)}, INVALID_PASSWORD},
        ValidationCase{"SeventyTwoEmoji", {phone, repeat("\xF0\x9F\x98\x80", 72)}, std::nullopt},
        ValidationCase{"LineFeed", {phone, "a\nb"}, INVALID_PASSWORD},
        ValidationCase{"CarriageReturn", {phone, "\r"}, INVALID_PASSWORD},
        ValidationCase{"Nul", {phone, "a\0b"s}, INVALID_PASSWORD},
        ValidationCase{"NotUtf8", {phone, "a\xFF"}, INVALID_PASSWORD}),
    [](const auto& test) { return test.param.name; });

struct WriteCase {
    std::string name;
    std::string password;
    std::string written_password;

    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class Writing : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writing, IsByteExactAndReadsBack) {
    const SavedLogin login{phone, GetParam().password};
    std::string buffer = "kept:";
    write_saved_login(login, buffer);
    EXPECT_EQ(buffer, "kept:{\"phone\":\"13800138000\",\"password\":\"" +
                          GetParam().written_password + "\"}");
    EXPECT_EQ(buffer.size() - 5, 37 + GetParam().written_password.size());
    EXPECT_EQ(read_saved_login(std::string_view(buffer).substr(5)), login);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Writing,
    ::testing::Values(WriteCase{"Empty", "", ""}, WriteCase{"Plain", "p@ss w0rd", "p@ss w0rd"},
                      WriteCase{"QuoteAndBackslash", "a\"b\\c", "a\\\"b\\\\c"},
                      WriteCase{"NamedControls", "\b\t\f", "\\b\\t\\f"},
                      WriteCase{"OtherControls", "\x01\x1f", "\\u0001\\u001f"},
                      WriteCase{"SolidusDelAndNonAscii", "/\x7f密码", "/\x7f密码"},
                      // Not a valid record, but still written exactly and read back.
                      WriteCase{"LineBreaksAndNul", "\n\r\0"s, "\\n\\r\\u0000"}),
    [](const auto& test) { return test.param.name; });

struct ReadCase {
    std::string name;
    std::string text;
    std::optional<SavedLogin> record;  // nothing: a reader error

    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, AcceptsOnlyTheTwoForms) {
    const Result<SavedLogin> read = read_saved_login(GetParam().text);
    if (GetParam().record) {
        ASSERT_TRUE(read.has_value()) << read.error().message;
        EXPECT_EQ(*read, *GetParam().record);
    } else {
        EXPECT_FALSE(read.has_value());
    }
}

const SavedLogin full{"1", "2"};
const SavedLogin phone_only{"1", ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    ::testing::Values(
        ReadCase{"Object", R"({"phone":"1","password":"2"})", full},
        ReadCase{"AnyOrderAndWhitespace", " \t\r\n{ \"password\" : \"2\" , \"phone\":\"1\" }\n ",
                 full},
        ReadCase{"MissingPassword", R"({"phone":"1"})", phone_only},
        ReadCase{
            "ExtraMembersOfAnyType",
            R"({"x":{"phone":[1,{"password":null}]},"phone":"1","y":[],"z":null,"w":-1.5e3,"password":"2","v":true})",
            full},
        ReadCase{"EscapedNames", R"({"ph\u006fne":"1","pass\u0077ord":"\u0032"})", full},
        ReadCase{"Array", R"(["1","2"])", full}, ReadCase{"ArrayOfOne", R"( ["1"] )", phone_only},
        ReadCase{"ArrayOfThree", R"(["1","2","3"])", std::nullopt},
        ReadCase{"EmptyArray", "[]", std::nullopt},
        ReadCase{"ArrayWithNumber", R"(["1",2])", std::nullopt},
        ReadCase{"ArrayWithNested", R"([["1"]])", std::nullopt},
        ReadCase{"RepeatedPhone", R"({"phone":"1","phone":"1"})", std::nullopt},
        ReadCase{"RepeatedPassword", R"({"phone":"1","password":"2","password":"2"})",
                 std::nullopt},
        ReadCase{"NoPhone", R"({"password":"2"})", std::nullopt},
        ReadCase{"EmptyObject", "{}", std::nullopt},
        ReadCase{"NullPassword", R"({"phone":"1","password":null})", std::nullopt},
        ReadCase{"NumberPhone", R"({"phone":13800138000})", std::nullopt},
        ReadCase{"ObjectPhone", R"({"phone":{}})", std::nullopt},
        ReadCase{"CaseMatters", R"({"Phone":"1"})", std::nullopt},
        ReadCase{"TrailingCharacter", R"({"phone":"1"}x)", std::nullopt},
        ReadCase{"TwoValues", R"({"phone":"1"} {})", std::nullopt},
        // The JSON reader takes a NUL byte for the end of its input.
        ReadCase{"NulThenGarbage", "{\"phone\":\"1\"}\0garbage"s, std::nullopt},
        ReadCase{"TrailingNul", "{\"phone\":\"1\"}\0"s, std::nullopt},
        ReadCase{"NulInWhitespace", " \0{\"phone\":\"1\"}"s, std::nullopt},
        ReadCase{"BrokenSkippedMember", R"({"phone":"1","x":[1,}])", std::nullopt},
        ReadCase{"String", R"("1")", std::nullopt}, ReadCase{"Null", "null", std::nullopt},
        ReadCase{"Number", "1", std::nullopt}, ReadCase{"Empty", "", std::nullopt},
        ReadCase{"OnlyWhitespace", " \n", std::nullopt},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"phone\":\"1\"}", std::nullopt},
        ReadCase{"Comment", "/**/{\"phone\":\"1\"}", std::nullopt},
        ReadCase{"InvalidUtf8", "{\"phone\":\"\xFF\"}", std::nullopt},
        ReadCase{"LoneSurrogate", R"({"phone":"\ud800"})", std::nullopt},
        ReadCase{"NestedTooDeeply",
                 "{\"phone\":\"1\",\"x\":" + repeat("[", 600) + repeat("]", 600) + "}",
                 std::nullopt}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace corvella_shell::credentials
