/*
 * Fetches one URL over HTTPS with libcurl's easy interface and passes the body to a caller's sink.
 * https_get keeps a Transfer record on its stack and gives its address to both callbacks. on_body
 * counts bytes, enforces the size cap and forwards each chunk. on_progress checks the deadline and
 * the abandoned flag. The callbacks only set flags and abort the transfer; after curl_easy_perform
 * returns, transfer_error reads those flags to word the failure. ensure_curl runs libcurl's global
 * set-up once before any handle is made.
 */
#include "framework/self_update/https_transfer.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <optional>

namespace corvella_shell::framework::self_update {
namespace {

// Redirects are followed at most this many times; one more ends the transfer with an error.
constexpr long MAX_REDIRECTS = 5;

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlCleanup>;

// call_once makes first calls from several job threads initialise libcurl exactly once.
void ensure_curl() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share with the transfer.
struct Transfer {
    // References into https_get's arguments: the record lives on its stack only for the duration
    // of curl_easy_perform.
    const BodySink& sink;
    const std::atomic<bool>& abandoned;
    const TransferLimits& limits;
    std::chrono::steady_clock::time_point started;
    std::uint64_t received = 0;
    bool over_cap = false;
    bool overrun = false;
    std::optional<Error> sink_error;
};

// The count grows before the check, so a chunk that crosses the cap is refused whole. For example,
// with max_bytes 1048576, received 1048000 and a chunk of 1000 bytes, the total reaches 1049000,
// which sets over_cap, and none of that chunk reaches the sink.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.received += length;
    if (transfer.received > transfer.limits.max_bytes) {
        transfer.over_cap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    Status taken = transfer.sink({reinterpret_cast<const unsigned char*>(data), length});
    if (!taken) {
        transfer.sink_error = taken.error();
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// libcurl calls this at least about once a second, also while nothing
// arrives, so the deadline is kept to within a second.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The deadline is tested before the abandoned flag so that `overrun` is set whenever time ran
    // out. A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK.
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.limits.deadline.overrun(std::chrono::steady_clock::now() - transfer.started,
                                         transfer.received)) {
        transfer.overrun = true;
        return 1;
    }
    return transfer.abandoned.load() ? 1 : 0;
}

void set_options(CURL* curl, std::string_view url, const TransferOptions& options,
                 Transfer& transfer, char* error_buffer) {
    const TransferLimits& limits = options.limits;
    curl_easy_setopt(curl, CURLOPT_URL, std::string(url).c_str());
    // Both the first request and every redirect target are limited to HTTPS.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
    }
    // Makes a status of 400 or above fail with CURLE_HTTP_RETURNED_ERROR instead of delivering an
    // error page to the sink.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its time-outs, which matters when it runs on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(limits.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.low_speed_time.count()));
    // Refuses a body whose announced length exceeds the cap before it arrives; on_body catches
    // bodies that announce no length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Without this the progress callback never runs, and both the deadline and the abandon checks
    // would be lost.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
}

// Order matters: the sink's own error comes first, then the cap, then the deadline, so the most
// specific cause is reported.
Error transfer_error(CURL* curl, CURLcode code, const Transfer& transfer, std::string_view url,
                     std::string_view what, const char* error_buffer) {
    if (transfer.sink_error) {
        return *transfer.sink_error;
    }
    if (transfer.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
        return Error(
            fmt::format("{} at {} is larger than {} bytes", what, url, transfer.limits.max_bytes));
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.overrun) {
        return Error(fmt::format("{} at {} could not be fetched: it did not arrive within {}", what,
                                 url, transfer.limits.deadline.describe()));
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return Error(fmt::format("{} at {} could not be fetched: HTTP {}", what, url, status));
    }
    // The abort came from the caller's flag, not from the deadline, so no URL or reason is given.
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.abandoned) {
        return Error(fmt::format("fetching {} was abandoned", what));
    }
    // libcurl's error buffer is usually more specific than the generic text for the code.
    const std::string reason = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return Error(fmt::format("{} at {} could not be fetched: {}", what, url, reason));
}

}  // namespace

Status https_get(std::string_view url, std::string_view what, const TransferOptions& options,
                 const BodySink& sink, const std::atomic<bool>& abandoned) {
    ensure_curl();
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        return fail(fmt::format("{} could not be fetched: libcurl did not start", what));
    }
    Transfer transfer{.sink = sink,
                      .abandoned = abandoned,
                      .limits = options.limits,
                      .started = std::chrono::steady_clock::now(),
                      .received = 0,
                      .over_cap = false,
                      .overrun = false,
                      .sink_error = std::nullopt};
    // Zeroed so that the empty-buffer test in transfer_error holds when libcurl wrote nothing.
    char error_buffer[CURL_ERROR_SIZE] = {};
    set_options(curl.get(), url, options, transfer, error_buffer);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        return std::unexpected(transfer_error(curl.get(), code, transfer, url, what, error_buffer));
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // CURLOPT_FAILONERROR covers only 400 and above; this rejects other statuses outside 2xx, such
    // as a 304 or a 3xx without a Location header.
    if (status < 200 || status > 299) {
        return fail(fmt::format("{} at {} could not be fetched: HTTP {}", what, url, status));
    }
    return {};
}

}  // namespace corvella_shell::framework::self_update
