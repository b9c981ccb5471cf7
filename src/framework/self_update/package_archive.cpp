/*
 * Reads a gzip-compressed tar package through libarchive and passes its one program file's bytes
 * to a caller's sink. extract_program opens the reader on a file descriptor or a memory buffer.
 * extract_from then walks every header to the end: safe_path checks each entry's path, check_kind
 * its kind, directories are skipped, and copy_program copies the one regular file. copy_program
 * refuses a missing, zero or oversized declared size before reading. It then streams blocks
 * through ProgramCopy, which holds back the first bytes until check_program_header accepts them
 * and counts every byte against the declared size. Any error stops the walk and is returned
 * unchanged.
 */
#include "framework/self_update/package_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/self_update/program_format.hpp"

namespace corvella_shell::framework::self_update {
namespace {

// 64 KiB, used both as the block size for file-descriptor reads and as copy_program's buffer.
constexpr std::size_t READ_BLOCK = 64 * 1024;

struct ArchiveFree {
    // The deleter lets ArchivePtr run archive_read_free on every return path.
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

ArchivePtr new_reader() {
    // A null reader is passed back, and both extract_program overloads turn it into an error.
    ArchivePtr reader(archive_read_new());
    if (reader) {
        // Only gzip and tar are registered, so any other compression or format fails at open or at
        // the first header.
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_format_tar(reader.get());
    }
    return reader;
}

std::unexpected<Error> archive_failure(archive* reader) {
    // libarchive may give no message, so a fallback text stands in for null.
    const char* reason = archive_error_string(reader);
    return fail(fmt::format("the update package is not a readable .tar.gz archive: {}",
                            reason != nullptr ? reason : "unknown error"));
}

// The entry's path without leading "./"; refuses paths that leave the
// folder the package is unpacked in.
Result<std::string_view> safe_path(archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    if (raw == nullptr) {
        return fail("the update package holds an entry without a readable name");
    }
    std::string_view path(raw);
    if (path.starts_with('/')) {
        return fail(fmt::format("the update package holds an absolute path: {}", path));
    }
    // Each component between slashes is compared whole. "../x" and "a/../b" fail, while "a..b" and
    // "..." pass.
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..") {
            return fail(fmt::format("the update package holds a path with \"..\": {}", path));
        }
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    // Stripping happens after the ".." scan, so "./prog" becomes "prog" and then passes the
    // top-level test in extract_from.
    while (path.starts_with("./")) {
        path.remove_prefix(2);
    }
    return path;
}

Status check_kind(archive_entry* entry, std::string_view path) {
    // Links are refused by their target fields, whatever file type the entry reports.
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
        return fail(fmt::format("the update package holds a link: {}", path));
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) {
        return fail(fmt::format("the update package holds a special file: {}", path));
    }
    return {};
}

// The size the entry declares, refused when it is missing, zero or over
// the cap, so that a huge program is refused before any byte of it is read.
Result<std::uint64_t> declared_size(archive_entry* entry, std::uint64_t max_program_bytes) {
    // An unset or negative size is refused here, so the cast below never sees a negative value.
    if (archive_entry_size_is_set(entry) == 0 || archive_entry_size(entry) < 0) {
        return fail("the update package's program declares no size");
    }
    const auto size = static_cast<std::uint64_t>(archive_entry_size(entry));
    if (size == 0) {
        return fail("the update package's program is empty");
    }
    // The cap is inclusive: a program of exactly max_program_bytes passes.
    if (size > max_program_bytes) {
        return fail(fmt::format("the program in the update package is larger than {} bytes",
                                max_program_bytes));
    }
    return size;
}

// Passes the program's bytes on, holding back its first ones until they
// show an executable of this machine. The bytes read must be exactly the
// declared size: an entry of holes only (a sparse file) or a short one
// would otherwise install a truncated program.
class ProgramCopy {
  public:
    // sink_ is a reference, so the ProgramSink must outlive this object; copy_program's caller
    // owns it.
    ProgramCopy(std::uint64_t declared, const ProgramSink& sink)
        : declared_(declared), sink_(sink) {}

    Status take(std::span<const unsigned char> bytes) {
        // Counting comes before forwarding, so the block that crosses the declared size fails
        // before it reaches the sink.
        total_ += bytes.size();
        if (total_ > declared_) {
            return fail(fmt::format(
                "the update package's program holds more than the {} bytes its entry declares",
                declared_));
        }
        // On x86-64 the header is 64 bytes. With blocks of 40 and 100 bytes, the first 40 are held
        // back and nothing is sent. The second block gives 24 more bytes, the full 64-byte header
        // is checked and sent, and then the other 76 bytes follow.
        if (header_.size() < program_header_size()) {
            const std::size_t wanted = program_header_size() - header_.size();
            const std::span<const unsigned char> start =
                bytes.first(std::min(wanted, bytes.size()));
            header_.insert(header_.end(), start.begin(), start.end());
            bytes = bytes.subspan(start.size());
            if (header_.size() < program_header_size()) {
                return {};
            }
            if (Status checked = check_program_header(header_); !checked) {
                return checked;
            }
            // The held-back header reaches the sink as one piece before any later byte, so the
            // program's byte order is kept.
            if (Status taken = sink_(header_); !taken) {
                return taken;
            }
        }
        // An empty remainder skips the sink call.
        return bytes.empty() ? Status{} : sink_(bytes);
    }

    Status finish() const {
        // An entry that reads short, such as a sparse entry of holes that reads as nothing, fails
        // here.
        if (total_ != declared_) {
            return fail(fmt::format(
                "the update package's program has {} bytes, not the {} its entry declares", total_,
                declared_));
        }
        // A program shorter than a header never had it checked.
        return header_.size() < program_header_size() ? check_program_header(header_) : Status{};
    }

  private:
    // The size from the entry's header, already checked to be between 1 and the cap.
    std::uint64_t declared_;
    const ProgramSink& sink_;
    std::uint64_t total_ = 0;
    // Grows only up to program_header_size() bytes.
    std::vector<unsigned char> header_;
};

Status copy_program(archive* reader, archive_entry* entry, std::uint64_t max_program_bytes,
                    const ProgramSink& sink) {
    Result<std::uint64_t> declared = declared_size(entry, max_program_bytes);
    if (!declared) {
        return std::unexpected(declared.error());
    }
    ProgramCopy copy(*declared, sink);
    std::array<unsigned char, READ_BLOCK> buffer{};
    for (;;) {
        // archive_read_data returns 0 at the end of the entry and a negative value on error.
        const la_ssize_t got = archive_read_data(reader, buffer.data(), buffer.size());
        if (got == 0) {
            return copy.finish();
        }
        if (got < 0) {
            return archive_failure(reader);
        }
        // Here `got` is positive and at most READ_BLOCK.
        if (Status taken = copy.take({buffer.data(), static_cast<std::size_t>(got)}); !taken) {
            return taken;
        }
    }
}

// Walks every entry to the end of the archive, so that a second file or an
// unsafe entry after the program is seen too.
Status extract_from(archive* reader, std::uint64_t max_program_bytes, const ProgramSink& sink) {
    bool found_program = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader, &entry);
        if (next == ARCHIVE_EOF) {
            break;
        }
        if (next != ARCHIVE_OK) {
            return archive_failure(reader);
        }
        Result<std::string_view> path = safe_path(entry);
        if (!path) {
            return std::unexpected(path.error());
        }
        if (Status kind = check_kind(entry, *path); !kind) {
            return kind;
        }
        // Directories have already passed the path and kind checks; their data is never read.
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            continue;
        }
        // By this point the sink has already received every byte of the first file.
        if (found_program) {
            return fail("the update package holds more than one file");
        }
        // A path that is empty after "./" stripping, or that names a subfolder, is refused.
        if (path->empty() || path->find('/') != std::string_view::npos) {
            return fail(
                fmt::format("the update package's program is not at its top level: {}", *path));
        }
        found_program = true;
        if (Status copied = copy_program(reader, entry, max_program_bytes, sink); !copied) {
            return copied;
        }
    }
    // An archive with no entries, or only directories, fails here.
    if (!found_program) {
        return fail("the update package holds no program");
    }
    return {};
}

}  // namespace

Status extract_program(int fd, std::uint64_t max_program_bytes, const ProgramSink& sink) {
    ArchivePtr reader = new_reader();
    if (!reader) {
        return fail("the update package could not be read: libarchive did not start");
    }
    // Reading starts at the descriptor's current offset, in blocks of READ_BLOCK.
    if (archive_read_open_fd(reader.get(), fd, READ_BLOCK) != ARCHIVE_OK) {
        return archive_failure(reader.get());
    }
    return extract_from(reader.get(), max_program_bytes, sink);
}

Status extract_program(std::span<const unsigned char> package, std::uint64_t max_program_bytes,
                       const ProgramSink& sink) {
    ArchivePtr reader = new_reader();
    if (!reader) {
        return fail("the update package could not be read: libarchive did not start");
    }
    if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
        return archive_failure(reader.get());
    }
    return extract_from(reader.get(), max_program_bytes, sink);
}

}  // namespace corvella_shell::framework::self_update
