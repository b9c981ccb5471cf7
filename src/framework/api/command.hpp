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

// The bridge's answer for a call whose document is no longer the one its
// webview shows (it has started to navigate away, for example): "Command
// <name> refused: the calling page is no longer the window's current page".
std::string stale_page_refusal_text(std::string_view command);

// Where an answer goes: the GTK bridge replies to the page, the testing twin
// records it. Called at most once per call, with one JSON text.
class ResponseSink {
  public:
    virtual ~ResponseSink() = default;
    virtual void deliver(bool resolved, std::string json_text) = 0;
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

    void resolve(const nlohmann::json& value);
    void reject(const nlohmann::json& value);
    // Resolves with one JSON value that the program wrote itself, passed on
    // byte for byte (so an object keeps its members in the written order).
    void resolve_json_text(std::string json_text);
    bool answered() const { return sink_ == nullptr; }

  private:
    void answer(bool resolved, std::string json_text);

    std::string command_;
    std::shared_ptr<ResponseSink> sink_;
};

struct CommandRequest {
    std::string command;
    std::string window_label;
    std::string webview_label;
    // The address of the document that made the call. The bridge takes a
    // call only while that document is still the one its webview shows, so
    // admission (by `origin`, made from this address) and the command judge
    // the same page, never one that a navigation is about to bring.
    std::string page_address;
    CallOrigin origin;
    // The argument object the page sent (an object, possibly empty).
    nlohmann::json args = nlohmann::json::object();
    // The calling webview window; empty when it closed meanwhile.
    std::optional<WebviewWindow> webview;

    // `page_address` parsed; an error when it is not a URL.
    Result<url::Url> page_url() const;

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
