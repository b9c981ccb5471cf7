#pragma once
// Free file names for downloads: "report.pdf" is taken, so "report (1).pdf",
// then "report (2).pdf"... in the same folder.

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvella_shell::downloads {

struct UniquePath {
    std::filesystem::path path;
    // True when this call created `path`, empty, and so holds the name: two
    // downloads that pick names at the same moment never get the same one,
    // and the transfer later writes over the placeholder.
    bool reserved = false;
};

// The name tried the `n`th time `name` is taken: " (n)" goes before the text
// after the last ".", so "archive.tar.gz" gives "archive.tar (1).gz". A name
// without "." or whose only "." is its first character (".bashrc") has no
// extension; "file." has an empty one ("file (1)."). Invalid UTF-8 in the
// name becomes U+FFFD.
std::string numbered_name(const std::string& name, std::int32_t n);

// `path` when nothing is there yet, otherwise the first free numbered name
// in its folder; the name found is reserved by creating it exclusively. A
// name whose creation fails for any reason other than "something is there"
// (a missing folder, no permission) is returned as it is, unreserved: the
// transfer to it will fail and say so. A dangling symbolic link counts as
// taken, so that a download never writes through one.
UniquePath unique_path(const std::filesystem::path& path);

}  // namespace corvella_shell::downloads
