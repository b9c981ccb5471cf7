/*
 * Picks a download's path from the webview's proposal. Proposal splits the path into components.
 * The proposal is kept only when it is absolute, has a file name, has no ".." and its folder can
 * be looked up. Otherwise its file name, or "download", is placed in a user folder the application
 * reports.
 */
#include "downloads/destination.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace corvella_shell::downloads {
namespace {

constexpr const char* FALLBACK_NAME = "download";

// A proposal read component by component: "." components say nothing and
// are dropped, so "/a/b/." names "b" and "/a/b/.." names nothing.
struct Proposal {
    bool absolute = false;
    std::vector<std::string> components;  // without the root and "." components

    explicit Proposal(const std::filesystem::path& path) : absolute(path.is_absolute()) {
        for (const std::filesystem::path& part : path.relative_path()) {
            // relative_path() of "/a/b/" yields "a", "b" and an empty last element, so empty parts
            // are dropped along with ".".
            if (!part.empty() && part != ".") {
                components.push_back(part.string());
            }
        }
    }

    std::optional<std::string> file_name() const {
        if (components.empty() || components.back() == "..") {
            return std::nullopt;
        }
        return components.back();
    }

    bool climbs() const { return std::ranges::find(components, "..") != components.end(); }

    // Rebuilt from "/" and every component but the last: "/a/./b/f.txt" gives "/a/b", and "/f.txt"
    // gives "/".
    std::filesystem::path folder() const {
        std::filesystem::path folder = "/";
        for (std::size_t i = 0; i + 1 < components.size(); ++i) {
            folder /= components[i];
        }
        return folder;
    }
};

// Looks `path` up, following symbolic links; it need not be a folder.
bool can_look_up(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a missing folder fails the lookup.
    return ::stat(path.c_str(), &info) == 0;
}

std::filesystem::path fallback_folder(const framework::AppHandle& app) {
    for (framework::UserFolder folder :
         {framework::UserFolder::Downloads, framework::UserFolder::Home}) {
        if (Result<std::filesystem::path> path = app.user_folder(folder)) {
            return *path;
        }
    }
    // An empty path when neither folder is known; joining a name onto it leaves a bare relative
    // name, which resolves against the working folder.
    return {};
}

}  // namespace

std::filesystem::path download_candidate(const std::filesystem::path& proposed,
                                         const framework::AppHandle& app) {
    const Proposal proposal(proposed);
    const std::optional<std::string> name = proposal.file_name();
    // For example, "/tmp/x/../f" climbs and "docs/f" is relative, so both end up in the fallback
    // folder as "f".
    if (proposal.absolute && name && !proposal.climbs() && can_look_up(proposal.folder())) {
        return proposal.folder() / *name;
    }
    return fallback_folder(app) / name.value_or(FALLBACK_NAME);
}

}  // namespace corvella_shell::downloads
