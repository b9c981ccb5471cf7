#pragma once
// The one page that may use the saved login: the console's "/login".

#include <optional>
#include <string>

#include "framework/api/command.hpp"
#include "url/url.hpp"

namespace corvella_shell::credentials {

inline constexpr std::string_view NOT_LOGIN_PAGE = "only available on the login page";

// True when `page` is the login page of the console at `console`: the same
// scheme, host and port (a missing port standing for the scheme's default),
// and the path "/login" once every trailing "/" is removed, compared as
// parsed (case-sensitive, percent-escapes not decoded). Query, fragment and
// user information do not count.
bool is_console_login_page(const url::Url& page, const url::Url& console);

// Nothing when the page that made `request` is the console's login page;
// otherwise the text to reject the call with: NOT_LOGIN_PAGE, or the
// framework's own text when the page's address is not a URL. The page is
// the one the bridge checked when the call arrived (its address is the
// webview's current one), never asked for again: by then a navigation may
// have given the webview another address.
std::optional<std::string> require_login_page(const framework::CommandRequest& request);

}  // namespace corvella_shell::credentials
