#pragma once
// Names of the framework's own origins, shared by the navigation policy, the
// command bridge and the asset protocol.

#include <string>
#include <string_view>

namespace corvella_shell::framework {

// The custom scheme that serves the program's embedded files. Pages served
// through it have the origin "corvella://localhost" and count as Local for
// command admission.
inline constexpr std::string_view ASSET_SCHEME = "corvella";

// The host of the asset origin.
inline constexpr std::string_view ASSET_HOST = "localhost";

// The localhost-style host that the framework reserves for its own pages
// over http(s) (such pages are always allowed to load).
inline constexpr std::string_view LOCALHOST_HOST = "corvella.localhost";

// Markers that a stored page puts where a fresh Content-Security-Policy
// nonce belongs (as the value of a `nonce` attribute); the asset protocol
// replaces each occurrence per response.
inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "__CORVELLA_SCRIPT_NONCE__";
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "__CORVELLA_STYLE_NONCE__";

// The address of an embedded file: "index.html" -> "corvella://localhost/index.html".
std::string asset_url(std::string_view path);

}  // namespace corvella_shell::framework
