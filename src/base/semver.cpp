/*
 * Parses, prints and orders semantic versions. Parsing cuts build metadata off at the first "+",
 * then a pre-release at the first "-" of what is left, and requires the rest to split on dots into
 * exactly three canonical numbers. Identifiers are limited to ASCII letters, digits and hyphens.
 * Precedence compares the three numbers as a tuple, ranks a release above its pre-releases and
 * then walks pre-release identifiers pairwise; build metadata only matters for printing and
 * equality.
 */
#include "base/semver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

namespace corvella_shell {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_character(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view identifier) {
    return !identifier.empty() && std::ranges::all_of(identifier, is_digit);
}

// "0" or digits without a leading zero.
bool is_canonical_number(std::string_view text) {
    return is_numeric(text) && (text.size() == 1 || text.front() != '0');
}

// Leading zeros are refused before from_chars; values that do not fit in 64 bits make from_chars
// report result_out_of_range, which also gives nothing.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (!is_canonical_number(text)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;  // too large
    }
    return value;
}

// Keeps empty pieces, so "1..2" gives three pieces with an empty middle and an empty text gives
// one empty piece; callers reject these through their own checks.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(at + 1);
    }
}

// Identifiers of a pre-release (numeric ones without leading zeros) or of
// build metadata (any digits allowed).
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool numbers_must_be_canonical) {
    std::vector<std::string> identifiers;
    for (std::string_view identifier : split(text, '.')) {
        // Empty identifiers come from a leading, trailing or doubled dot, as in "rc..1"; leading
        // zeros are refused only for numeric pre-release identifiers, so "rc.01" fails while build
        // "b.01" passes.
        if (identifier.empty() || !std::ranges::all_of(identifier, is_identifier_character) ||
            (numbers_must_be_canonical && is_numeric(identifier) &&
             !is_canonical_number(identifier))) {
            return std::nullopt;
        }
        identifiers.emplace_back(identifier);
    }
    return identifiers;
}

// Cuts "<mark><identifiers>" off the end of `rest` at the first `mark`,
// if there is one. False when the identifiers are malformed.
bool take_identifiers(std::string_view& rest, char mark, bool numbers_must_be_canonical,
                      std::vector<std::string>& identifiers) {
    const std::size_t at = rest.find(mark);
    if (at == std::string_view::npos) {
        return true;
    }
    auto parsed = parse_identifiers(rest.substr(at + 1), numbers_must_be_canonical);
    if (!parsed) {
        return false;
    }
    identifiers = std::move(*parsed);
    rest = rest.substr(0, at);
    return true;
}

// Numeric identifiers compare as numbers of any length, below every
// alphanumeric identifier, which compare as ASCII text.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    // Pre-release numbers carry no leading zeros, so a longer one is larger and equal lengths
    // compare as text: "10" is above "9" by length, "12" below "13" by bytes.
    if (a_numeric && b_numeric) {
        if (a.size() != b.size()) {
            return a.size() <=> b.size();
        }
        return a <=> b;
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a <=> b;
}

std::string join(const std::vector<std::string>& identifiers) {
    return fmt::format("{}", fmt::join(identifiers, "."));
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string text = fmt::format("{}.{}.{}", major, minor, patch);
    // Appended piece by piece: g++ 12 at -O3 wrongly reports -Wrestrict for
    // a literal added in front of a temporary string (GCC bug 105651).
    if (!pre_release.empty()) {
        text += '-';
        text += join(pre_release);
    }
    if (!build.empty()) {
        text += '+';
        text += join(build);
    }
    return text;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    // Quotes the text this function received, which for parse_manifest_version is the string after
    // its leading "v" characters.
    const auto invalid = [&] { return fail(fmt::format("invalid semantic version \"{}\"", text)); };
    SemanticVersion version;
    std::string_view rest = text;
    // Build metadata follows the first "+", the pre-release the first "-"
    // before it.
    if (!take_identifiers(rest, '+', false, version.build) ||
        !take_identifiers(rest, '-', true, version.pre_release)) {
        return invalid();
    }
    // Only the numbers remain here: from "1.0.0-rc-1+exp.2" the build took "exp.2" and the
    // pre-release the single identifier "rc-1", since only the first "-" splits.
    const std::vector<std::string_view> numbers = split(rest, '.');
    if (numbers.size() != 3) {
        return invalid();
    }
    const auto major = parse_number(numbers[0]);
    const auto minor = parse_number(numbers[1]);
    const auto patch = parse_number(numbers[2]);
    if (!major || !minor || !patch) {
        return invalid();
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

Result<SemanticVersion> parse_manifest_version(std::string_view text) {
    // Strips any run of "v", so "vv1.2.3" parses like "1.2.3"; an empty or all-"v" text becomes
    // empty and fails as invalid.
    const std::size_t first_other = text.find_first_not_of('v');
    return parse_semantic_version(first_other == std::string_view::npos ? std::string_view{}
                                                                        : text.substr(first_other));
}

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
    // std::tie compares lexicographically, so 1.10.0 is above 1.9.5 because minor 10 beats 9
    // before patch is looked at.
    if (const auto numbers =
            std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        numbers != 0) {
        return numbers;
    }
    // A release ranks above any of its pre-releases.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (const auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]);
            order != 0) {
            return order;
        }
    }
    // With every shared identifier equal, the longer list ranks higher: "alpha" is below
    // "alpha.1".
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace corvella_shell
