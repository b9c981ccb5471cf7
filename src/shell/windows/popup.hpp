#pragma once
// Pop-up windows: what a page's window.open (or a link with a target)
// becomes once the new-window policy allows it. Each is configured like the
// main window and gets the same panels and printing.

#include <atomic>
#include <cstdint>

#include "framework/api/window.hpp"
#include "shell/windows/navigation.hpp"
#include "url/url.hpp"

namespace corvella_shell {

// Pop-ups made so far in this run, whether or not they could be built; the
// n-th is labelled "popup-<n>", so labels never repeat.
extern std::atomic<std::uint64_t> POPUP_COUNTER;

// The inner size of a pop-up whose page asked for none.
inline constexpr double POPUP_INNER_WIDTH = 1200;
inline constexpr double POPUP_INNER_HEIGHT = 820;

// Builds a visible pop-up on `target` with the requested position and size
// (the system places one that asked for no position; it is not centred).
// When it cannot be built, one "[popup] <error>" line goes to standard error
// and the request is denied.
framework::NewWindowResponse create_popup(const PolicyEnv& env, const url::Url& target,
                                          framework::NewWindowFeatures features);

}  // namespace corvella_shell
