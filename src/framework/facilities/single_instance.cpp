/*
 * Decides which launch becomes the running instance and carries each later launch's message to it
 * over a Unix stream socket. claim_single_instance holds an flock'ed lock file while it tries to
 * connect. A missing or refused socket makes this launch bind and listen. A live one is sent the
 * encoded launch, and this launch then waits for a one-byte receipt. On the listening side,
 * InstanceListener::start spawns serve, which accepts connections and spawns one receive_launch
 * task per peer; that task checks the peer's user, reads one frame within a time limit, answers
 * with the receipt and then calls the shared handler.
 */
#include "framework/facilities/single_instance.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "framework/facilities/app_folders.hpp"
#include "framework/facilities/process.hpp"

namespace corvella_shell::framework::facilities {
namespace {

using namespace std::chrono_literals;
using asio::local::stream_protocol;

// How long one side waits for the other before giving up.
constexpr auto election_wait = 10s;
// Bounds both sides of one handover: the second launch's blocking send and recv timeouts, and the
// listener's read of a whole frame.
constexpr auto handover_wait = 5s;
constexpr int listen_backlog = 64;
// How often a launch whose peer ended mid-handover runs the election again.
constexpr int election_attempts = 3;
// Pause before the next election, so that an ending instance has time to stop listening and the
// next connect is refused.
constexpr auto retry_pause = 100ms;

// Reads errno when called, so it must come straight after the failing call; the message reads
// "<what> <path>: <strerror text>".
std::unexpected<Error> fail_errno(std::string_view what, const std::filesystem::path& path) {
    return fail(fmt::format("{} {}: {}", what, path.string(), std::strerror(errno)));
}

// sun_path must hold the path and its terminating NUL (memcpy copies size()+1 bytes), so a path
// that long or longer is refused rather than cut; with Linux's 108-byte sun_path, 107 characters
// fit and 108 fail.
Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof(address.sun_path)) {
        return fail(fmt::format("socket path too long: {}", text));
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

sockaddr* as_sockaddr(sockaddr_un& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

// Holds the election lock file while one launch decides what it is.
Result<UniqueFd> lock_election(const std::filesystem::path& socket) {
    // The lock is "<socket>.lock" beside the socket, and O_NOFOLLOW refuses a symbolic link under
    // that name. The lock lasts as long as the returned descriptor stays open, because flock is
    // released when it closes.
    const std::filesystem::path lock_path = socket.string() + ".lock";
    UniqueFd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid()) {
        return fail_errno("cannot open", lock_path);
    }
    // A non-blocking flock is polled every 5 ms until the deadline, so a launch stuck behind a
    // hung election fails after about 10 s instead of blocking forever; EINTR is simply tried
    // again.
    const auto give_up = std::chrono::steady_clock::now() + election_wait;
    while (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return fail_errno("cannot lock", lock_path);
        }
        if (std::chrono::steady_clock::now() > give_up) {
            return fail(fmt::format("timed out waiting for {}", lock_path.string()));
        }
        std::this_thread::sleep_for(5ms);
    }
    return lock;
}

UniqueFd new_socket() {
    return UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

// Makes hand_over's blocking send and recv fail with EAGAIN after `limit`, instead of waiting
// forever on an instance that never reads or answers.
void set_timeouts(int fd, std::chrono::seconds limit) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(limit.count());
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// 0 once everything is sent, else the errno of the failure.
int send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would kill this
        // launch; partial sends loop, and a zero return is reported as EPIPE.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return sent < 0 ? errno : EPIPE;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return 0;
}

// A second launch: hand the message over and wait for the listener's
// receipt. False when the instance went away before it answered (it was
// ending), so the election can be run again.
Result<bool> hand_over(int fd, const LaunchMessage& launch) {
    Result<std::string> frame = encode_launch(launch);
    if (!frame) {
        return std::unexpected(frame.error());
    }
    set_timeouts(fd, handover_wait);
    if (const int error = send_all(fd, *frame); error != 0) {
        // The instance closed the connection while this launch was writing, which is what an
        // ending instance does, so the election is worth running again.
        if (error == EPIPE || error == ECONNRESET) {
            return false;
        }
        return fail(
            fmt::format("cannot hand over to the running instance: {}", std::strerror(error)));
    }
    char receipt = 0;
    ssize_t got = 0;
    do {
        got = recv(fd, &receipt, 1, 0);
    } while (got < 0 && errno == EINTR);
    // Any single byte counts as the receipt; its value is not checked.
    if (got == 1) {
        return true;
    }
    // got == 0 is an orderly close before the receipt. A recv timeout leaves errno as EAGAIN and
    // falls through to the error below.
    if (got == 0 || errno == ECONNRESET) {
        return false;
    }
    return fail("the running instance did not answer");
}

// Only a socket may be replaced: never delete some other file in its place.
Status remove_stale_socket(const std::filesystem::path& socket) {
    // lstat does not follow links, so a symbolic link at the path counts as "not a socket" and is
    // refused.
    struct stat info {};
    if (lstat(socket.c_str(), &info) != 0) {
        return errno == ENOENT ? Status{} : fail_errno("cannot inspect", socket);
    }
    if (!S_ISSOCK(info.st_mode)) {
        return fail(fmt::format("{} exists and is not a socket", socket.string()));
    }
    // ENOENT is accepted here because the file may have disappeared between lstat and unlink.
    if (unlink(socket.c_str()) != 0 && errno != ENOENT) {
        return fail_errno("cannot remove stale socket", socket);
    }
    return {};
}

// Runs only after connect was refused or found no file, and only under the election lock, so no
// listener stands behind the file it removes.
Result<UniqueFd> listen_on(const std::filesystem::path& socket, sockaddr_un address) {
    if (Status removed = remove_stale_socket(socket); !removed) {
        return std::unexpected(removed.error());
    }
    UniqueFd listener = new_socket();
    if (!listener.valid()) {
        return fail_errno("cannot create a socket for", socket);
    }
    // Only this user may connect (the folder is private too).
    const mode_t previous = umask(077);
    const int bound = bind(listener.get(), as_sockaddr(address), sizeof address);
    // umask is process-wide: between these two calls any file created by another thread gets mode
    // 077 masking as well.
    umask(previous);
    if (bound != 0) {
        return fail_errno("cannot bind", socket);
    }
    if (listen(listener.get(), listen_backlog) != 0) {
        return fail_errno("cannot listen on", socket);
    }
    return listener;
}

// SO_PEERCRED reports the connecting process's credentials; if getsockopt fails, the peer counts
// as foreign.
bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == geteuid();
}

// A frame is a fixed-size header, from which launch_payload_size takes the payload length,
// followed by that payload. A bad header or payload is thrown as asio::system_error, so
// receive_launch's one catch drops the peer.
Task<LaunchMessage> read_launch(stream_protocol::socket& peer) {
    std::string header(launch_frame_header_size, '\0');
    co_await asio::async_read(peer, asio::buffer(header), asio::use_awaitable_t<Executor>{});
    Result<std::uint32_t> size = launch_payload_size(header);
    if (!size) {
        throw asio::system_error(asio::error::message_size);
    }
    std::string payload(*size, '\0');
    co_await asio::async_read(peer, asio::buffer(payload), asio::use_awaitable_t<Executor>{});
    Result<LaunchMessage> message = decode_launch_payload(payload);
    if (!message) {
        throw asio::system_error(asio::error::invalid_argument);
    }
    co_return std::move(*message);
}

// One connection: a peer that is silent, slow, foreign or malformed is
// dropped without disturbing the instance.
Task<void> receive_launch(stream_protocol::socket peer, std::shared_ptr<LaunchHandler> on_launch) {
    using namespace asio::experimental::awaitable_operators;
    if (!peer_is_same_user(peer.native_handle())) {
        co_return;
    }
    std::optional<LaunchMessage> message;
    try {
        // The awaitable `||` runs both operations and cancels the loser: index 0 means the frame
        // arrived, and index 1 means the 5 s timer won and the peer is dropped.
        auto outcome = co_await (read_launch(peer) || sleep_for(handover_wait));
        if (outcome.index() != 0) {
            co_return;
        }
        message = std::move(std::get<0>(outcome));
        // The receipt is sent before the handler runs, so the second launch can exit without
        // waiting for the handler to finish.
        const char receipt = 1;
        co_await asio::async_write(peer, asio::buffer(&receipt, 1),
                                   asio::use_awaitable_t<Executor>{});
    } catch (const asio::system_error&) {
        // A failure after the message was read (the receipt write) still delivers it; a failure
        // before that ends the task with nothing delivered.
        if (!message) {
            co_return;
        }
    }
    (*on_launch)(std::move(*message));
}

// The acceptor adopts socket_fd. operation_aborted is rethrown and ends the task when it is
// cancelled; other accept errors pause for 100 ms so the loop does not spin.
Task<void> serve(Runtime& runtime, int socket_fd, std::shared_ptr<LaunchHandler> on_launch) {
    const Executor executor = co_await asio::this_coro::executor;
    stream_protocol::acceptor acceptor(executor, stream_protocol(), socket_fd);
    for (;;) {
        stream_protocol::socket peer(executor);
        bool accepted = true;
        try {
            co_await acceptor.async_accept(peer, asio::use_awaitable_t<Executor>{});
        } catch (const asio::system_error& error) {
            if (error.code() == asio::error::operation_aborted) {
                throw;  // the listener was stopped
            }
            accepted = false;
        }
        if (!accepted) {
            co_await sleep_for(100ms);  // out of descriptors or similar: breathe
            continue;
        }
        // Each peer runs as its own task, so a slow one never holds up the next accept.
        runtime.spawn(receive_launch(std::move(peer), on_launch));
    }
}

}  // namespace

InstanceListener::InstanceListener(UniqueFd socket, std::filesystem::path path)
    : socket_(std::move(socket)), path_(std::move(path)) {}

// Cancelling the task aborts the pending accept. The socket file stays on disk; the next launch
// finds it refused and replaces it.
InstanceListener::~InstanceListener() {
    serving_.cancel();
}

// release() empties socket_ on the first call, so any later call returns here and does nothing.
void InstanceListener::start(Runtime& runtime, LaunchHandler on_launch) {
    if (!socket_.valid()) {
        return;
    }
    serving_ = runtime.spawn(
        serve(runtime, socket_.release(), std::make_shared<LaunchHandler>(std::move(on_launch))));
}

Result<std::filesystem::path> single_instance_socket(std::string_view identifier) {
    Result<std::filesystem::path> folder = runtime_folder(identifier);
    if (!folder) {
        return std::unexpected(folder.error());
    }
    return *folder / (std::string(identifier) + ".sock");
}

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket,
                                            const LaunchMessage& launch) {
    Result<sockaddr_un> address = socket_address(socket);
    if (!address) {
        return std::unexpected(address.error());
    }
    // Attempts count from 1; a third handover that the instance drops turns into an error.
    for (int attempt = 1;; ++attempt) {
        Result<UniqueFd> election = lock_election(socket);
        if (!election) {
            return std::unexpected(election.error());
        }
        UniqueFd peer = new_socket();
        if (!peer.valid()) {
            return fail_errno("cannot create a socket for", socket);
        }
        // ENOENT means no socket file and ECONNREFUSED means a file with no listener. Either way
        // this launch starts listening while it still holds the lock, so racing launches connect
        // only once it listens; the lock is released on return.
        if (connect(peer.get(), as_sockaddr(*address), sizeof *address) != 0) {
            if (errno != ECONNREFUSED && errno != ENOENT) {
                return fail_errno("cannot connect to", socket);
            }
            Result<UniqueFd> listener = listen_on(socket, *address);
            if (!listener) {
                return std::unexpected(listener.error());
            }
            return std::make_unique<InstanceListener>(std::move(*listener), socket);
        }
        // Released before the handover, which may wait up to 5 s each way.
        election->reset();  // the election is decided; let other launches go on
        Result<bool> delivered = hand_over(peer.get(), launch);
        if (!delivered) {
            return std::unexpected(delivered.error());
        }
        if (*delivered) {
            return AnotherInstanceRuns{};
        }
        if (attempt == election_attempts) {
            return fail("the running instance ended before it took this launch");
        }
        // The instance was ending: once it is gone this launch takes over.
        std::this_thread::sleep_for(retry_pause);
    }
}

// The working folder is an empty string when current_path fails, for example when that folder was
// deleted.
Result<LaunchMessage> current_launch() {
    Result<std::vector<std::string>> argv = current_arguments();
    if (!argv) {
        return std::unexpected(argv.error());
    }
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return LaunchMessage{std::move(*argv), error ? std::string() : cwd.string(),
                         activation_token_from_environment()};
}

}  // namespace corvella_shell::framework::facilities
