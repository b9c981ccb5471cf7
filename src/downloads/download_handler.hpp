#pragma once
// The webview download handler installed on every window.

#include "framework/api/window.hpp"

namespace corvella_shell::downloads {

// Lets every download proceed to the destination the webview proposed.
inline bool handle_download(framework::WebviewWindow /*window*/,
                            framework::DownloadEvent& /*event*/) {
    return true;
}

}  // namespace corvella_shell::downloads
