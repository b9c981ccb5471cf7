#include "downloads/unique_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "base/utf8.hpp"

namespace corvella_shell::downloads {
namespace {

enum class Claim { Reserved, Taken, Unavailable };

// O_EXCL makes choosing and taking the name one step: no other download,
// and no other program, can create it in between.
Claim claim(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Claim::Reserved;
    }
    return errno == EEXIST ? Claim::Taken : Claim::Unavailable;
}

}  // namespace

std::string numbered_name(const std::string& name, std::int32_t n) {
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot != 0 && name != "..";
    const std::string stem = to_valid_utf8(has_extension ? name.substr(0, dot) : name);
    std::string numbered = stem + " (" + std::to_string(n) + ")";
    if (has_extension) {
        // Two appends: g++ 12 at -O3 wrongly reports -Wrestrict for a literal
        // added in front of a temporary string (GCC bug 105651).
        numbered += '.';
        numbered += to_valid_utf8(name.substr(dot + 1));
    }
    return numbered;
}

UniquePath unique_path(const std::filesystem::path& path) {
    switch (claim(path)) {
        case Claim::Reserved:
            return {path, true};
        case Claim::Unavailable:
            return {path, false};
        case Claim::Taken:
            break;
    }
    const std::filesystem::path folder = path.parent_path();
    const std::string name = path.filename().string();
    for (std::int32_t n = 1;; ++n) {
        std::filesystem::path candidate = folder / numbered_name(name, n);
        const Claim result = claim(candidate);
        if (result != Claim::Taken || n == std::numeric_limits<std::int32_t>::max()) {
            return {std::move(candidate), result == Claim::Reserved};
        }
    }
}

}  // namespace corvella_shell::downloads
