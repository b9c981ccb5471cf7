#pragma once
// Which navigations and new windows a page of the program may make.
//
// Interim rule until the full policy lands: addresses on the console's own
// origin stay in the program (and so do the program's own asset pages and
// the in-page schemes), everything else is refused.

#include "framework/api/handle.hpp"
#include "framework/api/window.hpp"
#include "url/url.hpp"

namespace corvella_shell {

// What each window's two policy handlers carry: their own copies of the
// application handle and of the console address.
struct PolicyEnv {
    framework::AppHandle app;
    url::Url remote;
};

// True lets the navigation proceed.
bool navigation_policy(const PolicyEnv& env, const url::Url& target);

// The answer to a page's request for a new window.
framework::NewWindowResponse new_window_policy(const PolicyEnv& env, const url::Url& target,
                                               framework::NewWindowFeatures features);

}  // namespace corvella_shell
