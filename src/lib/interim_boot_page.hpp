#pragma once
// A minimal boot page, used until the embedded boot page is built in: it
// goes straight to the console.

#include <memory>

#include "framework/api/assets.hpp"

namespace corvella_shell {

std::unique_ptr<framework::AssetProvider> interim_boot_assets();

}  // namespace corvella_shell
