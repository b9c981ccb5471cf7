#pragma once
// The update package: a gzip-compressed tar archive (POSIX ustar or pax)
// that holds the new executable as its one regular file, at the top level.
// Directory entries are allowed and ignored. Anything that could write
// outside the folder it is unpacked in, or that is not a plain file, is
// refused: absolute paths, ".." components, symbolic and hard links,
// devices, pipes and sockets. So is a second file, a program larger than
// the cap (a small archive can unpack to a huge file), an empty one, one
// whose bytes differ in number from its entry's declared size (a sparse
// entry of holes only reads as nothing), and one that is not an executable
// of this machine (see program_format.hpp).

#include <cstdint>
#include <functional>
#include <span>

#include "base/error.hpp"

namespace corvella_shell::framework::self_update {

// Receives the program's bytes in order; an error stops the extraction.
using ProgramSink = std::function<Status(std::span<const unsigned char> bytes)>;

// Reads the package from the open file `fd` (from its current offset).
Status extract_program(int fd, std::uint64_t max_program_bytes, const ProgramSink& sink);

// The same for a package in memory: a pure function of its bytes, which a
// fuzzer can drive.
Status extract_program(std::span<const unsigned char> package, std::uint64_t max_program_bytes,
                       const ProgramSink& sink);

}  // namespace corvella_shell::framework::self_update
