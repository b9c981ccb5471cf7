#pragma once
// Semantic versions (semver.org, 2.0.0): the program's own version and the
// versions that update manifests announce.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Dot-separated identifiers after "-" and after "+"; empty when absent.
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    // Equal in every part, build metadata included.
    bool operator==(const SemanticVersion&) const = default;

    // "1.0.9", "2.0.0-rc.1+build.5".
    std::string to_string() const;
};

// Strict: "major.minor.patch[-pre-release][+build]", no leading zeros in
// numbers, no surrounding text.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// A version as update manifests write it: leading "v" characters are
// ignored ("v1.2.3" and "1.2.3" are the same version).
Result<SemanticVersion> parse_manifest_version(std::string_view text);

// Precedence: numbers first, then a release above its pre-releases, then
// the pre-release identifiers one by one. Build metadata does not count.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace corvella_shell
