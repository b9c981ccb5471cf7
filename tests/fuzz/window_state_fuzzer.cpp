// libFuzzer target for the window-state reader (a file that any program of
// the user can change).
//
// Properties:
// - any text reads to some entries (none for a text that is not a JSON
//   object), never a crash;
// - an entry is taken only with every field present, of the right type, and
//   holding the very number the file has (a number that does not fit is
//   damage, never another value); "x" and "y" come together or not at all,
//   and an entry without them has no position;
// - what was read writes back to a text that reads to the same entries and
//   writes again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "framework/facilities/window_state.hpp"

namespace {

using corvella_shell::framework::facilities::format_window_states;
using corvella_shell::framework::facilities::parse_window_states;
using corvella_shell::framework::facilities::WindowGeometry;
using corvella_shell::framework::facilities::WindowStates;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// The entry's number as the file writes it: the decimal text of an integer.
bool holds(const nlohmann::json& entry, const char* key, int value) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number_integer() &&
           found->dump() == std::to_string(value);
}

bool holds(const nlohmann::json& entry, const char* key, bool value) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_boolean() && found->get<bool>() == value;
}

bool holds_position(const nlohmann::json& entry, const WindowGeometry& geometry) {
    if (!geometry.position) {
        return !entry.contains("x") && !entry.contains("y");
    }
    return holds(entry, "x", geometry.position->x) && holds(entry, "y", geometry.position->y);
}

void check_against_file(std::string_view text, const WindowStates& states) {
    if (states.empty()) {
        return;
    }
    const auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        fail("entries from a text that is not a JSON object", text);
    }
    for (const auto& [label, geometry] : states) {
        const auto entry = document.find(label);
        if (entry == document.end() || !entry->is_object() ||
            !holds(*entry, "width", geometry.width) || !holds(*entry, "height", geometry.height) ||
            !holds_position(*entry, geometry) || !holds(*entry, "maximized", geometry.maximized) ||
            !holds(*entry, "visible", geometry.visible) ||
            !holds(*entry, "decorated", geometry.decorated) ||
            !holds(*entry, "fullscreen", geometry.fullscreen)) {
            fail("an entry differs from what the file holds", text);
        }
        if (geometry.width <= 0 || geometry.height <= 0) {
            fail("an entry with no area", text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WindowStates states = parse_window_states(text);
    check_against_file(text, states);

    const std::string written = format_window_states(states);
    const WindowStates again = parse_window_states(written);
    if (again != states) {
        fail("the written entries do not read back the same", written);
    }
    if (format_window_states(again) != written) {
        fail("writing the entries again gives other bytes", written);
    }
    return 0;
}
