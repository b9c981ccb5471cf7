#pragma once
// The default icon of the program's windows: the logo on a white tile with
// rounded corners, 32 x 32 straight-alpha RGBA, rows top to bottom. Drawn
// from icons/window-icon.svg by icons/render-window-icon.sh.

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvella_shell::config {

inline constexpr int DEFAULT_WINDOW_ICON_SIZE = 32;
inline constexpr std::size_t DEFAULT_WINDOW_ICON_BYTES = 32 * 32 * 4;

extern const std::array<std::uint8_t, DEFAULT_WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON_RGBA;

}  // namespace corvella_shell::config
