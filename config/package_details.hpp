#pragma once
// The package's own description; its version is the one the program shows
// and compares with update manifests.

#include <string>
#include <string_view>

#include "base/semver.hpp"

namespace corvella_shell::config {

struct PackageDetails {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The details of this build, with the version of its settings variant
// (config/service_settings.hpp).
PackageDetails make_package_details();

// The details with `version_text` parsed as a semantic version; panics when
// it does not parse (the built-in text always does).
PackageDetails make_package_details(std::string_view version_text);

}  // namespace corvella_shell::config
