#pragma once
// URL patterns: eight component patterns (protocol, username, password,
// hostname, port, pathname, search, hash) built from one address-like string
// or from components, and tested against addresses. Matching runs on RE2,
// so its cost grows linearly with the address.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "url/pattern/component.hpp"
#include "url/pattern/pattern_init.hpp"

namespace corvella_shell::url {
class Url;
}

namespace corvella_shell::url::pattern {

struct UrlPatternOptions {
    bool ignore_case = false;
};

// A pattern or an address: either one string or component by component.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct ComponentResult {
    std::string input;
    Groups groups;
};

struct UrlPatternResult {
    std::vector<UrlPatternInput> inputs;
    ComponentResult protocol;
    ComponentResult username;
    ComponentResult password;
    ComponentResult hostname;
    ComponentResult port;
    ComponentResult pathname;
    ComponentResult search;
    ComponentResult hash;
};

class UrlPattern {
  public:
    // Fails on malformed patterns, on a relative string without a base URL,
    // on a base URL given with components (which carry their own), and on
    // custom regexps that RE2 cannot run (see is_unsupported_regexp_error).
    static Result<UrlPattern> create(const UrlPatternInput& input,
                                     std::optional<std::string_view> base_url = std::nullopt,
                                     UrlPatternOptions options = {});

    // Fails only when components are given together with a base URL; an
    // address that does not parse simply does not match.
    Result<bool> test(const UrlPatternInput& input,
                      std::optional<std::string_view> base_url = std::nullopt) const;
    Result<std::optional<UrlPatternResult>> exec(
        const UrlPatternInput& input,
        std::optional<std::string_view> base_url = std::nullopt) const;
    // An address already parsed.
    bool test(const Url& url) const;

    const std::string& protocol() const { return protocol_.pattern_string(); }
    const std::string& username() const { return username_.pattern_string(); }
    const std::string& password() const { return password_.pattern_string(); }
    const std::string& hostname() const { return hostname_.pattern_string(); }
    const std::string& port() const { return port_.pattern_string(); }
    const std::string& pathname() const { return pathname_.pattern_string(); }
    const std::string& search() const { return search_.pattern_string(); }
    const std::string& hash() const { return hash_.pattern_string(); }
    bool has_regexp_groups() const;

  private:
    Component protocol_;
    Component username_;
    Component password_;
    Component hostname_;
    Component port_;
    Component pathname_;
    Component search_;
    Component hash_;

    struct Values;
    static Values values_of(const Url& url);
    Result<std::optional<Values>> values_of(const UrlPatternInput& input,
                                            std::optional<std::string_view> base_url) const;
    bool all_match(const Values& values) const;
};

}  // namespace corvella_shell::url::pattern
