#pragma once
// The window-state store: remembered geometry per window label, kept in a
// JSON file in the per-application config folder.
//
// The file holds one object per label:
//   {"main": {"width": 1280, "height": 800, "x": 40, "y": 30,
//             "maximized": false, "visible": true, "decorated": true,
//             "fullscreen": false}}
// "x" and "y" come together or not at all: a Wayland compositor never tells
// a window where it is, so a geometry collected there has no position.
// A missing, unreadable or corrupt file means "nothing remembered"; an
// entry with a wrong or missing field is skipped alone. Saving writes a
// temporary file in the same folder, syncs it and renames it over the old
// one, so a crash leaves either the old or the new file, never half of one.
//
// The store keeps all fields; which kinds are applied to and collected from
// windows is the `flags` mask (STATE_* of framework/api/facilities.hpp),
// which the platform's window glue reads through `flags()`.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace corvella_shell::framework::facilities {

struct WindowPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

struct WindowGeometry {
    int width = 0;
    int height = 0;
    // Empty where the windowing system reports no real position.
    std::optional<WindowPosition> position = std::nullopt;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

using LabelFilter = std::function<bool(std::string_view label)>;
using WindowStates = std::map<std::string, WindowGeometry, std::less<>>;

// The well-formed entries of a state file's text; nothing for a text that
// is not a JSON object. A pure function, for the fuzzer.
WindowStates parse_window_states(std::string_view text);

class WindowStateStore {
  public:
    // `filter` empty tracks every label.
    WindowStateStore(std::filesystem::path file, std::uint32_t flags, LabelFilter filter);

    // "<config folder of identifier>/<file_name>".
    static Result<std::filesystem::path> default_file(std::string_view identifier,
                                                      std::string_view file_name);

    // Replaces what is remembered by the file's content (nothing when the
    // file is missing, corrupt, larger than 64 KiB or not a regular file).
    // Never fails and never blocks.
    void load();

    bool tracks(std::string_view label) const;
    std::uint32_t flags() const { return flags_; }
    bool restores(std::uint32_t kind) const { return (flags_ & kind) != 0; }
    const std::filesystem::path& file() const { return file_; }

    // The remembered geometry of a tracked label.
    std::optional<WindowGeometry> find(std::string_view label) const;
    // Remembers a tracked label's geometry (untracked labels are ignored).
    // A geometry without a position keeps the position remembered before:
    // a session that cannot see where the window is (Wayland) must not make
    // the next one that can (X11) forget it.
    void remember(std::string_view label, const WindowGeometry& geometry);

    // Writes everything remembered, atomically; creates the folder (0700).
    Status save() const;

  private:
    std::filesystem::path file_;
    std::uint32_t flags_;
    LabelFilter filter_;
    mutable std::mutex mutex_;
    WindowStates windows_;
};

}  // namespace corvella_shell::framework::facilities
