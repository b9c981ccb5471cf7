#pragma once
// Whether the bytes of an update's program are an executable that this
// machine runs: an ELF file (System V ABI, "ELF header") of the running
// program's own class (32 or 64 bits), data encoding (byte order) and
// machine, of type executable or position-independent executable (ET_EXEC
// or ET_DYN). A signed package that holds anything else would replace a
// working program by one that fails with "Exec format error".
//
// The running program's class, encoding and machine are those it was
// compiled for, so they are compile-time constants here: nothing has to be
// read from /proc/self/exe (which a sandbox may hide), and the answer is a
// pure function of the bytes, which a fuzzer can drive.

#include <cstddef>
#include <span>

#include "base/error.hpp"

namespace corvella_shell::framework::self_update {

// The size of this machine's ELF file header: a program shorter than this
// is refused.
std::size_t program_header_size();

// Checks the first program_header_size() bytes of the program (fewer only
// when the program is shorter, which is refused).
Status check_program_header(std::span<const unsigned char> header);

}  // namespace corvella_shell::framework::self_update
