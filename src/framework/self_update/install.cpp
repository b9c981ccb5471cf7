#include "framework/self_update/install.hpp"

#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "framework/api/updater.hpp"
#include "framework/self_update/base64.hpp"
#include "framework/self_update/manifest.hpp"
#include "framework/self_update/package_archive.hpp"
#include "framework/self_update/release_comment.hpp"
#include "framework/self_update/staged_file.hpp"

namespace corvella_shell::framework::self_update {
namespace {

constexpr mode_t DEFAULT_PROGRAM_MODE = 0755;

// Staged files are named after the executable, so that a later install
// finds (and removes) what a killed one left, and nothing else.
std::string staging_prefix(const std::filesystem::path& executable) {
    // Built piece by piece: g++ 12 at -O3 wrongly reports -Wrestrict for a
    // literal added in front of a temporary string (GCC bug 105651).
    std::string prefix = ".";
    prefix += executable.filename().string();
    prefix += ".update-";
    return prefix;
}

// Everything about the signature that needs none of the package: it is
// readable, made with the update key, and its trusted comment is signed and
// names the offered version and this build's target. So a package that
// could never be installed is not even downloaded.
Result<SignatureCheck> start_signature_check(const InstallRequest& request) {
    std::optional<std::string> file = decode_base64(request.signature);
    if (!file) {
        return fail("the update's signature is not Base64");
    }
    Result<MinisignSignature> signature = parse_signature_file(*file);
    if (!signature) {
        return fail("the update's signature cannot be read: " + signature.error().display());
    }
    Result<SignatureCheck> check = SignatureCheck::start(request.public_key, *std::move(signature));
    if (!check) {
        return check;
    }
    if (Status signed_comment = check->verify_trusted_comment(); !signed_comment) {
        return std::unexpected(signed_comment.error());
    }
    if (Status named =
            check_release_comment(check->trusted_comment(), request.version, build_target());
        !named) {
        return std::unexpected(named.error());
    }
    return check;
}

Result<StagedFile> stage(const InstallRequest& request, std::string_view kind) {
    const std::filesystem::path folder = request.executable.parent_path();
    std::expected<StagedFile, int> file =
        StagedFile::create(folder, staging_prefix(request.executable) + std::string(kind) + "-");
    if (file) {
        return *std::move(file);
    }
    if (is_readonly_failure(file.error())) {
        return fail(std::string(READONLY_FOLDER_ERROR_PREFIX) + request.version);
    }
    return fail(fmt::format("cannot create a file in {}: {}", folder.string(),
                            std::strerror(file.error())));
}

// The legacy signature form signs the whole file: map it rather than read
// it into memory.
Status finish_legacy_check(SignatureCheck& check, const StagedFile& package) {
    struct stat status {};
    if (fstat(package.fd(), &status) != 0) {
        return fail(
            fmt::format("cannot read back {}: {}", package.path().string(), std::strerror(errno)));
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size == 0) {
        return check.finish({});
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, package.fd(), 0);
    if (mapped == MAP_FAILED) {
        return fail(
            fmt::format("cannot read back {}: {}", package.path().string(), std::strerror(errno)));
    }
    Status verified = check.finish({static_cast<const unsigned char*>(mapped), size});
    munmap(mapped, size);
    return verified;
}

Status download_verified(const InstallRequest& request, SignatureCheck& check, StagedFile& package,
                         const std::atomic<bool>& abandoned) {
    Status fetched = https_get(
        request.package_url, "the update package", request.transfer,
        [&](std::span<const unsigned char> bytes) {
            check.update(bytes);
            return package.write(bytes);
        },
        abandoned);
    if (!fetched) {
        return fetched;
    }
    Status verified =
        check.needs_whole_file() ? finish_legacy_check(check, package) : check.finish();
    if (!verified) {
        return fail("the update package was refused: " + verified.error().display());
    }
    return {};
}

// The new program keeps the old one's read, write and execute bits; never
// set-user-ID, set-group-ID or sticky, whatever the old file carried.
mode_t program_mode(const std::filesystem::path& executable) {
    struct stat status {};
    if (stat(executable.c_str(), &status) != 0) {
        return DEFAULT_PROGRAM_MODE;
    }
    return status.st_mode & 0777;
}

Status unpack_and_replace(const InstallRequest& request, StagedFile& package) {
    if (Status rewound = package.rewind(); !rewound) {
        return rewound;
    }
    Result<StagedFile> program = stage(request, "program");
    if (!program) {
        return std::unexpected(program.error());
    }
    Status unpacked = extract_program(
        package.fd(), request.max_program_bytes,
        [&program](std::span<const unsigned char> bytes) { return program->write(bytes); });
    if (!unpacked) {
        return unpacked;
    }
    if (Status finished = program->finish(program_mode(request.executable)); !finished) {
        return finished;
    }
    return program->move_to(request.executable);
}

}  // namespace

Status install_update(const InstallRequest& request, const std::atomic<bool>& abandoned) {
    // Before the folder is looked at: the read-only notice must not name a
    // version that the signing key does not vouch for.
    Result<SignatureCheck> check = start_signature_check(request);
    if (!check) {
        return fail("the update package was refused: " + check.error().display());
    }
    remove_stale_staged_files(request.executable.parent_path(), staging_prefix(request.executable));
    Result<StagedFile> package = stage(request, "package");
    if (!package) {
        return std::unexpected(package.error());
    }
    if (Status downloaded = download_verified(request, *check, *package, abandoned); !downloaded) {
        return downloaded;
    }
    return unpack_and_replace(request, *package);
}

}  // namespace corvella_shell::framework::self_update
