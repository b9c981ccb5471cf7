#pragma once
// The opener facility: addresses and files go to the desktop's handlers
// through `xdg-open`, started without a shell and not waited for; revealing
// a file asks the file manager over D-Bus and falls back to opening its
// folder.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "framework/api/facilities.hpp"

namespace corvella_shell::framework::facilities {

class XdgOpener final : public Opener {
  public:
    // An address: refused when empty or starting with "-", which the
    // helper would read as an option.
    Status open_url(std::string_view address) override;
    // A file, made absolute first so that no name reads as an option.
    Status open_path(const std::filesystem::path& path) override;
    // org.freedesktop.FileManager1.ShowItems on the session bus with the
    // file's canonical path (links followed); when no file manager answers,
    // that file's folder is opened instead. A file that does not exist is an
    // error, and nothing is opened.
    Status reveal_item_in_dir(const std::filesystem::path& path) override;
};

}  // namespace corvella_shell::framework::facilities
