#pragma once
// Which navigations and new windows a page of the program may make. The
// console's own origin stays in the program (with the program's own pages
// and the in-page schemes); other web addresses and mail and telephone
// links go to the system's handlers; everything else is refused. A new
// window that is allowed becomes a pop-up (popup.hpp).

#include "framework/api/handle.hpp"
#include "framework/api/window.hpp"
#include "url/url.hpp"

namespace corvella_shell {

// What each window's two policy handlers carry: their own copies of the
// application handle and of the console address. Pop-ups get the main
// window's console address, so every window judges against the console's
// origin, never its own.
struct PolicyEnv {
    framework::AppHandle app;
    url::Url remote;
};

// True lets the navigation proceed; called for sub-frames too.
bool navigation_policy(const PolicyEnv& env, const url::Url& target);

// The answer to a page's request for a new window: a pop-up or a refusal.
framework::NewWindowResponse new_window_policy(const PolicyEnv& env, const url::Url& target,
                                               framework::NewWindowFeatures features);

// Hands the whole address to the system's default handler for it. A failure
// is only reported, as one "[navigation] open ... failed: ..." line on
// standard error.
void open_external(const framework::AppHandle& app, const url::Url& target);

}  // namespace corvella_shell
