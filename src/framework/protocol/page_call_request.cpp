#include "framework/protocol/page_call_request.hpp"

#include <utility>

#include "framework/protocol/call_origin.hpp"

namespace corvella_shell::framework {

namespace {

// A webview takes on a navigation's address as soon as the navigation
// starts, while the old document still runs: judging that document by the
// new address would let it pass as the page it is leaving for. So the two
// addresses must be the same text; an empty one matches nothing.
bool is_current_document(std::string_view document_address, std::string_view webview_address) {
    return !document_address.empty() && document_address == webview_address;
}

}  // namespace

Result<CommandRequest> page_call_request(BridgeCall call, std::string_view webview_address,
                                         std::string_view window_label,
                                         std::optional<WebviewWindow> webview) {
    if (!is_current_document(call.address, webview_address)) {
        return fail(stale_page_refusal_text(call.command));
    }
    CallOrigin origin = call_origin_for(call.address);
    return CommandRequest{.command = std::move(call.command),
                          .window_label = std::string(window_label),
                          .webview_label = std::string(window_label),
                          .page_address = std::move(call.address),
                          .origin = std::move(origin),
                          .args = std::move(call.args),
                          .webview = std::move(webview)};
}

}  // namespace corvella_shell::framework
