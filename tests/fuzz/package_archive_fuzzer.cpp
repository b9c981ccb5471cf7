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
// - the program is taken only when it is not empty, reads as exactly the
//   size its entry declares (a sparse entry of holes reads as nothing), and
//   starts with the ELF header of an executable of this machine; no byte of
//   it reaches the receiver before that header has been seen;
// - an error of the receiver stops the extraction with that error.

#include <archive.h>
#include <archive_entry.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct TopLevelFile {
    std::string bytes;
    la_int64_t declared_size = -1;
};

// The one acceptable file's bytes and declared size by an independent walk
// of the entries, read in full whatever the cap; nothing for a package to
// refuse.
std::optional<TopLevelFile> only_top_level_file(std::span<const unsigned char> package) {
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
        return std::nullopt;
    }
    std::optional<TopLevelFile> program;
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
        if (archive_entry_size_is_set(entry) != 0) {
            program->declared_size = archive_entry_size(entry);
        }
        std::array<char, 16 * 1024> buffer{};
        la_ssize_t got = 0;
        while ((got = archive_read_data(reader.get(), buffer.data(), buffer.size())) > 0) {
            program->bytes.append(buffer.data(), static_cast<std::size_t>(got));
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

// An executable of the machine this fuzzer runs on, by its ELF header.
bool is_own_executable(std::string_view program) {
    ElfW(Ehdr) header{};
    if (program.size() < sizeof header) {
        return false;
    }
    std::memcpy(&header, program.data(), sizeof header);
    const bool own_class =
        header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
    const bool own_data = header.e_ident[EI_DATA] ==
                          (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB);
#if defined(__x86_64__)
    const bool own_machine = header.e_machine == EM_X86_64;
#elif defined(__aarch64__)
    const bool own_machine = header.e_machine == EM_AARCH64;
#endif
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && own_class && own_data &&
           own_machine && (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

// What the extraction must take: the one safe file, whole, within the cap,
// an executable of this machine.
bool acceptable(const std::optional<TopLevelFile>& file) {
    return file && file->declared_size >= 0 &&
           static_cast<std::uint64_t>(file->declared_size) == file->bytes.size() &&
           !file->bytes.empty() && file->bytes.size() <= CAP && is_own_executable(file->bytes);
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
    const std::optional<TopLevelFile> expected = only_top_level_file(package);
    if (in_memory.status) {
        if (!acceptable(expected) || in_memory.program != expected->bytes) {
            fail("a package was taken that holds no single whole executable of that content");
        }
    } else if (acceptable(expected)) {
        fail("a package with one whole executable within the cap was refused");
    }
    if (!in_memory.program.empty() && !is_own_executable(in_memory.program)) {
        fail("bytes reached the receiver before the program's header was seen to be good");
    }
    check_receiver_error_stops(package);
    return 0;
}
