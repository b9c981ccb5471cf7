#pragma once
// The question the command bridge asks before a page command reaches the
// program: may this page, in this window, call this command?

#include <functional>
#include <string>
#include <string_view>

namespace corvella_shell::framework {

// Where the calling page comes from. Local: served by the asset protocol.
// Remote: any other page; `url` is the address the webview itself reports,
// never one that the page sent.
struct CallOrigin {
    bool local = false;
    std::string url;
};

struct CallSite {
    std::string_view command;
    std::string_view window_label;
    std::string_view webview_label;
    const CallOrigin& origin;
};

// True admits the call; false makes the bridge reject it with
// "Command <name> not allowed by ACL".
using AdmissionCheck = std::function<bool(const CallSite&)>;

}  // namespace corvella_shell::framework
