#pragma once
// The trusted comment of an update package's signature. The release script
// signs it as four words separated by single spaces:
//
//   corvella <version> <target> <package>
//
// for example "corvella 1.1.0 linux-x86_64 corvella-1.1.0-linux-x86_64.tar.gz".
// The signature covers the comment, so it is the one place where the signing
// key itself vouches for the package's version and target: the manifest
// around it is only as trustworthy as the server that sends it. A package is
// installed only when its comment names exactly the version the manifest
// offers and this build's target; otherwise a genuine older release could be
// offered as a newer one (and installed again every hour), or a package of
// another machine installed under this one's entry. The fourth word, the
// package's file name, is not compared: servers may publish it under any
// address.

#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework::self_update {

inline constexpr std::string_view RELEASE_COMMENT_PRODUCT = "corvella";
inline constexpr std::string_view RELEASE_COMMENT_FORMAT = "corvella <version> <target> <package>";

// Succeeds when `comment` names `offered_version` and `target`. The version
// word is compared as semantic-version text: leading "v" characters are
// ignored, as in the manifest, and build metadata counts. An error names
// the word that differs.
Status check_release_comment(std::string_view comment, std::string_view offered_version,
                             std::string_view target);

}  // namespace corvella_shell::framework::self_update
