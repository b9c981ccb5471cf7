#pragma once
// The service host, the update public key and the version, fixed when the
// program is built. Every executable links exactly one variant of these
// values (see config/CMakeLists.txt): the product's, or the end-to-end
// tests' with the host "corvella.test" and a test-only key (and, for the
// build that stands for the next release, a later version).

#include <string_view>

namespace corvella_shell {

// The host name of the service, such as "corvella.example.com".
extern const std::string_view service_host;

// The web console: "https://<host>/".
extern const std::string_view console_url;

// The desktop download page, opened in the browser: "https://<host>/api/public/desktop".
extern const std::string_view DOWNLOAD_PAGE_URL;

// The update manifest: "https://<host>/api/public/desktop/latest.json".
extern const std::string_view updater_endpoint;

// The public key that update packages are verified against (Base64 of a
// minisign public-key file).
extern const std::string_view update_public_key;

// The program's version, such as "1.0.9".
extern const std::string_view program_version;

}  // namespace corvella_shell
