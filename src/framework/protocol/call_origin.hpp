#pragma once
// Which origin a page call counts as for admission.

#include <optional>
#include <string_view>

#include "framework/api/admission.hpp"

namespace corvella_shell::framework {

// Local for a page served by the asset protocol (its scheme and host);
// otherwise Remote with the address as given. `page_address` must be the
// address the webview reports, never one the page sent.
CallOrigin call_origin_for(std::string_view page_address);

// The origin of a call made by the document at `document_address` (what
// the bridge's relay reports) in a webview whose current address is
// `webview_address`; nothing when the two differ. A webview takes on a
// navigation's address as soon as the navigation starts, while the old
// document still runs: judging that document by the new address would let
// it pass as the page it is leaving for. An empty address matches nothing.
std::optional<CallOrigin> checked_call_origin(std::string_view document_address,
                                              std::string_view webview_address);

}  // namespace corvella_shell::framework
