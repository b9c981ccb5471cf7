/*
 * Reads a small regular file whole and replaces a file whole without readers ever seeing it
 * half-written. Reading opens without following links or blocking, checks the opened descriptor's
 * type and reads through a bounded loop. Writing goes to a temporary file in the same folder,
 * syncs it, renames it over the target and syncs the folder.
 */
#include "framework/facilities/file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/bounded_read.hpp"
#include "framework/facilities/unique_fd.hpp"

namespace corvella_shell::framework::facilities {
namespace {

// Reads errno when called, so it must follow the failing call directly.
std::unexpected<Error> fail_errno(std::string_view what, const std::filesystem::path& path) {
    return fail(fmt::format("{} {}: {}", what, path.string(), std::strerror(errno)));
}

Status write_all(int fd, std::string_view content, const std::filesystem::path& path) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written for non-empty content counts as an error so the loop cannot spin
        // without progress.
        if (written <= 0) {
            return fail_errno("cannot write", path);
        }
        // A partial write drops only what was written: writing 10 of 25 bytes leaves 15 for the
        // next pass.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer for ever. O_NOFOLLOW: the file itself, not what a link at its
    // place points to. Only a regular file is read.
    UniqueFd in(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!in.valid()) {
        return std::nullopt;
    }
    struct stat info {};
    // fstat on the opened descriptor checks the very file that will be read, not whatever the name
    // denotes later.
    if (fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // The reader retries only on EINTR and otherwise returns the byte count, 0 at end of file or
    // -1 on error.
    return read_to_end(limit, [&in](char* buffer, std::size_t size) {
        for (;;) {
            const ssize_t got = read(in.get(), buffer, size);
            if (got >= 0 || errno != EINTR) {
                return got;
            }
        }
    });
}

Status write_file_atomically(const std::filesystem::path& file, std::string_view content) {
    const std::filesystem::path folder = file.parent_path();
    std::string temporary = (file.string() + ".XXXXXX");
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively; being in the target's folder keeps the rename on one filesystem, where it
    // replaces the target atomically.
    UniqueFd out(mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid()) {
        return fail_errno("cannot create a temporary file beside", file);
    }
    // Removes the temporary file on every failure after it exists, so no stray copy is left beside
    // the target.
    const auto discard = [&](Status status) {
        unlink(temporary.c_str());
        return status;
    };
    if (Status written = write_all(out.get(), content, temporary); !written) {
        return discard(written);
    }
    // Syncing before the rename means the new name never points at data still only in memory.
    if (fchmod(out.get(), 0600) != 0 || fsync(out.get()) != 0) {
        return discard(fail_errno("cannot sync", temporary));
    }
    // Closed before the rename so the file is complete and released when it takes the target's
    // name.
    out.reset();
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        return discard(fail_errno("cannot replace", file));
    }
    // Make the rename itself durable.
    UniqueFd directory(
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is not an error: the file is already replaced, only
    // the durability of the new name is not assured.
    if (directory.valid()) {
        fsync(directory.get());
    }
    return {};
}

}  // namespace corvella_shell::framework::facilities
