#pragma once
// The update manifest that the update endpoint serves:
//
//   {"version": "1.1.0", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
//
// The package's `url` and `signature` come from this build's platform entry
// inside `platforms`, or, when there is none, from the top level. The
// signature is the Base64 text of a minisign signature file. `notes` and
// `pub_date` are not used. Reading it is a pure function of the bytes, so
// that a fuzzer can drive it.

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/semver.hpp"

namespace corvella_shell::framework::self_update {

// The platform entry this build looks for, such as "linux-x86_64".
std::string_view build_target();

struct UpdateManifest {
    SemanticVersion version;
    std::string url;
    // The Base64 text of the minisign signature file, as served.
    std::string signature;
};

// Reads `json_text`; `target` names the platform entry to use.
Result<UpdateManifest> parse_update_manifest(std::string_view json_text, std::string_view target);

}  // namespace corvella_shell::framework::self_update
