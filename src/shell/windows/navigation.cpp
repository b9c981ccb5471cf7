#include "shell/windows/navigation.hpp"

#include <cstdio>
#include <utility>

#include "framework/api/facilities.hpp"
#include "framework/api/protocol.hpp"
#include "shell/windows/popup.hpp"

namespace corvella_shell {
namespace {

bool is_web(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Where both policies agree: a web address on the console's origin stays in
// the program; any other web address and every mail or telephone link goes
// to the system instead; all else is refused without a word (a "file"
// address or another application's scheme is never handed on).
bool stays_in_program(const PolicyEnv& env, const url::Url& target) {
    const std::string& scheme = target.scheme();
    if (is_web(scheme) && url::same_origin(target, env.remote)) {
        return true;
    }
    if (is_web(scheme) || scheme == "tel" || scheme == "mailto") {
        open_external(env.app, target);
    }
    return false;
}

}  // namespace

bool navigation_policy(const PolicyEnv& env, const url::Url& target) {
    const std::string& scheme = target.scheme();
    if (scheme == framework::ASSET_SCHEME) {
        return true;
    }
    if (is_web(scheme) && target.host_text() == std::string(framework::LOCALHOST_HOST)) {
        return true;  // any port, any path
    }
    if (scheme == "blob" || scheme == "data" || scheme == "about") {
        return true;
    }
    return stays_in_program(env, target);
}

// Unlike a navigation, a new window is never made for a "data" address, for
// an about: address other than "about:blank", for the program's own scheme
// or for the framework's localhost host (which goes to the system as a
// foreign web address).
framework::NewWindowResponse new_window_policy(const PolicyEnv& env, const url::Url& target,
                                               framework::NewWindowFeatures features) {
    const std::string& scheme = target.scheme();
    if (scheme == "blob") {
        return create_popup(env, target, std::move(features));
    }
    if (scheme == "about") {
        if (target.href() == "about:blank") {
            return create_popup(env, target, std::move(features));
        }
        return framework::NewWindowResponse::deny();
    }
    if (stays_in_program(env, target)) {
        return create_popup(env, target, std::move(features));
    }
    return framework::NewWindowResponse::deny();
}

void open_external(const framework::AppHandle& app, const url::Url& target) {
    const std::string address = target.href();
    if (Status opened = app.opener().open_url(address); !opened) {
        std::fprintf(stderr, "[navigation] open %s failed: %s\n", address.c_str(),
                     opened.error().display().c_str());
    }
}

}  // namespace corvella_shell
