#pragma once
// Answers a page call through WebKit's script message reply. The answer
// may come from any thread; the reply itself is made on the main thread.

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "framework/api/command.hpp"

namespace corvella_shell::framework::gtk {

class ScriptReplySink final : public ResponseSink {
  public:
    // Takes references of both.
    ScriptReplySink(WebKitScriptMessageReply* reply, JSCContext* context);
    ~ScriptReplySink() override;
    ScriptReplySink(const ScriptReplySink&) = delete;
    ScriptReplySink& operator=(const ScriptReplySink&) = delete;

    void deliver(bool resolved, nlohmann::json value) override;

    // The WebKit references, released on the main thread.
    struct Target;

  private:
    std::unique_ptr<Target> target_;
};

}  // namespace corvella_shell::framework::gtk
