#pragma once
// The IPC scheme that carries page calls (see bridge_script.hpp): reading
// and judging each request, and the sink that answers one call as the
// response to its request.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "framework/api/command.hpp"

namespace corvella_shell::framework::gtk {

// What the scheme asks of the application: the secret that proves a call,
// and where the calls that pass go.
class PageCallHost {
  public:
    virtual ~PageCallHost() = default;

    // What the bridge's relay proves a call with (see bridge_script.hpp).
    virtual const std::string& bridge_secret() const = 0;
    // A call that passed the secret check and is from the document its
    // webview shows: admission, then the command handler.
    virtual void dispatch_page_call(CommandRequest request, Responder responder) = 0;
};

// Registers the scheme on `context`, for `host` while it exists. A request
// is a call only when it comes from a webview of ours and carries the bridge
// secret; it is answered at once, on the main thread, when it does not. A
// call whose document is no longer the one its webview shows is refused; any
// other goes to the host's admission and command handler.
void register_ipc_scheme(WebKitWebContext* context, std::weak_ptr<PageCallHost> host);

// Answers `request` with the bridge reply for one JSON value; main thread.
void finish_ipc_request(WebKitURISchemeRequest* request, bool resolved,
                        std::string_view value_json);

// Answers from any thread; the response itself is made on the main thread.
class SchemeReplySink final : public ResponseSink {
  public:
    explicit SchemeReplySink(WebKitURISchemeRequest* request);
    ~SchemeReplySink() override;
    SchemeReplySink(const SchemeReplySink&) = delete;
    SchemeReplySink& operator=(const SchemeReplySink&) = delete;

    void deliver(bool resolved, std::string json_text) override;

  private:
    WebKitURISchemeRequest* request_;  // one reference, released on the main thread
};

}  // namespace corvella_shell::framework::gtk
