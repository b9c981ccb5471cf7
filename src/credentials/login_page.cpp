/*
 * Decides whether a command came from the console's login page by comparing the page's URL with
 * default_remote().
 */
#include "credentials/login_page.hpp"

#include "config/default_remote.hpp"

namespace corvella_shell::credentials {

bool is_console_login_page(const url::Url& page, const url::Url& console) {
    if (!url::same_origin(page, console)) {
        return false;
    }
    std::string path = page.pathname();
    // Every trailing slash is removed, so "/login//" matches, while "/" leaves an empty path that
    // does not.
    while (path.ends_with('/')) {
        path.pop_back();
    }
    return path == "/login";
}

std::optional<std::string> require_login_page(const framework::CommandRequest& request) {
    Result<url::Url> page = request.page_url();
    if (!page) {
        return page.error().display();
    }
    if (!is_console_login_page(*page, default_remote())) {
        return std::string(NOT_LOGIN_PAGE);
    }
    return std::nullopt;
}

}  // namespace corvella_shell::credentials
