#pragma once
// What the command bridge makes of one page call before admission: the
// request judged by the document that made the call, or the refusal for a
// document that is no longer the one its webview shows. Both platforms ask
// this one function, so the check the program runs is the one tested here.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "framework/api/command.hpp"
#include "framework/protocol/bridge_call.hpp"

namespace corvella_shell::framework {

// The request for `call`, made in the window `window_label` (whose webview
// it is) while that webview shows `webview_address`: its page address and
// origin are those of the calling document. When that document is not the
// one shown (the webview has started to leave it), an error carrying
// `stale_page_refusal_text`, the answer the page then receives.
Result<CommandRequest> page_call_request(BridgeCall call, std::string_view webview_address,
                                         std::string_view window_label,
                                         std::optional<WebviewWindow> webview);

}  // namespace corvella_shell::framework
