#pragma once
// A temporary file beside the executable, on the same file system, so that
// the new program can be renamed into place in one step. It is removed when
// dropped unless it was moved into place.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "framework/facilities/unique_fd.hpp"

namespace corvella_shell::framework::self_update {

class StagedFile {
  public:
    // Creates "<folder>/<prefix>XXXXXX". Fails with the errno of the failed
    // creation, which tells a folder that cannot be written (EACCES, EPERM,
    // EROFS) from other failures.
    static std::expected<StagedFile, int> create(const std::filesystem::path& folder,
                                                 std::string_view prefix);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    ~StagedFile();

    int fd() const { return fd_.get(); }
    const std::filesystem::path& path() const { return path_; }

    Status write(std::span<const unsigned char> bytes);
    Status rewind();
    // Sets the permission bits, then flushes the contents to the disk.
    Status finish(mode_t mode);
    // Renames the file over `target` (one atomic step: readers see the old
    // or the new file) and asks for the rename to be made durable. The file
    // is no longer removed afterwards.
    Status move_to(const std::filesystem::path& target);

  private:
    StagedFile(facilities::UniqueFd fd, std::filesystem::path path)
        : fd_(std::move(fd)), path_(std::move(path)) {}

    facilities::UniqueFd fd_;
    std::filesystem::path path_;
    bool moved_ = false;
};

// True for the errno values that mean "this folder cannot be written".
bool is_readonly_failure(int error_number);

// Removes files named "<prefix>..." in `folder`: what an install that was
// killed half-way left behind.
void remove_stale_staged_files(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace corvella_shell::framework::self_update
