/*
 * Reads and writes the per-label window geometry file and keeps the loaded map behind a mutex.
 * parse_window_states keeps only the entries in which read_entry finds every required field with
 * the right type and range; write_entry produces the same shape for save. load swaps in the parsed
 * map without untracked labels. find and remember check the label filter before taking the lock.
 * save copies the map into JSON under the lock and writes it after releasing it.
 */
#include "framework/facilities/window_state.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "framework/facilities/app_folders.hpp"
#include "framework/facilities/file_io.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using nlohmann::json;

// Window sizes beyond this are not a real screen: treat the entry as damage.
constexpr int max_extent = 100000;
// A few windows' geometry takes some hundred bytes; a larger file is not ours.
constexpr std::size_t max_file_bytes = std::size_t{64} << 10;

// Only JSON integers count, so 1280.0 or "1280" is rejected. The ±100000 bound keeps the cast to
// int lossless: a width of 150000 gives nullopt, and the whole entry is skipped.
std::optional<int> int_field(const json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = found->get<std::int64_t>();
    if (value < -max_extent || value > max_extent) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<bool> bool_field(const json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

// All six fields are required, and width and height must be positive: {"width": 0, ...} is
// skipped.
std::optional<WindowGeometry> read_entry(const json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto width = int_field(entry, "width");
    const auto height = int_field(entry, "height");
    const auto maximized = bool_field(entry, "maximized");
    const auto visible = bool_field(entry, "visible");
    const auto decorated = bool_field(entry, "decorated");
    const auto fullscreen = bool_field(entry, "fullscreen");
    if (!width || !height || !maximized || !visible || !decorated || !fullscreen || *width <= 0 ||
        *height <= 0) {
        return std::nullopt;
    }
    WindowGeometry geometry{*width,   *height,    std::nullopt, *maximized,
                            *visible, *decorated, *fullscreen};
    // Both coordinates or neither: one alone is damage.
    if (entry.contains("x") || entry.contains("y")) {
        // contains() reacts to either key, so {"x": 5} without "y" makes y nullopt and drops the
        // entry.
        const auto x = int_field(entry, "x");
        const auto y = int_field(entry, "y");
        if (!x || !y) {
            return std::nullopt;
        }
        geometry.position = WindowPosition{*x, *y};
    }
    return geometry;
}

// Writes "x" and "y" only together, the same shape read_entry accepts.
json write_entry(const WindowGeometry& geometry) {
    json entry{{"width", geometry.width},         {"height", geometry.height},
               {"maximized", geometry.maximized}, {"visible", geometry.visible},
               {"decorated", geometry.decorated}, {"fullscreen", geometry.fullscreen}};
    if (geometry.position) {
        entry["x"] = geometry.position->x;
        entry["y"] = geometry.position->y;
    }
    return entry;
}

}  // namespace

WindowStateStore::WindowStateStore(std::filesystem::path file, std::uint32_t flags,
                                   LabelFilter filter)
    : file_(std::move(file)), flags_(flags), filter_(std::move(filter)) {}

Result<std::filesystem::path> WindowStateStore::default_file(std::string_view identifier,
                                                             std::string_view file_name) {
    Result<std::filesystem::path> folder = config_folder(identifier);
    if (!folder) {
        return std::unexpected(folder.error());
    }
    return *folder / file_name;
}

WindowStates parse_window_states(std::string_view text) {
    WindowStates states;
    // With exceptions off, a parse error yields a discarded value, which is not an object, so the
    // result is an empty map.
    const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_object()) {
        for (const auto& [label, entry] : document.items()) {
            if (auto geometry = read_entry(entry)) {
                states.emplace(label, *geometry);
            }
        }
    }
    return states;
}

void WindowStateStore::load() {
    WindowStates loaded;
    // The file is read and parsed outside the lock; the mutex is held only to swap in the result.
    if (std::optional<std::string> text = read_file(file_, max_file_bytes)) {
        loaded = parse_window_states(*text);
        std::erase_if(loaded, [this](const auto& state) { return !tracks(state.first); });
    }
    std::scoped_lock lock(mutex_);
    windows_ = std::move(loaded);
}

// An empty std::function tracks every label.
bool WindowStateStore::tracks(std::string_view label) const {
    return !filter_ || filter_(label);
}

std::optional<WindowGeometry> WindowStateStore::find(std::string_view label) const {
    if (!tracks(label)) {
        return std::nullopt;
    }
    std::scoped_lock lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void WindowStateStore::remember(std::string_view label, const WindowGeometry& geometry) {
    if (!tracks(label)) {
        return;
    }
    std::scoped_lock lock(mutex_);
    WindowGeometry kept = geometry;
    // Example: with (40, 30) remembered, a geometry without a position is stored with (40, 30);
    // one with (10, 10) replaces it.
    if (const auto before = windows_.find(label); !kept.position && before != windows_.end()) {
        kept.position = before->second.position;
    }
    windows_.insert_or_assign(std::string(label), kept);
}

Status WindowStateStore::save() const {
    json document = json::object();
    {
        // Only the copy into JSON holds the lock, so file I/O never blocks find or remember; a
        // remember made after this point is not in this write.
        std::scoped_lock lock(mutex_);
        for (const auto& [label, geometry] : windows_) {
            document[label] = write_entry(geometry);
        }
    }
    if (Status folder = create_private_folders(file_.parent_path()); !folder) {
        return folder;
    }
    return write_file_atomically(file_, document.dump(2) + "\n");
}

}  // namespace corvella_shell::framework::facilities
