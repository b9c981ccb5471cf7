#pragma once
// The asset protocol: the program's embedded files at corvella://localhost/,
// a secure scheme, with the security policy on every HTML response.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "framework/api/assets.hpp"

namespace corvella_shell::framework::gtk {

// Registers the scheme on `context`. `policy` is the build's
// Content-Security-Policy; an empty policy sends no header.
void register_asset_protocol(WebKitWebContext* context, std::shared_ptr<AssetProvider> assets,
                             std::string policy);

}  // namespace corvella_shell::framework::gtk
