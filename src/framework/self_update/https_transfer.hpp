#pragma once
// HTTPS GET with libcurl for the update check: full certificate and
// host-name checks, HTTPS only (redirects included), and bounds on every
// way a server can keep a check busy for ever: a connect time-out, a
// low-speed limit, an overall deadline and a cap on the body's size.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "framework/self_update/transfer_deadline.hpp"

namespace corvella_shell::framework::self_update {

struct TransferLimits {
    std::chrono::seconds connect_timeout{15};
    // Slower than `low_speed_bytes` per second for `low_speed_time` ends the
    // transfer: a server that stops sending mid-way is given up on.
    long low_speed_bytes = 1;
    std::chrono::seconds low_speed_time{30};
    // The whole transfer, redirects included, ends by this deadline.
    TransferDeadline deadline;
    std::uint64_t max_bytes = 1 << 20;
};

struct TransferOptions {
    TransferLimits limits;
    // Trusts this bundle instead of the system's; empty for the system's.
    // The program never sets it: tests use it to trust their own server.
    std::filesystem::path ca_file;
};

// Receives the body in order; an error ends the transfer with that error.
using BodySink = std::function<Status(std::span<const unsigned char> bytes)>;

// Fetches `url` into `sink`. Fails on a status outside 200-299, a body over
// the cap, a stalled or refused connection, an untrusted certificate, a
// passed deadline, and as soon as `abandoned` turns true. `what` names the body in errors ("the
// update manifest").
Status https_get(std::string_view url, std::string_view what, const TransferOptions& options,
                 const BodySink& sink, const std::atomic<bool>& abandoned);

}  // namespace corvella_shell::framework::self_update
