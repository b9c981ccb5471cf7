#pragma once
// Diagnostics: the program keeps no log file; what an operator should see
// goes to standard error as single lines "[area] text", so that one report
// is one line however its text is made.

#include <string>
#include <string_view>

namespace corvella_shell {

// "[area] text\n", with every line break inside `text` written as the two
// characters "\n" (or "\r"), so the report stays on one line and loses
// nothing.
std::string diagnostic_line(std::string_view area, std::string_view text);

// Writes diagnostic_line(area, text) to standard error in one write and
// flushes it, so lines from several threads do not mix.
void write_diagnostic(std::string_view area, std::string_view text);

}  // namespace corvella_shell
