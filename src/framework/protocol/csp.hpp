#pragma once
// Content-Security-Policy for pages the asset protocol serves.
//
// Every .html response gets the build's policy with fresh nonces for the
// page's nonce placeholders and the page's hash sources, so that a stored
// page can carry inline styles or scripts without 'unsafe-inline' needing to
// mean anything.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/assets.hpp"

namespace corvella_shell::framework {

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};

// Splits a policy into directives at ";" and each directive into its name
// and sources at white space; empty directives are dropped.
std::vector<CspDirective> parse_csp(std::string_view policy);

// Joins directives as "name source source; name source".
std::string serialize_csp(const std::vector<CspDirective>& directives);

struct ServedPage {
    std::string html;    // the page with its placeholders replaced
    std::string policy;  // the Content-Security-Policy header value
};

// For script-src, then style-src: replaces each occurrence of that kind's
// nonce placeholder in `html` by a new nonce from `next_nonce` (decimal);
// when that made a nonce or `hashes` holds sources of that kind, makes sure
// the directive exists and holds 'self', then appends 'nonce-N' for each
// nonce and the hash sources of that kind.
ServedPage apply_csp(std::string_view policy, std::string_view html,
                     std::span<const CspHash> hashes,
                     const std::function<std::uint64_t()>& next_nonce);

// A number from the system's random source (getrandom).
std::uint64_t random_nonce();

}  // namespace corvella_shell::framework
