#pragma once
// The IPC scheme that carries page calls (see bridge_script.hpp), and the
// sink that answers one call as the response to its request.

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/api/command.hpp"

namespace corvella_shell::framework::gtk {

// Registers the scheme on `context`; each request goes to the window whose
// webview made it, or is refused when there is none.
void register_ipc_scheme(WebKitWebContext* context);

// Answers `request` with the bridge reply text; main thread.
void finish_ipc_request(WebKitURISchemeRequest* request, bool resolved,
                        const nlohmann::json& value);

// The request body, at most `limit` bytes; nothing when it is missing or
// larger.
std::optional<std::string> read_ipc_body(WebKitURISchemeRequest* request, std::size_t limit);

// Answers from any thread; the response itself is made on the main thread.
class SchemeReplySink final : public ResponseSink {
  public:
    explicit SchemeReplySink(WebKitURISchemeRequest* request);
    ~SchemeReplySink() override;
    SchemeReplySink(const SchemeReplySink&) = delete;
    SchemeReplySink& operator=(const SchemeReplySink&) = delete;

    void deliver(bool resolved, nlohmann::json value) override;

  private:
    WebKitURISchemeRequest* request_;  // one reference, released on the main thread
};

}  // namespace corvella_shell::framework::gtk
