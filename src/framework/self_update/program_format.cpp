/*
 * Decides whether the first bytes of a program form an ELF header for the machine this code was
 * built for. program_header_size gives the native ELF file-header size that ProgramCopy holds
 * back. check_program_header tests, in order, emptiness, length and magic, class and byte order,
 * machine, and file type, and returns the first mismatch in a message that names what was found
 * and what was expected. The expected values are fixed at compile time from the build's own word
 * size, byte order and architecture.
 */
#include "framework/self_update/program_format.hpp"

#include <elf.h>
#include <fmt/format.h>
#include <link.h>

#include <cstring>
#include <string_view>

namespace corvella_shell::framework::self_update {
namespace {

using FileHeader = ElfW(Ehdr);

// __ELF_NATIVE_CLASS from link.h is the same word size that ElfW picks, so FileHeader and
// OWN_CLASS agree.
constexpr unsigned char OWN_CLASS = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char OWN_DATA =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr Elf64_Half OWN_MACHINE = EM_X86_64;
constexpr std::string_view OWN_MACHINE_NAME = "x86-64";
#elif defined(__aarch64__)
constexpr Elf64_Half OWN_MACHINE = EM_AARCH64;
constexpr std::string_view OWN_MACHINE_NAME = "AArch64";
#else
#error "no ELF machine for this architecture"
#endif

// Used only in messages; a value outside the known classes prints as a placeholder.
std::string_view class_name(unsigned char elf_class) {
    switch (elf_class) {
        case ELFCLASS32:
            return "32-bit";
        case ELFCLASS64:
            return "64-bit";
        default:
            return "unknown-class";
    }
}

std::string_view data_name(unsigned char data) {
    switch (data) {
        case ELFDATA2LSB:
            return "little-endian";
        case ELFDATA2MSB:
            return "big-endian";
        default:
            return "unknown-byte-order";
    }
}

std::unexpected<Error> not_for_this_machine(std::string_view what) {
    return fail(
        fmt::format("the update package's program is not an executable of this machine: {}", what));
}

}  // namespace

std::size_t program_header_size() {
    return sizeof(FileHeader);
}

Status check_program_header(std::span<const unsigned char> header) {
    // An empty program gets its own message. ProgramCopy::finish calls this for any program
    // shorter than a header, including one that is empty.
    if (header.empty()) {
        return fail("the update package's program is empty");
    }
    // A short input, such as a 10-byte file, fails as not ELF before the copy below would read
    // past its end.
    if (header.size() < sizeof(FileHeader) || std::memcmp(header.data(), ELFMAG, SELFMAG) != 0) {
        return not_for_this_machine("it is not an ELF file");
    }
    FileHeader file{};
    // The bytes are copied into an aligned struct, because the span's data need not be aligned.
    std::memcpy(&file, header.data(), sizeof file);
    const unsigned char elf_class = file.e_ident[EI_CLASS];
    const unsigned char data = file.e_ident[EI_DATA];
    // Both values are single bytes of e_ident, so they can be read before the multi-byte fields
    // are known to be in native order.
    if (elf_class != OWN_CLASS || data != OWN_DATA) {
        return not_for_this_machine(fmt::format("it is {} {}, not {} {}", class_name(elf_class),
                                                data_name(data), class_name(OWN_CLASS),
                                                data_name(OWN_DATA)));
    }
    // Class and byte order are this machine's, so the fields read as they
    // are.
    if (file.e_machine != OWN_MACHINE) {
        return not_for_this_machine(fmt::format("it is built for ELF machine {}, not {}",
                                                file.e_machine, OWN_MACHINE_NAME));
    }
    // ET_DYN also covers position-independent executables, so both program types pass, while
    // relocatable objects and core files fail.
    if (file.e_type != ET_EXEC && file.e_type != ET_DYN) {
        return not_for_this_machine(
            fmt::format("it is an ELF file of type {}, not a program", file.e_type));
    }
    return {};
}

}  // namespace corvella_shell::framework::self_update
