#pragma once
// Translates the ECMAScript regular expressions that patterns generate
// (unicodeSets 'v' semantics) into RE2 syntax, so that matching runs in time
// linear in the address. Features RE2 cannot run (back-references, look-
// around) are refused as unsupported; text ECMAScript itself rejects is
// refused as invalid.

#include <expected>
#include <string>
#include <string_view>

namespace corvella_shell::url::pattern {

enum class RegexpProblem { Invalid, Unsupported };

struct RegexpError {
    RegexpProblem problem = RegexpProblem::Invalid;
    std::string message;
};

// Returns RE2 source with the same capturing groups, except that named
// groups inside custom regexps become non-capturing (a pattern's groups are
// numbered by its parts alone).
std::expected<std::string, RegexpError> translate_ecmascript_regexp(std::string_view source);

}  // namespace corvella_shell::url::pattern
