// libFuzzer target for the semantic-version parser (the version an update
// manifest announces).
//
// The input is up to three lines, each a version text. Properties:
// - any text parses or is refused with an error, never a crash;
// - the parser is strict, so a version that parses writes back to exactly
//   the text it came from, and a manifest version to its text without the
//   leading "v" characters;
// - precedence is a total order on what parses: reflexive, antisymmetric and
//   transitive over the three versions, and blind to build metadata only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/semver.hpp"

namespace {

using corvella_shell::compare_precedence;
using corvella_shell::parse_manifest_version;
using corvella_shell::parse_semantic_version;
using corvella_shell::SemanticVersion;

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b = {}) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

std::optional<SemanticVersion> parse_line(std::string_view line) {
    const auto strict = parse_semantic_version(line);
    if (strict && strict->to_string() != line) {
        fail("a version does not write back to its text", std::string(line), strict->to_string());
    }
    if (!strict && strict.error().message.empty()) {
        fail("refused without saying why", std::string(line));
    }
    const auto manifest = parse_manifest_version(line);
    const std::size_t first_other = line.find_first_not_of('v');
    const std::string_view unprefixed =
        first_other == std::string_view::npos ? std::string_view{} : line.substr(first_other);
    if (manifest.has_value() != parse_semantic_version(unprefixed).has_value() ||
        (manifest && manifest->to_string() != unprefixed)) {
        fail("a manifest version is not the version after its v's", std::string(line));
    }
    if (!strict) {
        return std::nullopt;
    }
    return *strict;
}

void check_order(const SemanticVersion& a, const SemanticVersion& b) {
    const auto forward = compare_precedence(a, b);
    const auto backward = compare_precedence(b, a);
    if ((forward < 0) != (backward > 0) || (forward == 0) != (backward == 0)) {
        fail("precedence is not antisymmetric", a.to_string(), b.to_string());
    }
    const bool same_but_build = a.major == b.major && a.minor == b.minor && a.patch == b.patch &&
                                a.pre_release == b.pre_release;
    if ((forward == 0) != same_but_build) {
        fail("equal precedence is not equality without build metadata", a.to_string(),
             b.to_string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::optional<SemanticVersion>, 3> versions;
    for (auto& version : versions) {
        const std::size_t end = input.find('\n');
        version = parse_line(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    for (const auto& a : versions) {
        if (!a) {
            continue;
        }
        if (compare_precedence(*a, *a) != 0) {
            fail("a version does not equal itself", a->to_string());
        }
        for (const auto& b : versions) {
            if (b) {
                check_order(*a, *b);
            }
        }
    }
    for (const auto& a : versions) {
        for (const auto& b : versions) {
            for (const auto& c : versions) {
                if (a && b && c && compare_precedence(*a, *b) <= 0 &&
                    compare_precedence(*b, *c) <= 0 && compare_precedence(*a, *c) > 0) {
                    fail("precedence is not transitive", a->to_string(), c->to_string());
                }
            }
        }
    }
    return 0;
}
