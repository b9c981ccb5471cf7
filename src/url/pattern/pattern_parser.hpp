#pragma once
// Parses one component's pattern string into a list of parts: fixed text and
// matching groups (named segments, custom regular expressions, wildcards),
// each with an optional prefix, suffix and modifier.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvella_shell::url::pattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type = PartType::FixedText;
    std::string value;  // fixed text, or a custom regular expression
    Modifier modifier = Modifier::None;
    std::string name;
    std::string prefix;
    std::string suffix;
};

// How a component's patterns read: the code point that ends a segment
// wildcard (':name' stops there) and the one that automatically becomes a
// group's prefix. Each is empty or one ASCII character.
struct Options {
    std::string delimiter;
    std::string prefix;
    bool ignore_case = false;
};

inline Options default_options() {
    return {};
}
inline Options hostname_options() {
    return {".", "", false};
}
inline Options pathname_options() {
    return {"/", "/", false};
}

// Validates and canonicalizes a fixed piece of a pattern for its component.
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const Options& options,
                                               const EncodingCallback& encode);

// "[^<delimiter>]+?": what a named group matches when it has no regexp.
std::string segment_wildcard_regexp(const Options& options);
inline constexpr std::string_view kFullWildcardRegexp = ".*";

}  // namespace corvella_shell::url::pattern
