#pragma once
// A small HTTPS server on 127.0.0.1 for the update facility's tests: fixed
// answers per path, and the ways a real server misbehaves (stops sending
// half-way and stays silent, closes early, never ends, sends a few bytes
// now and then).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace corvella_shell::framework::testing_support {

struct Answer {
    enum class Ending {
        Complete,    // the whole body
        CloseEarly,  // `cut_after` bytes, then the connection closes
        Stall,       // `cut_after` bytes, then silence until the server stops
        Endless,     // no length, bytes for ever
        Trickle,     // the body `cut_after` bytes at a time, one piece per `trickle_interval`
    };
    int status = 200;
    std::string body;
    Ending ending = Ending::Complete;
    std::size_t cut_after = 0;
    std::chrono::milliseconds trickle_interval{100};
    // Without a Content-Length the body ends when the connection closes.
    bool announce_length = true;
};

class TlsTestServer {
  public:
    // Serves with the certificate and key in these PEM files.
    TlsTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    void route(const std::string& path, Answer answer);
    // "https://localhost:<port><path>"
    std::string url(const std::string& path) const;
    // The paths asked for, in order.
    std::vector<std::string> requests() const;

  private:
    void accept_loop();
    void serve(int client);
    Answer answer_for(const std::string& path);
    bool wait_for_stop(std::chrono::milliseconds duration);

    ssl_ctx_st* context_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::map<std::string, Answer> routes_;
    std::vector<std::string> requests_;
};

}  // namespace corvella_shell::framework::testing_support
