/*
 * Decides, for each navigation, whether a page may go to the target address, and refuses every
 * new-window request.
 */
#include "shell/navigation.hpp"

#include "framework/api/protocol.hpp"

namespace corvella_shell {

bool navigation_policy(const PolicyEnv& env, const url::Url& target) {
    const std::string& scheme = target.scheme();
    if (scheme == framework::ASSET_SCHEME || scheme == "about" || scheme == "blob" ||
        scheme == "data") {
        return true;
    }
    // Web addresses pass only on env.remote's origin as url::same_origin judges it; any scheme not
    // listed, such as file, is refused.
    return (scheme == "http" || scheme == "https") && url::same_origin(target, env.remote);
}

framework::NewWindowResponse new_window_policy(const PolicyEnv& /*env*/, const url::Url& /*target*/,
                                               framework::NewWindowFeatures /*features*/) {
    // Pop-up windows are not offered yet.
    return framework::NewWindowResponse::deny();
}

}  // namespace corvella_shell
