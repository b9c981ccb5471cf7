#pragma once
// The file name a download is proposed under, from the name the server
// suggested (Content-Disposition, or the address's last segment).

#include <string>
#include <string_view>

namespace corvella_shell::framework {

// The suggestion reduced to one file name: the text after its last "/", so
// that "../../escape.txt" or "/etc/x" cannot place the file outside the
// Downloads folder. Empty when nothing usable is left ("", "dir/", ".",
// ".."). The name is otherwise kept as the server wrote it.
std::string download_file_name(std::string_view suggested);

}  // namespace corvella_shell::framework
