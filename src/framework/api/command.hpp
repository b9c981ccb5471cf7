#pragma once
// Page commands: what the command bridge hands the program for every call
// that passed admission, and the one-shot responder that answers the page.
//
// A page calls `window.__CORVELLA_IPC__.invoke(command, args)` in the main
// frame; the bridge checks the call against the context's admission check,
// then delivers it off the main thread to the command handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "framework/api/admission.hpp"
#include "framework/api/window.hpp"

namespace corvella_shell::framework {

// The bridge's answer for a refused call: "Command <name> not allowed by ACL".
std::string acl_refusal_text(std::string_view command);

// The bridge's answer for a call that no handler takes.
std::string unhandled_command_text(std::string_view command);

// Where an answer goes: the GTK bridge replies to the page, the testing twin
// records it. Called at most once per call.
class ResponseSink {
  public:
    virtual ~ResponseSink() = default;
    virtual void deliver(bool resolved, nlohmann::json value) = 0;
};

// Answers one page call exactly once: the first resolve or reject wins,
// later ones are ignored. Move-only; safe to hand to another thread. A
// responder dropped unanswered rejects with `unhandled_command_text`, so a
// page promise never hangs.
class Responder {
  public:
    Responder(std::string command, std::shared_ptr<ResponseSink> sink);
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void resolve(nlohmann::json value);
    void reject(nlohmann::json value);
    bool answered() const { return sink_ == nullptr; }

  private:
    void answer(bool resolved, nlohmann::json value);

    std::string command_;
    std::shared_ptr<ResponseSink> sink_;
};

struct CommandRequest {
    std::string command;
    std::string window_label;
    std::string webview_label;
    CallOrigin origin;
    // The argument object the page sent (an object, possibly empty).
    nlohmann::json args = nlohmann::json::object();
    // The calling webview window; empty when it closed meanwhile.
    std::optional<WebviewWindow> webview;

    // Required arguments by key. Errors carry the bridge's texts:
    // "invalid args `<key>` for command `<command>`: command <command>
    // missing required key <key>" for a missing key, and the same prefix
    // followed by "invalid type: <found>, expected <wanted>" for a value of
    // another JSON type.
    Result<std::string> string_arg(std::string_view key) const;
    Result<bool> bool_arg(std::string_view key) const;
    Result<std::int64_t> integer_arg(std::string_view key) const;
    Result<nlohmann::json> json_arg(std::string_view key) const;
};

// Returns true when it took the call (and then answers it, now or later,
// through the responder, which it may move out); false when the command is
// not its own, so the bridge rejects with `unhandled_command_text`.
using CommandHandler = std::function<bool(const CommandRequest&, Responder&)>;

}  // namespace corvella_shell::framework
