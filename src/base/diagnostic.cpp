/*
 * Formats each stderr report as a single "[area] text" line, escaping CR and LF so a multi-line
 * text cannot split it.
 */
#include "base/diagnostic.hpp"

#include <cstdio>

namespace corvella_shell {

std::string diagnostic_line(std::string_view area, std::string_view text) {
    std::string line;
    // The 4 covers "[", "] " and the final newline; each escaped break adds a byte beyond this,
    // e.g. text "a\nb" gives "[x] a" backslash "nb".
    line.reserve(area.size() + text.size() + 4);
    line += '[';
    line += area;
    line += "] ";
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

void write_diagnostic(std::string_view area, std::string_view text) {
    const std::string line = diagnostic_line(area, text);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace corvella_shell
