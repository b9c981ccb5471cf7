#pragma once
// Downloads in progress, shared between the download events of all windows.

namespace corvella_shell::downloads {

// Registered once, empty, at start-up; the download handler fills it.
struct Pending {};

}  // namespace corvella_shell::downloads
