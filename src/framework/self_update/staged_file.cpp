/*
 * Manages a temporary file next to an executable, so that a new program can be written, flushed
 * and renamed over the old one. create makes a unique name with mkostemp. write, rewind and finish
 * then work on the open descriptor, and move_to renames the file into place and marks it moved, so
 * the destructor no longer unlinks it. Failures report the path together with the errno text. Two
 * free helpers classify errno values and sweep leftover staged files out of a folder.
 */
#include "framework/self_update/staged_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace corvella_shell::framework::self_update {
namespace {

std::unexpected<Error> fail_errno(std::string_view what, const std::filesystem::path& path) {
    // Reads errno when it is called, so it must come straight after the failing system call.
    return fail(fmt::format("{} {}: {}", what, path.string(), std::strerror(errno)));
}

}  // namespace

std::expected<StagedFile, int> StagedFile::create(const std::filesystem::path& folder,
                                                  std::string_view prefix) {
    // mkostemp replaces the trailing six X characters in place, so afterwards name holds the real
    // path.
    std::string name = (folder / prefix).string() + "XXXXXX";
    facilities::UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        // Returns the bare errno rather than an Error, so callers can test it with
        // is_readonly_failure.
        return std::unexpected(errno);
    }
    return StagedFile(std::move(fd), std::filesystem::path(name));
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})), moved_(other.moved_) {}

StagedFile::~StagedFile() {
    // An empty path marks an object that was moved from.
    if (!moved_ && !path_.empty()) {
        unlink(path_.c_str());
    }
}

Status StagedFile::write(std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        // A write interrupted by a signal is retried. A short write only advances the span and
        // loops.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A return of zero also counts as failure, so the loop cannot spin while nothing is
        // written.
        if (written <= 0) {
            return fail_errno("cannot write", path_);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Status StagedFile::rewind() {
    // lseek returns the new offset, which must be 0 for the read back to start at the beginning.
    if (lseek(fd_.get(), 0, SEEK_SET) != 0) {
        return fail_errno("cannot read back", path_);
    }
    return {};
}

Status StagedFile::finish(mode_t mode) {
    if (fchmod(fd_.get(), mode) != 0) {
        return fail_errno("cannot set the permissions of", path_);
    }
    // The mode is changed before the sync, so the sync also flushes the permission change.
    if (fsync(fd_.get()) != 0) {
        return fail_errno("cannot sync", path_);
    }
    return {};
}

Status StagedFile::move_to(const std::filesystem::path& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) {
        return fail_errno("cannot replace", target);
    }
    // After the rename the staged name no longer exists, so the destructor must not unlink it.
    moved_ = true;
    // The new program is in place from here on; a folder that cannot be
    // synced only leaves the rename to the file system's own schedule.
    const std::filesystem::path folder = target.parent_path();
    // A target with no folder part lies in the working directory, hence ".".
    facilities::UniqueFd directory(
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        fsync(directory.get());
    }
    return {};
}

bool is_readonly_failure(int error_number) {
    return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

void remove_stale_staged_files(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code error;
    // The error_code overloads never throw. A missing or unreadable folder yields no entries, and
    // failed removals are ignored.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix) && entry.is_regular_file(error)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace corvella_shell::framework::self_update
