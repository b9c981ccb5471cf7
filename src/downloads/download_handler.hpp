#pragma once
// The download handler every window of the program gets: it puts each file
// under a free name (normally in the Downloads folder), remembers where, and
// tells the user how the download ended. It never refuses a download; the
// webview writes the file, the program does not.

#include "framework/api/window.hpp"

namespace corvella_shell::downloads {

// Both download events of `window`; always allows. Main thread. Needs
// `Pending` registered as managed state.
//   requested: the destination becomes a free name, reserved, and is
//     recorded in `Pending` under the download's address;
//   finished: the recorded entry is removed, and a completion notice (on
//     success, when a path is known) or a failure notice is started, in
//     the UI language of this moment, with `window` as its parent.
bool handle_download(framework::WebviewWindow window, framework::DownloadEvent& event);

}  // namespace corvella_shell::downloads
