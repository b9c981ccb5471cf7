#pragma once
// The platform facilities an application can register, in order, and the
// interfaces of those the program calls directly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "framework/api/handle.hpp"

namespace corvella_shell::framework {

// Single instance: a second launch hands its arguments and working folder
// to the first (which gets this callback, on the runtime) and exits 0.
struct SingleInstanceFacility {
    std::function<void(AppHandle, std::vector<std::string> argv, std::string cwd)>
        on_second_instance;
};

// Window-state kinds, combined as a bit mask.
enum WindowStateFlags : std::uint32_t {
    STATE_SIZE = 1u << 0,
    STATE_POSITION = 1u << 1,
    STATE_MAXIMIZED = 1u << 2,
    STATE_VISIBLE = 1u << 3,
    STATE_DECORATIONS = 1u << 4,
    STATE_FULLSCREEN = 1u << 5,
    STATE_ALL = 63u,
};

// Window state: saved per label in `file_name` in the per-application config
// folder, restored before a window is first shown, saved when it closes and
// at exit. Only windows whose label passes `filter` are tracked (all when
// the filter is empty).
struct WindowStateFacility {
    std::string file_name = ".window-state.json";
    std::uint32_t flags = STATE_ALL;
    std::function<bool(std::string_view label)> filter;
};

struct OpenerFacility {};
struct ProcessFacility {};
// Self-update; its settings come from the context's "updater" plugin entry.
struct UpdaterFacility {};

using Facility = std::variant<SingleInstanceFacility, WindowStateFacility, OpenerFacility,
                              ProcessFacility, UpdaterFacility>;

// Opening addresses and files with the system's handlers.
class Opener {
  public:
    virtual ~Opener() = default;
    // Opens an address with the default handler for its scheme; does not wait
    // for the handler to finish.
    virtual Status open_url(std::string_view address) = 0;
    // Opens a file with its default application.
    virtual Status open_path(const std::filesystem::path& path) = 0;
    // Shows the file selected in its folder (or at least opens the folder).
    virtual Status reveal_item_in_dir(const std::filesystem::path& path) = 0;
};

}  // namespace corvella_shell::framework
