// The URL record beyond the conformance data: bad bytes, setters, state
// overrides, percent-encoding and the default-port table.

#include "url/url.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>

namespace {

using namespace corvella_shell::url;

// "\xFF" is one invalid subpart, and "\xC3" followed by "(" is another, because "(" is no
// continuation byte. So two replacements come before "(b", and each is written as the three
// escaped bytes %EF%BF%BD.
TEST(UrlParse, InvalidUtf8BecomesReplacementCharacter) {
    // Each invalid sequence (maximal subpart) becomes one U+FFFD.
    const auto url = parse("http://example.com/a\xFF\xC3(b?\xE2\x82#\xF0\x9F\x98");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->pathname(), "/a%EF%BF%BD%EF%BF%BD(b");
    // The two-byte start of a three-byte sequence ("\xE2\x82"), cut off by '#', is one maximal
    // subpart and so gives one replacement.
    EXPECT_EQ(url->search(), "?%EF%BF%BD");
    // The truncated four-byte sequence at the very end of the input also collapses to a single
    // replacement.
    EXPECT_EQ(url->hash(), "#%EF%BF%BD");
}

TEST(UrlParse, InvalidUtf8InHostFails) {
    // A host refuses the invalid byte whether it is written raw or percent-encoded, so escaping it
    // does not get it past the host check.
    EXPECT_FALSE(parse("http://exa\xFFmple.com/"));
    EXPECT_FALSE(parse("http://exa%FFmple.com/"));
}

TEST(UrlParse, NulBytesAreDataNotTerminators) {
    // The explicit length keeps the embedded NUL; constructing from the bare literal would stop at
    // "a" and test nothing.
    const std::string input("foo:a\0b", 7);
    const auto url = parse(input);
    ASSERT_TRUE(url);
    // The NUL stays part of the opaque path and is serialised as %00 rather than ending the input.
    EXPECT_EQ(url->href(), "foo:a%00b");
}

TEST(UrlParse, LongPathAndQueryKeepEveryByte) {
    // 1 << 20 gives a segment of 1048576 bytes, used both as the path segment and as the query.
    const std::string segment(1 << 20, 'a');
    const auto url = parse("https://h/" + segment + "?" + segment);
    ASSERT_TRUE(url);
    // pathname() includes the leading '/', so it is one byte longer than the segment.
    EXPECT_EQ(url->pathname().size(), segment.size() + 1);
    // query() returns the query without its '?', so its length equals the segment's.
    EXPECT_EQ(url->query()->size(), segment.size());
}

TEST(UrlParse, ManyDotSegmentsCollapse) {
    std::string path;
    // Each "a/../" adds a segment and removes it again, so after 10000 rounds the path is back at
    // the root.
    for (int i = 0; i < 10000; ++i) {
        path += "a/../";
    }
    // A mixed-case "%2E%2e" still counts as "..". At the root it has nothing to remove, so only
    // "x" remains.
    const auto url = parse("https://h/" + path + "%2E%2e/x");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->pathname(), "/x");
}

TEST(UrlParse, InternationalHostsHaveALengthLimit) {
    auto host_of = [](int labels) {
        std::string host;
        for (int i = 0; i < labels; ++i) {
            host += "\xC3\xA9.";  // "é."
        }
        return "https://" + host + "example/";
    };
    const auto fits = parse(host_of(1000));  // 3000 bytes
    ASSERT_TRUE(fits);
    // Every label, including the first, is turned into a punycode label, so the serialised host
    // starts with two "xn--" prefixes.
    EXPECT_EQ(fits->hostname().substr(0, 12), "xn--9ca.xn--");
    // The refused size shows that the length limit lies between the 3000 and 4500 input bytes that
    // these two calls use.
    EXPECT_FALSE(parse(host_of(1500)));  // 4500 bytes: refused
    // ASCII hosts are only lower-cased and have no such limit.
    EXPECT_TRUE(parse("https://" + std::string(100000, 'A') + "/"));
}

// Inputs stitched from the pieces that steer the parser: every one must parse
// or fail, and what parses must read back to the same text. The fuzz target
// does this at length; this keeps a quick, fixed sample in every test run.
TEST(UrlParse, StitchedInputsRoundTrip) {
    constexpr std::array<std::string_view, 30> kPieces{
        "http:", "file:", "foo:", "a",  "B",        "0",    "9",     ":",  "/",    "//",
        "\\",    "?",     "#",    "@",  "[",        "]",    "[::1]", ".",  "..",   "%2e",
        "%",     "xn--",  " ",    "\t", "\xC3\xA9", "\xFF", "|",     "C:", "0x7f", "\x00"};
    const std::array<const char*, 3> kBases{"http://h/a/b?q", "file:///C:/x/y", "foo://h/p"};
    // A fixed seed draws the same inputs on every run, so a failure reproduces exactly.
    std::mt19937 random(20240601);
    for (int round = 0; round < 20000; ++round) {
        std::string input;
        // Lengths run from 0 to 11 pieces, so the empty input is also tried.
        const auto length = random() % 12;
        for (unsigned i = 0; i < length; ++i) {
            input += kPieces[random() % kPieces.size()];
        }
        // The dereference of base on the next line relies on each of the three bases parsing.
        const auto base = parse(kBases[random() % kBases.size()]);
        // Each input is tried both on its own and relative to a base, because base-relative
        // parsing takes different paths through the parser.
        for (const auto& url : {parse(input), parse(input, &*base)}) {
            if (!url) {
                continue;
            }
            // The serialisation must itself parse, and to the identical href, so href() is a fixed
            // point after one round.
            const auto again = parse(url->href());
            ASSERT_TRUE(again) << "input " << input << " gave " << url->href();
            EXPECT_EQ(again->href(), url->href()) << "input " << input;
        }
    }
}

TEST(UrlParse, RecordAccess) {
    const auto url = parse("https://u:p@Example.com:8443/a/b?q#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    // The host is stored lower-cased; the credentials take no part in host_text().
    EXPECT_EQ(url->host_text(), "example.com");
    EXPECT_EQ(url->port_number(), 8443);
    EXPECT_FALSE(url->has_opaque_path());
    // query() and fragment() omit the '?' and '#' that search() and hash() include.
    EXPECT_EQ(url->query(), "q");
    EXPECT_EQ(url->fragment(), "f");
    // The origin keeps 8443 because it is not the https default port.
    EXPECT_EQ(url->origin(), "https://example.com:8443");
    const auto opaque = parse("mailto:x@y");
    ASSERT_TRUE(opaque);
    EXPECT_TRUE(opaque->has_opaque_path());
    EXPECT_FALSE(opaque->has_host());
    // An opaque-path URL without a host serialises its origin as "null".
    EXPECT_EQ(opaque->origin(), "null");
}

TEST(UrlParse, BaseGivenAsText) {
    // The base given as text is parsed first; "../c" resolved against "/a/b/" drops "b".
    EXPECT_EQ(parse("../c", "https://h/a/b/")->href(), "https://h/a/c");
    // If the base text does not parse, the whole parse fails rather than falling back to no base.
    EXPECT_FALSE(parse("x", "not a url"));
}

struct SetterCase {
    const char* start;
    // A pointer to a member setter lets one table drive every setter through the same test body.
    void (Url::*setter)(std::string_view);
    const char* value;
    const char* expected_href;
};

// Readable test names in CTest.
void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.start << " <- \"" << c.value << '"';
}

class UrlSetter : public testing::TestWithParam<SetterCase> {};

TEST_P(UrlSetter, ChangesOnlyWhatTheUrlApiAllows) {
    const auto& c = GetParam();
    auto url = parse(c.start);
    ASSERT_TRUE(url);
    ((*url).*(c.setter))(c.value);
    EXPECT_EQ(url->href(), c.expected_href) << c.start << " <- " << c.value;
}

// Rows cover refusals as well as changes. Switching between special and non-special schemes, or to
// file while credentials are present, changes nothing. Only the text before ':' is taken as the
// scheme. A port equal to the new scheme's default is dropped. Leading digits of "8080stuff" are
// kept, while "x" or 65536 is refused. A hostname containing ':' is refused whole. Setting the
// pathname on a path-only non-special URL that begins "//" gets a "/." prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlSetter,
    testing::Values(
        SetterCase{"http://h/", &Url::set_protocol, "https", "https://h/"},
        SetterCase{"http://h:443/", &Url::set_protocol, "https", "https://h/"},
        SetterCase{"http://h/", &Url::set_protocol, "foo", "http://h/"},  // special stays
        SetterCase{"foo://h/", &Url::set_protocol, "http", "foo://h/"},
        SetterCase{"http://u@h/", &Url::set_protocol, "file", "http://u@h/"},
        SetterCase{"http://h/", &Url::set_protocol, "wss:rest", "wss://h/"},
        SetterCase{"http://h/", &Url::set_username, "a@b:c", "http://a%40b%3Ac@h/"},
        SetterCase{"file:///p", &Url::set_username, "u", "file:///p"},
        SetterCase{"http://h/", &Url::set_password, "p w", "http://:p%20w@h/"},
        SetterCase{"http://h/p", &Url::set_host, "Other.Example:81", "http://other.example:81/p"},
        SetterCase{"http://h/p", &Url::set_host, "", "http://h/p"},
        SetterCase{"mailto:x", &Url::set_host, "h", "mailto:x"},
        SetterCase{"http://h:81/", &Url::set_hostname, "g:99", "http://h:81/"},
        SetterCase{"http://h/", &Url::set_port, "8080stuff", "http://h:8080/"},
        SetterCase{"http://h:81/", &Url::set_port, "", "http://h/"},
        SetterCase{"http://h:81/", &Url::set_port, "x", "http://h:81/"},
        SetterCase{"http://h/", &Url::set_port, "65536", "http://h/"},
        SetterCase{"https://h:81/", &Url::set_port, "443", "https://h/"},
        SetterCase{"file:///p", &Url::set_port, "1", "file:///p"},
        SetterCase{"http://h/a", &Url::set_pathname, "b c/../d", "http://h/d"},
        SetterCase{"foo:/a", &Url::set_pathname, "//x", "foo:/.//x"},
        SetterCase{"mailto:x", &Url::set_pathname, "y", "mailto:x"},
        SetterCase{"http://h/?a", &Url::set_search, "?b c'", "http://h/?b%20c%27"},
        SetterCase{"http://h/?a#f", &Url::set_search, "", "http://h/#f"},
        SetterCase{"http://h/", &Url::set_hash, "#a b", "http://h/#a%20b"},
        SetterCase{"http://h/#f", &Url::set_hash, "", "http://h/"}));

TEST(UrlSetter, HrefReplacesOrKeeps) {
    auto url = parse("http://h/");
    ASSERT_TRUE(url);
    // A failed set_href returns false and leaves the earlier URL untouched, as the next check
    // confirms.
    EXPECT_FALSE(url->set_href("not a url"));
    EXPECT_EQ(url->href(), "http://h/");
    EXPECT_TRUE(url->set_href("https://g/x"));
    EXPECT_EQ(url->href(), "https://g/x");
}

TEST(StateOverride, ReportsFailure) {
    auto url = parse("http://h/");
    ASSERT_TRUE(url);
    // A scheme must begin with a letter, so "1x" fails in the scheme-start state.
    EXPECT_FALSE(parse_with_state_override("1x", *url, ParseState::SchemeStart));
    // The hostname state refuses text carrying a ':' port part rather than taking only the host.
    EXPECT_FALSE(parse_with_state_override("a:b", *url, ParseState::Hostname));
    EXPECT_FALSE(parse_with_state_override("x", *url, ParseState::Port));
    // On success, only the host is replaced; scheme and path stay.
    EXPECT_TRUE(parse_with_state_override("example.org", *url, ParseState::Hostname));
    EXPECT_EQ(url->href(), "http://example.org/");
}

TEST(StateOverride, CanonicalisesOneComponent) {
    auto https = Url::with_scheme("https");
    // 443 is the https default, so it is stored as no port and port() reads empty.
    EXPECT_TRUE(parse_with_state_override("443", https, ParseState::Port));
    EXPECT_EQ(https.port(), "");
    EXPECT_TRUE(parse_with_state_override("8080", https, ParseState::Port));
    EXPECT_EQ(https.port(), "8080");

    auto opaque = Url::with_scheme("data");
    // The opaque-path state keeps the spaces as written; no escaping is expected in pathname().
    EXPECT_TRUE(parse_with_state_override("text/plain, a b", opaque, ParseState::OpaquePath));
    EXPECT_TRUE(opaque.has_opaque_path());
    EXPECT_EQ(opaque.pathname(), "text/plain, a b");

    auto fragment = Url::with_scheme("https");
    EXPECT_TRUE(parse_with_state_override("a b<", fragment, ParseState::Fragment));
    // In the fragment state, the space and '<' are escaped but letters are not.
    EXPECT_EQ(fragment.hash(), "#a%20b%3C");
}

TEST(PercentEncode, SetsAndFormSpaces) {
    // The component set escapes every one of "/?#&=+".
    EXPECT_EQ(percent_encode("a b/?#&=+", PercentEncodeSet::Component), "a%20b%2F%3F%23%26%3D%2B");
    // The third argument turns spaces into '+'; the form set also escapes '~' and '!'.
    EXPECT_EQ(percent_encode("a b~!", PercentEncodeSet::ApplicationXWwwFormUrlencoded, true),
              "a+b%7E%21");
    EXPECT_EQ(percent_encode("a b'", PercentEncodeSet::Query), "a%20b'");
    // The apostrophe is escaped only in the special-query set, which is why the two results
    // differ.
    EXPECT_EQ(percent_encode("a b'", PercentEncodeSet::SpecialQuery), "a%20b%27");
    // The valid two-byte "\xC3\xA9" is escaped byte by byte, while the invalid "\xFF" is first
    // replaced by U+FFFD.
    EXPECT_EQ(percent_encode("\xC3\xA9\xFF", PercentEncodeSet::C0Control), "%C3%A9%EF%BF%BD");
    // Escapes that are not '%' plus two hex digits ("%zz", and the trailing "%4") are left as
    // literal text.
    EXPECT_EQ(percent_decode("%41%zz%4"), "A%zz%4");
}

TEST(DefaultPort, SpecialSchemes) {
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("https"), 443);
    EXPECT_EQ(default_port("ws"), 80);
    EXPECT_EQ(default_port("wss"), 443);
    EXPECT_EQ(default_port("ftp"), 21);
    // file is a special scheme, yet it has no default port.
    EXPECT_EQ(default_port("file"), std::nullopt);
    EXPECT_EQ(default_port("HTTP"), std::nullopt);  // schemes arrive lower-cased
    EXPECT_TRUE(is_special_scheme("file"));
    EXPECT_FALSE(is_special_scheme("blob"));
}

TEST(DomainToAscii, StrictAndLenient) {
    // The upper-case letter is lowered and the label containing non-ASCII text becomes a punycode
    // label; the ASCII-only label is kept.
    EXPECT_EQ(domain_to_ascii("B\xC3\xBC"
                              "cher.example"),
              "xn--bcher-kva.example");
    EXPECT_EQ(domain_to_ascii("-x.example"), "-x.example");
    // A true second argument selects the strict check, which refuses the leading hyphen that
    // lenient mode accepts.
    EXPECT_EQ(domain_to_ascii("-x.example", true), std::nullopt);
    // A space is refused even in lenient mode, and so is an empty domain.
    EXPECT_EQ(domain_to_ascii("a b"), std::nullopt);
    EXPECT_EQ(domain_to_ascii(""), std::nullopt);
}

}  // namespace
