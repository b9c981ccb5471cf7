// libFuzzer target for the update package's extraction (a downloaded
// .tar.gz, read before its signature is known to be good only in tests, but
// always before it is installed).
//
// The input is the package. Properties:
// - any bytes are taken or refused with an error that says why;
// - reading from memory and from an open file give the same answer and the
//   same program bytes;
// - a package is taken only when a walk of its entries finds exactly one
//   regular file, at the top level, no link, device, pipe or socket and no
//   absolute or ".." path; the program is that file's bytes, within the cap,
//   and a file over the cap is refused;
// - an error of the receiver stops the extraction with that error.

#include <archive.h>
#include <archive_entry.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/self_update/package_archive.hpp"

namespace {

using namespace corvella_shell::framework::self_update;
using corvella_shell::Status;

// Small, so that inputs reach it.
constexpr std::uint64_t CAP = 64 * 1024;
constexpr std::string_view RECEIVER_ERROR = "the receiver stops here";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Extraction {
    Status status;
    std::string program;
};

Extraction extract_from_memory(std::span<const unsigned char> package) {
    Extraction result;
    result.status = extract_program(package, CAP, [&](std::span<const unsigned char> bytes) {
        result.program.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Status{};
    });
    return result;
}

Extraction extract_from_file(std::span<const unsigned char> package) {
    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0 ||
        write(fd, package.data(), package.size()) != static_cast<ssize_t>(package.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        fail("could not make the package file");
    }
    Extraction result;
    result.status = extract_program(fd, CAP, [&](std::span<const unsigned char> bytes) {
        result.program.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Status{};
    });
    close(fd);
    return result;
}

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

bool is_unsafe_path(std::string_view path) {
    if (path.starts_with('/')) {
        return true;
    }
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (path.substr(0, slash) == "..") {
            return true;
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return false;
}

// The one acceptable file's bytes by an independent walk of the entries,
// read in full whatever the cap; nothing for a package to refuse.
std::optional<std::string> only_top_level_file(std::span<const unsigned char> package) {
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
        return std::nullopt;
    }
    std::optional<std::string> program;
    archive_entry* entry = nullptr;
    int next = ARCHIVE_OK;
    while ((next = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* raw = archive_entry_pathname(entry);
        if (raw == nullptr || is_unsafe_path(raw) || archive_entry_hardlink(entry) != nullptr ||
            archive_entry_symlink(entry) != nullptr) {
            return std::nullopt;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            continue;
        }
        std::string_view path(raw);
        while (path.starts_with("./")) {
            path.remove_prefix(2);
        }
        if (type != AE_IFREG || program || path.empty() || path.find('/') != path.npos) {
            return std::nullopt;
        }
        program.emplace();
        std::array<char, 16 * 1024> buffer{};
        la_ssize_t got = 0;
        while ((got = archive_read_data(reader.get(), buffer.data(), buffer.size())) > 0) {
            program->append(buffer.data(), static_cast<std::size_t>(got));
        }
        if (got < 0) {
            return std::nullopt;
        }
    }
    if (next != ARCHIVE_EOF) {
        return std::nullopt;
    }
    return program;
}

void check_receiver_error_stops(std::span<const unsigned char> package) {
    bool called_again = false;
    bool called = false;
    const Status status = extract_program(package, CAP, [&](std::span<const unsigned char>) {
        called_again = called;
        called = true;
        return Status(corvella_shell::fail(std::string(RECEIVER_ERROR)));
    });
    if (called && (called_again || status || status.error().message != RECEIVER_ERROR)) {
        fail("the receiver's error did not stop the extraction with that error");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> package(data, size);
    const Extraction in_memory = extract_from_memory(package);
    if (!in_memory.status && in_memory.status.error().message.empty()) {
        fail("refused without saying why");
    }
    const Extraction from_file = extract_from_file(package);
    if (in_memory.status.has_value() != from_file.status.has_value() ||
        (in_memory.status && in_memory.program != from_file.program)) {
        fail("the package reads differently from memory and from a file");
    }
    const std::optional<std::string> expected = only_top_level_file(package);
    if (in_memory.status) {
        if (!expected || in_memory.program != *expected || expected->size() > CAP) {
            fail("a package was taken that holds no single safe top-level file of that content");
        }
    } else if (expected && expected->size() <= CAP) {
        fail("a package with one safe top-level file within the cap was refused");
    }
    check_receiver_error_stops(package);
    return 0;
}
