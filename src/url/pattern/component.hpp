#pragma once
// One compiled component of a URL pattern: its normalized pattern string,
// its regular expression (kept in ECMAScript form for diagnostics, run
// through RE2) and the names of its groups.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "url/pattern/pattern_parser.hpp"

namespace re2 {
class RE2;
}

namespace corvella_shell::url::pattern {

// Errors whose message starts with this text come from a custom regexp that
// is valid ECMAScript but needs a feature RE2 cannot run in linear time.
inline constexpr std::string_view kUnsupportedRegexpPrefix = "unsupported regular expression: ";

inline bool is_unsupported_regexp_error(const Error& error) {
    return error.message.starts_with(kUnsupportedRegexpPrefix);
}

// A group's value; empty when an optional group took no part in the match.
using GroupValue = std::optional<std::string>;
using Groups = std::vector<std::pair<std::string, GroupValue>>;

class Component {
  public:
    static Result<Component> compile(std::string_view input, const EncodingCallback& encode,
                                     const Options& options);

    const std::string& pattern_string() const { return pattern_string_; }
    const std::string& regexp_source() const { return regexp_source_; }
    bool has_regexp_groups() const { return has_regexp_groups_; }

    bool matches(std::string_view input) const;
    // The groups of a match, by name in pattern order; empty when no match.
    std::optional<Groups> match(std::string_view input) const;

  private:
    std::string pattern_string_;
    std::string regexp_source_;
    std::vector<std::string> group_names_;
    // Per group: a bare optional group "(...)?". ECMAScript never lets an
    // optional iteration match the empty string, so such a group is then
    // unmatched; RE2 reports it as matched empty.
    std::vector<bool> empty_means_unmatched_;
    bool has_regexp_groups_ = false;
    std::shared_ptr<const re2::RE2> regexp_;
};

// Whether the protocol pattern matches any of the special schemes (http,
// https, ws, wss, ftp, file).
bool matches_special_scheme(const Component& protocol);

}  // namespace corvella_shell::url::pattern
