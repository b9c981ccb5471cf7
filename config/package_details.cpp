/*
 * Builds PackageDetails from the product name, description and package-name macros plus a parsed
 * semantic version. The no-argument form parses the linked program_version, and any text that
 * fails to parse stops start-up through panic with the parser's message.
 */
#include "config/package_details.hpp"

#include "base/panic.hpp"
#include "config/service_settings.hpp"

namespace corvella_shell::config {

PackageDetails make_package_details(std::string_view version_text) {
    Result<SemanticVersion> version = parse_semantic_version(version_text);
    if (!version) {
        panic(version.error().message);
    }
    return PackageDetails{
        .name = CORVELLA_PRODUCT_NAME,
        .version = std::move(*version),
        .authors = "",
        .description = CORVELLA_PACKAGE_DESCRIPTION,
        .package_name = CORVELLA_PACKAGE_NAME,
    };
}

PackageDetails make_package_details() {
    return make_package_details(program_version);
}

}  // namespace corvella_shell::config
