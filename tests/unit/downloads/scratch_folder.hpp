#pragma once
// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvella_shell::downloads {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-dl-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace corvella_shell::downloads
