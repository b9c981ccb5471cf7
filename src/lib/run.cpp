/*
 * Prints a notice on stderr and ends the process with status zero.
 */
#include "lib/run.hpp"

#include <cstdio>
#include <cstdlib>

namespace corvella_shell {

void run() {
    std::fputs("corvella: the main window is not built yet\n", stderr);
    std::exit(0);
}

}  // namespace corvella_shell
