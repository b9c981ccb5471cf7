/*
 * Serves HTTPS on a loopback port picked by the system, answering each connection with one canned
 * response chosen by the request path. The constructor loads the certificate, binds, and starts an
 * acceptor thread that polls the listener and spawns one thread per client. Each client thread
 * reads one request, records its path and writes the answer in the way its Ending asks. The mutex
 * guards the routes, the recorded paths and the stop flag. The destructor sets stop, which wakes
 * stalled or trickling senders through the condition variable, then joins every thread before
 * freeing the listener and context.
 */
#include "tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace corvella_shell::framework::testing_support {
namespace {

// Loops because SSL_write may take fewer bytes than asked; it returns false on any failure, such
// as a peer that closed, so callers stop sending.
bool write_all(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The request's path, from "GET <path> HTTP/1.1".
std::string read_request_path(SSL* ssl) {
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, or until 16384 bytes; any request body is
    // never read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            return {};
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // For "GET /a HTTP/1.1", start is 3 and end is 6, giving substr(4, 2) == "/a"; a read failure
    // or a line without two spaces yields an empty path.
    const std::size_t start = request.find(' ');
    const std::size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return request.substr(start + 1, end - start - 1);
}

std::string head(const Answer& answer) {
    std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " Test\r\n";
    text += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    // Endless never announces a length, and with announce_length off the client can only find the
    // end of the body when the connection closes.
    if (answer.announce_length && answer.ending != Answer::Ending::Endless) {
        text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    }
    return text + "\r\n";
}

}  // namespace

TlsTestServer::TlsTestServer(const std::filesystem::path& certificate,
                             const std::filesystem::path& key) {
    // A client that gives up mid-answer must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    context_ = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(context_, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("the test server cannot load its certificate");
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The value-initialised address has port zero, so the system picks a free port, which
    // getsockname then reports.
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the test server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, so the thread only ever sees a bound listener and a set port.
    acceptor_ = std::thread([this] { accept_loop(); });
}

TlsTestServer::~TlsTestServer() {
    {
        std::scoped_lock lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    // The acceptor is joined first, so connections_ no longer grows while it is walked.
    acceptor_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
    close(listener_);
    SSL_CTX_free(context_);
}

void TlsTestServer::route(const std::string& path, Answer answer) {
    std::scoped_lock lock(mutex_);
    routes_[path] = std::move(answer);
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://localhost:" + std::to_string(port_) + path;
}

std::vector<std::string> TlsTestServer::requests() const {
    std::scoped_lock lock(mutex_);
    return requests_;
}

// True when stop was set within the duration; a zero duration makes it a non-blocking check.
bool TlsTestServer::wait_for_stop(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return stopping_.wait_for(lock, duration, [this] { return stop_; });
}

void TlsTestServer::accept_loop() {
    while (!wait_for_stop(std::chrono::milliseconds(0))) {
        pollfd ready{listener_, POLLIN, 0};
        // The 50 ms poll timeout bounds how long the loop takes to notice stop.
        if (poll(&ready, 1, 50) <= 0) {
            continue;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            connections_.emplace_back([this, client] { serve(client); });
        }
    }
}

Answer TlsTestServer::answer_for(const std::string& path) {
    std::scoped_lock lock(mutex_);
    // Every request is recorded before the route lookup, including an empty path from a failed
    // read, which then gets the 404 unless it is routed.
    requests_.push_back(path);
    const auto found = routes_.find(path);
    if (found == routes_.end()) {
        return Answer{.status = 404, .body = "not found\n"};
    }
    return found->second;
}

void TlsTestServer::serve(int client) {
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
        const std::string path = read_request_path(ssl);
        const Answer answer = answer_for(path);
        const std::string_view body = answer.body;
        switch (answer.ending) {
            case Answer::Ending::Complete:
                write_all(ssl, head(answer)) && write_all(ssl, body);
                break;
            case Answer::Ending::CloseEarly:
                write_all(ssl, head(answer)) && write_all(ssl, body.substr(0, answer.cut_after));
                break;
            case Answer::Ending::Stall:
                if (write_all(ssl, head(answer)) &&
                    write_all(ssl, body.substr(0, answer.cut_after))) {
                    wait_for_stop(std::chrono::minutes(5));
                }
                break;
            case Answer::Ending::Trickle: {
                // A zero cut_after would never advance, so pieces are at least one byte; for
                // example, a 10-byte body with cut_after 4 goes out as 4, 4 and 2 bytes.
                const std::size_t piece = std::max<std::size_t>(answer.cut_after, 1);
                bool open = write_all(ssl, head(answer));
                for (std::size_t sent = 0; open && sent < body.size(); sent += piece) {
                    // Sending ends early once the server stops or the client goes away.
                    open = write_all(ssl, body.substr(sent, piece)) &&
                           !wait_for_stop(answer.trickle_interval);
                }
                break;
            }
            case Answer::Ending::Endless: {
                const std::string chunk(64 * 1024, 'x');
                bool open = write_all(ssl, head(answer));
                while (open && !wait_for_stop(std::chrono::milliseconds(0))) {
                    open = write_all(ssl, chunk);
                }
                break;
            }
        }
        // Only a completed handshake is shut down; the SSL object and the socket are freed either
        // way.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(client);
}

}  // namespace corvella_shell::framework::testing_support
