/*
 * Tests check_program_header, which decides from the first sizeof(ElfW(Ehdr)) bytes of an update
 * package's program whether it is an executable for this machine. Each case starts from the test
 * binary's own header, read through /proc/self/exe. The case applies one edit with its change
 * function and expects either success or one exact error text. The test also pins
 * program_header_size() to the native ELF header size.
 */
#include "framework/self_update/program_format.hpp"

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace corvella_shell::framework::self_update {
namespace {

// The header of this very test program: an executable of this machine.
std::string own_header() {
    // Zero-filled to the header size first, so any bytes the read does not fill stay zero.
    std::string header(sizeof(ElfW(Ehdr)), '\0');
    std::ifstream("/proc/self/exe", std::ios::binary)
        .read(header.data(), static_cast<std::streamsize>(header.size()));
    return header;
}

// Copies the value's bytes in host byte order. That matches the header because the header is this
// machine's own.
template <typename Field>
void put(std::string& header, std::size_t offset, Field value) {
    std::memcpy(header.data() + offset, &value, sizeof value);
}

struct HeaderCase {
    std::string name;
    // Edits the header in place before the check, and may shrink or empty it.
    std::function<void(std::string&)> change;
    // Empty when the header is taken; otherwise the whole error.
    std::string error;
};

class ProgramFormatTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ProgramFormatTest, TakesOnlyAnExecutableOfThisMachine) {
    std::string header = own_header();
    ASSERT_EQ(header.size(), program_header_size());
    GetParam().change(header);
    const Status checked = check_program_header(
        {reinterpret_cast<const unsigned char*>(header.data()), header.size()});
    if (GetParam().error.empty()) {
        EXPECT_TRUE(checked.has_value()) << checked.error().display();
    } else {
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error().display(), GetParam().error);
    }
}

constexpr const char* NOT_FOR_THIS_MACHINE =
    "the update package's program is not an executable of this machine: ";

// The header's own type and ET_EXEC are both taken. A header one byte short is reported as not
// ELF, while an empty one has its own message. Class and byte order are reported together, for
// example ELFCLASS32 becomes "32-bit little-endian". Machine and type are reported by number, as
// in EM_AARCH64 183, ET_REL 1 and ET_CORE 4.
const HeaderCase CASES[] = {
    {"ThisProgram", [](std::string&) {}, ""},
    {"FixedAddressExecutable",
     [](std::string& h) { put<ElfW(Half)>(h, offsetof(ElfW(Ehdr), e_type), ET_EXEC); }, ""},
    {"Empty", [](std::string& h) { h.clear(); }, "the update package's program is empty"},
    {"OneByteShort", [](std::string& h) { h.pop_back(); },
     std::string(NOT_FOR_THIS_MACHINE) + "it is not an ELF file"},
    {"ShellScript", [](std::string& h) { h.replace(0, 10, "#!/bin/sh\n"); },
     std::string(NOT_FOR_THIS_MACHINE) + "it is not an ELF file"},
    {"BrokenMagic", [](std::string& h) { h[1] = 'e'; },
     std::string(NOT_FOR_THIS_MACHINE) + "it is not an ELF file"},
    {"ThirtyTwoBit", [](std::string& h) { h[EI_CLASS] = ELFCLASS32; },
     std::string(NOT_FOR_THIS_MACHINE) + "it is 32-bit little-endian, not 64-bit little-endian"},
    {"BigEndian", [](std::string& h) { h[EI_DATA] = ELFDATA2MSB; },
     std::string(NOT_FOR_THIS_MACHINE) + "it is 64-bit big-endian, not 64-bit little-endian"},
    {"NoClass", [](std::string& h) { h[EI_CLASS] = ELFCLASSNONE; },
     std::string(NOT_FOR_THIS_MACHINE) +
         "it is unknown-class little-endian, not 64-bit little-endian"},
    {"AnotherMachine",
     [](std::string& h) { put<ElfW(Half)>(h, offsetof(ElfW(Ehdr), e_machine), EM_AARCH64); },
     std::string(NOT_FOR_THIS_MACHINE) + "it is built for ELF machine 183, not x86-64"},
    {"ObjectFile", [](std::string& h) { put<ElfW(Half)>(h, offsetof(ElfW(Ehdr), e_type), ET_REL); },
     std::string(NOT_FOR_THIS_MACHINE) + "it is an ELF file of type 1, not a program"},
    {"CoreDump", [](std::string& h) { put<ElfW(Half)>(h, offsetof(ElfW(Ehdr), e_type), ET_CORE); },
     std::string(NOT_FOR_THIS_MACHINE) + "it is an ELF file of type 4, not a program"},
};

// Each case's name becomes its test name, so the names stay unique.
INSTANTIATE_TEST_SUITE_P(Headers, ProgramFormatTest, ::testing::ValuesIn(CASES),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace corvella_shell::framework::self_update
