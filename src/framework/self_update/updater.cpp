/*
 * Builds the update checker and the update it offers. make_update_checker parses the running
 * version and resolves the executable, then hands both to an EndpointChecker. Each check runs on a
 * blocking job that asks the configured endpoints in order, keeps the first manifest that parses,
 * and makes an InstallRequest only when its version has higher precedence than the running one.
 * That request goes into a DownloadableUpdate, whose download_and_install runs install_update on a
 * second blocking job. Both jobs receive an abandoned flag, which they pass on to the transfer and
 * to the install.
 */
#include "framework/self_update/updater.hpp"

#include <fmt/format.h>

#include <optional>

#include "framework/facilities/process.hpp"
#include "framework/self_update/blocking_job.hpp"
#include "framework/self_update/install.hpp"
#include "framework/self_update/manifest.hpp"

namespace corvella_shell::framework::self_update {
namespace {

class DownloadableUpdate final : public OfferedUpdate {
  public:
    explicit DownloadableUpdate(InstallRequest request) : request_(std::move(request)) {}

    const std::string& version() const override { return request_.version; }

    Task<Status> download_and_install() override {
        // The job captures its own copy of the request, so it does not reach back into this
        // object.
        InstallRequest request = request_;
        std::function<Status(const std::atomic<bool>&)> job =
            [request = std::move(request)](const std::atomic<bool>& abandoned) {
                return install_update(request, abandoned);
            };
        Status installed = co_await run_blocking(std::move(job));
        co_return installed;
    }

  private:
    InstallRequest request_;
};

// Everything a check needs, copied whole into each check's job.
struct CheckerConfig {
    UpdaterSettings settings;
    SemanticVersion running;
    UpdaterOptions options;
};

Result<UpdateManifest> fetch_manifest(const std::string& endpoint, const UpdaterOptions& options,
                                      const std::atomic<bool>& abandoned) {
    std::string body;
    // The manifest uses the small manifest limits, not the package limits.
    const TransferOptions transfer{.limits = options.manifest_limits, .ca_file = options.ca_file};
    Status fetched = https_get(
        endpoint, "the update manifest", transfer,
        [&body](std::span<const unsigned char> bytes) {
            // The body grows one chunk at a time; its size cap is carried in transfer.limits.
            body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return Status{};
        },
        abandoned);
    if (!fetched) {
        return std::unexpected(fetched.error());
    }
    // A transfer failure and a parse failure both make this endpoint count as failed to the
    // caller.
    return parse_update_manifest(body, build_target());
}

// The first endpoint that answers with a readable manifest decides.
Result<UpdateManifest> fetch_first_manifest(const CheckerConfig& config,
                                            const std::atomic<bool>& abandoned) {
    std::optional<Error> last_error;
    for (const std::string& endpoint : config.settings.endpoints) {
        Result<UpdateManifest> manifest = fetch_manifest(endpoint, config.options, abandoned);
        if (manifest) {
            return manifest;
        }
        // Only the last failure is kept: when two endpoints both fail, the error names the second.
        last_error = manifest.error();
    }
    // With an empty endpoint list the loop never runs, last_error stays unset, and this fixed
    // error is returned.
    return std::unexpected(last_error.value_or(Error("no update endpoint is configured")));
}

// The install request for a manifest newer than the running version, or
// nothing when it is not newer.
Result<std::optional<InstallRequest>> offer_from(const CheckerConfig& config,
                                                 const std::atomic<bool>& abandoned) {
    Result<UpdateManifest> manifest = fetch_first_manifest(config, abandoned);
    if (!manifest) {
        return std::unexpected(manifest.error());
    }
    // Equal precedence counts as not newer. For example, running 1.1.0 against a manifest of 1.1.0
    // gives an empty offer, not an error.
    if (compare_precedence(manifest->version, config.running) <= 0) {
        return std::optional<InstallRequest>();
    }
    // The url and signature are moved out of the local manifest; the key, the executable and the
    // limits are copied from the configuration.
    return InstallRequest{
        .version = manifest->version.to_string(),
        .package_url = std::move(manifest->url),
        .signature = std::move(manifest->signature),
        .public_key = config.settings.public_key,
        .executable = config.options.executable,
        .transfer = {.limits = config.options.package_limits, .ca_file = config.options.ca_file},
        .max_program_bytes = config.options.max_program_bytes,
    };
}

class EndpointChecker final : public UpdateChecker {
  public:
    explicit EndpointChecker(CheckerConfig config) : config_(std::move(config)) {}

    Task<Result<std::unique_ptr<OfferedUpdate>>> check() override {
        std::function<Result<std::optional<InstallRequest>>(const std::atomic<bool>&)> job =
            [config = config_](const std::atomic<bool>& abandoned) {
                return offer_from(config, abandoned);
            };
        Result<std::optional<InstallRequest>> offer = co_await run_blocking(std::move(job));
        if (!offer) {
            co_return std::unexpected(offer.error());
        }
        // A check that succeeds with nothing newer is reported as a null pointer, not as an error.
        if (!offer->has_value()) {
            co_return std::unique_ptr<OfferedUpdate>();
        }
        co_return std::make_unique<DownloadableUpdate>(std::move(**offer));
    }

  private:
    CheckerConfig config_;
};

}  // namespace

Result<std::unique_ptr<UpdateChecker>> make_update_checker(const UpdaterSettings& settings,
                                                           std::string_view running_version,
                                                           UpdaterOptions options) {
    // The running version uses parse_semantic_version, not parse_manifest_version, the parser
    // applied to the manifest's and the comment's versions.
    Result<SemanticVersion> running = parse_semantic_version(running_version);
    if (!running) {
        return fail(
            fmt::format("the running version \"{}\" is not a semantic version", running_version));
    }
    // Only an empty path is resolved here; a path given in the options skips the lookup.
    if (options.executable.empty()) {
        Result<std::filesystem::path> executable = facilities::installed_executable();
        if (!executable) {
            return std::unexpected(executable.error());
        }
        options.executable = *std::move(executable);
    }
    return std::make_unique<EndpointChecker>(
        CheckerConfig{settings, *std::move(running), std::move(options)});
}

}  // namespace corvella_shell::framework::self_update
