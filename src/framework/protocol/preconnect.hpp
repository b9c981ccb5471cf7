#pragma once
// Early connections for a page: the Link header that asks the engine to open
// them while the page loads.

#include <span>
#include <string>

namespace corvella_shell::framework {

// The value of a Link header (RFC 8288, section 3) with one link of relation
// "preconnect" (W3C Resource Hints) per origin of `addresses`, in order and
// each origin once. Addresses that are not http or https URLs name no server
// to connect to and are left out; the value is empty when none is left.
std::string preconnect_link(std::span<const std::string> addresses);

}  // namespace corvella_shell::framework
