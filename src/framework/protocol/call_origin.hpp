#pragma once
// Which origin a page call counts as for admission.

#include <string_view>

#include "framework/api/admission.hpp"

namespace corvella_shell::framework {

// Local for a page served by the asset protocol (its scheme and host);
// otherwise Remote with the address as given. `page_address` must be the
// address the webview reports (page_call_request takes the calling
// document's only while it is that one), never one a page script chose.
CallOrigin call_origin_for(std::string_view page_address);

}  // namespace corvella_shell::framework
