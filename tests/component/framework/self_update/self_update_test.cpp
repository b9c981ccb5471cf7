// The self-update facility end to end without a window: manifests and
// packages from a local HTTPS server, signatures from the real minisign
// tool, installs into a folder of the test's own.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>

#include "framework/self_update/base64.hpp"
#include "framework/self_update/manifest.hpp"
#include "framework/self_update/updater.hpp"
#include "process_runner.hpp"
#include "release_fixtures.hpp"
#include "tls_test_server.hpp"
#include "update_flow.hpp"

namespace corvella_shell::framework::self_update {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Holds the test key pair: minisign.key signs each served release and minisign.pub is what the
// checker trusts, so a release signed with anything else must be refused.
const std::filesystem::path TEST_KEYS = CORVELLA_TEST_KEYS;
// The version the checker is told it runs; offers are compared with it, so 1.1.0 installs while
// 1.0.9, 1.0.8 or 1.0.9-rc.1 give "no update".
constexpr const char* RUNNING_VERSION = "1.0.9";

// Made on the first call and kept, so every test writes and compares the very same bytes; SetUp
// installs it as the executable and expect_unchanged checks it is still there.
const std::string& old_program() {
    static const std::string program = elf_program("old program");
    return program;
}

// The program a successful install must leave in place of old_program(); the default Release packs
// it as the single top-level file "corvella".
const std::string& new_program() {
    static const std::string program = elf_program("new program");
    return program;
}

// `program` with its ELF header's machine field set to `machine`.
std::string for_machine(std::string program, std::uint16_t machine) {
    // The two bytes are copied in this machine's byte order, which is also the order of the
    // running program's own header that elf_program starts with; EM_AARCH64 gives the "built for
    // ELF machine 183" refusal.
    std::memcpy(program.data() + offsetof(ElfW(Ehdr), e_machine), &machine, sizeof machine);
    return program;
}

// Certificates and a second key pair, made once for the whole program.
struct SharedFixtures {
    // Owns the files below; being part of a function-local static, it outlives every test, so the
    // paths stay valid for the whole run.
    TempFolder folder;
    std::pair<std::filesystem::path, std::filesystem::path> trusted;
    std::pair<std::filesystem::path, std::filesystem::path> untrusted;
    std::pair<std::filesystem::path, std::filesystem::path> other_host;
    std::filesystem::path ca_file;
    std::pair<std::filesystem::path, std::filesystem::path> other_key;

    SharedFixtures() {
        // Two certificates for localhost, but only this one goes into ca_file, so serving with the
        // untrusted one must fail on trust alone.
        trusted = self_signed_certificate(folder.path(), "trusted", "localhost");
        untrusted = self_signed_certificate(folder.path(), "untrusted", "localhost");
        // Its host does not match the localhost URL even though ca.pem trusts it, so only the
        // host-name check can refuse it.
        other_host = self_signed_certificate(folder.path(), "other-host", "other.test");
        ca_file = folder.path() / "ca.pem";
        // The CA file the updater is given: the trusted localhost certificate followed by the
        // other-host one.
        write_bytes(ca_file, read_bytes(trusted.first) + read_bytes(other_host.first));
        // A second key pair whose key id differs from the test key's, for the wrong-key refusals.
        other_key = minisign_key_pair(folder.path());
    }
};

// Built on the first call, so certificates and the second key pair are made once per test program
// rather than once per test.
const SharedFixtures& shared() {
    static const SharedFixtures fixtures;
    return fixtures;
}

// One release as the tests serve it; cases spoil one part of it.
struct Release {
    // The defaults make a release that installs: a version above RUNNING_VERSION, a package
    // holding new_program() at its top level, and the test key.
    std::string version = "1.1.0";
    std::string package = make_tar_gz({file_entry("corvella", new_program())});
    std::filesystem::path secret_key = TEST_KEYS / "minisign.key";
    // The signed comment; release_comment(version) when not set.
    std::optional<std::string> trusted_comment;
    // Asks minisign_signature for the legacy, pre-hash-less signature form.
    bool legacy_signature = false;
    // Applied to the signature file after signing.
    std::function<void(std::string&)> spoil_signature;
    // Applied to the package after signing.
    std::function<void(std::string&)> spoil_package;
    // Replaces the manifest's text when set.
    std::optional<std::string> manifest_text;
    // Runs on the manifest JSON after platform_manifest has built it; when manifest_text is set
    // the edited JSON is not served.
    std::function<void(nlohmann::json&)> edit_manifest;
    // How the server answers each path (status, length, ending, cut point); serve fills in the
    // body.
    Answer package_answer;
    Answer manifest_answer;
    // The server's certificate and key, when not the trusted one.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> server_certificate;
};

// The parsed public half of TEST_KEYS, made once; put_key_id copies its key id into foreign
// signatures.
const MinisignPublicKey& test_key() {
    static const MinisignPublicKey key =
        *parse_public_key_file(read_bytes(TEST_KEYS / "minisign.pub"));
    return key;
}

// Writes `key_id` into the signature line of a signature file (its bytes 2
// to 9), leaving the signature itself as it was.
void put_key_id(std::string& signature_file, const KeyId& key_id) {
    // The signature line is the second line of the file: from just after the first newline up to
    // the next one.
    const std::size_t start = signature_file.find('\n') + 1;
    const std::size_t end = signature_file.find('\n', start);
    // Decodes it, overwrites the key_id.size() bytes from offset 2, and re-encodes it, so the key
    // id claims our key while the signature bytes still come from the key that made them.
    std::string line = *decode_base64(signature_file.substr(start, end - start));
    line.replace(2, key_id.size(), reinterpret_cast<const char*>(key_id.data()), key_id.size());
    signature_file.replace(start, end - start, base64(line));
}

class SelfUpdateTest : public ::testing::Test {
  protected:
    // Each test gets its own folder with the old program at mode 0751; the unusual mode lets the
    // tests see that an install keeps the executable's permissions.
    void SetUp() override {
        executable_ = folder_.path() / "corvella";
        write_bytes(executable_, old_program());
        chmod(executable_.c_str(), 0751);
        options_.executable = executable_;
        options_.ca_file = shared().ca_file;
        // A stalled transfer is given up after 2 s without progress, which keeps
        // ServerStopsSendingMidPackage short.
        options_.package_limits.low_speed_time = 2s;
        server_ = std::make_unique<TlsTestServer>(shared().trusted.first, shared().trusted.second);
    }

    void serve(Release release) {
        // The server is replaced first because the manifest below takes its package URL, port
        // included, from server_.
        if (release.server_certificate) {
            server_ = std::make_unique<TlsTestServer>(release.server_certificate->first,
                                                      release.server_certificate->second);
        }
        // Signing happens before either spoil, so a spoiled signature or package no longer matches
        // what the key signed.
        std::string signature =
            minisign_signature(release.package, release.secret_key,
                               release.trusted_comment.value_or(release_comment(release.version)),
                               release.legacy_signature);
        if (release.spoil_signature) {
            release.spoil_signature(signature);
        }
        if (release.spoil_package) {
            release.spoil_package(release.package);
        }
        // The manifest carries the (possibly spoiled) signature file and points at this server's
        // package path.
        nlohmann::json manifest =
            platform_manifest(release.version, server_->url("/package.tar.gz"), signature);
        if (release.edit_manifest) {
            release.edit_manifest(manifest);
        }
        // Both bodies are set last so that the served package is the spoiled one and the manifest
        // is either the replaced text or the edited JSON.
        release.package_answer.body = release.package;
        release.manifest_answer.body = release.manifest_text.value_or(manifest.dump());
        server_->route("/package.tar.gz", release.package_answer);
        server_->route("/latest.json", release.manifest_answer);
    }

    // A fresh checker per call, built from options_ as the case arranged them; a failure to build
    // it is returned in the same "error: " form as a refused update.
    std::string run_update() {
        const UpdaterSettings settings{.endpoints = {server_->url("/latest.json")},
                                       .public_key = test_key()};
        Result<std::unique_ptr<UpdateChecker>> checker =
            make_update_checker(settings, RUNNING_VERSION, options_);
        if (!checker) {
            return "error: " + checker.error().display();
        }
        // Returns the flow's outcome text, such as "installed 1.1.0", "no update" or an "error: "
        // line.
        return check_and_install(*std::move(checker));
    }

    // Only the executable is left in its folder: no staged file survives.
    std::vector<std::string> folder_names() const {
        // Names come in directory order, which is unspecified; callers that expect more than one
        // name sort them.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Content, permission bits and the folder listing must all be as SetUp left them, which shows
    // that no staged file survives a refusal.
    void expect_unchanged() const {
        EXPECT_EQ(read_bytes(executable_), old_program());
        EXPECT_EQ(std::filesystem::status(executable_).permissions(), std::filesystem::perms(0751));
        EXPECT_EQ(folder_names(), std::vector<std::string>{"corvella"});
    }

    TempFolder folder_;
    std::filesystem::path executable_;
    UpdaterOptions options_;
    std::unique_ptr<TlsTestServer> server_;
};

// The update replaces the content but keeps the 0751 mode and leaves no staged file next to it.
TEST_F(SelfUpdateTest, InstallsANewerVersionInPlaceOfTheExecutable) {
    serve(Release{});
    EXPECT_EQ(run_update(), "installed 1.1.0");
    EXPECT_EQ(read_bytes(executable_), new_program());
    EXPECT_EQ(std::filesystem::status(executable_).permissions(), std::filesystem::perms(0751));
    EXPECT_EQ(folder_names(), std::vector<std::string>{"corvella"});
}

// A killed install leaves its staged files; the next one clears them.
TEST_F(SelfUpdateTest, AnInstallRemovesWhatAKilledOneLeft) {
    // Staged names are ".<program name>.update-package-" or "-program-" plus a suffix; these two
    // name our executable and must be removed.
    write_bytes(folder_.path() / ".corvella.update-package-a1b2c3", "half a package");
    write_bytes(folder_.path() / ".corvella.update-program-d4e5f6", "half a program");
    // Same pattern for another program's name, so it must stay.
    write_bytes(folder_.path() / ".other.update-package-a1b2c3", "not ours");
    serve(Release{});
    EXPECT_EQ(run_update(), "installed 1.1.0");
    std::vector<std::string> names = folder_names();
    // Sorted because directory order is unspecified.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.update-package-a1b2c3", "corvella"}));
}

// arrange changes the default Release; outcome is the exact text run_update must return.
struct OfferCase {
    std::string name;
    std::function<void(Release&)> arrange;
    std::string outcome;
};

class UpdateOfferTest : public SelfUpdateTest, public ::testing::WithParamInterface<OfferCase> {};

// On "no update" the package must never be requested: only the manifest is fetched and the old
// program stays.
TEST_P(UpdateOfferTest, FindsWhatTheManifestOffers) {
    Release release;
    GetParam().arrange(release);
    serve(release);
    EXPECT_EQ(run_update(), GetParam().outcome);
    if (GetParam().outcome == "no update") {
        EXPECT_EQ(server_->requests(), std::vector<std::string>{"/latest.json"});
        expect_unchanged();
    } else {
        EXPECT_EQ(read_bytes(executable_), new_program());
    }
}

// Versions are compared as semantic versions: a pre-release of 1.0.9 ranks below it, build
// metadata is ignored, and 1.0.10 ranks above 1.0.9 by number rather than by text.
const OfferCase OFFER_CASES[] = {
    {"EqualVersion", [](Release& r) { r.version = "1.0.9"; }, "no update"},
    {"OlderVersion", [](Release& r) { r.version = "1.0.8"; }, "no update"},
    {"PreReleaseOfTheRunningVersion", [](Release& r) { r.version = "1.0.9-rc.1"; }, "no update"},
    {"BuildMetadataOnly", [](Release& r) { r.version = "1.0.9+build.7"; }, "no update"},
    {"LeadingV",
     [](Release& r) {
         // The manifest's "v1.1.0" must match the signed "1.1.0", and the outcome reports the
         // version without the "v".
         r.version = "v1.1.0";
         r.trusted_comment = release_comment("1.1.0");
     },
     "installed 1.1.0"},
    {"LeadingVInTheSignedComment",
     [](Release& r) { r.trusted_comment = release_comment("v1.1.0"); }, "installed 1.1.0"},
    {"AnyPackageNameInTheSignedComment",
     [](Release& r) {
         // Four words: name, version, target, package name; a package name other than the server's
         // is still accepted.
         r.trusted_comment = "corvella 1.1.0 " + std::string(build_target()) + " renamed.tgz";
     },
     "installed 1.1.0"},
    {"PatchAbove", [](Release& r) { r.version = "1.0.10"; }, "installed 1.0.10"},
    {"LegacySignature", [](Release& r) { r.legacy_signature = true; }, "installed 1.1.0"},
    {"TopLevelPackage",
     [](Release& r) {
         r.edit_manifest = [](nlohmann::json& m) {
             // Moves the single platform entry's url and signature to the top level and drops
             // "platforms", so the top-level fallback is used.
             nlohmann::json entry = m["platforms"].begin().value();
             m.erase("platforms");
             m["url"] = entry["url"];
             m["signature"] = entry["signature"];
         };
     },
     "installed 1.1.0"},
    {"PlatformEntryOverTopLevel",
     [](Release& r) {
         // Port 1 serves nothing, so the install can only succeed if the platform entry wins over
         // the top-level url.
         r.edit_manifest = [](nlohmann::json& m) { m["url"] = "https://localhost:1/elsewhere"; };
     },
     "installed 1.1.0"},
    {"DotSlashEntries",
     [](Release& r) {
         // A "./" directory and a "./corvella" path count as the top level.
         r.package = make_tar_gz({directory_entry("./"), file_entry("./corvella", new_program())});
     },
     "installed 1.1.0"},
};

// Each instance is named after its case, e.g.
// Offers/UpdateOfferTest.FindsWhatTheManifestOffers/LeadingV.
INSTANTIATE_TEST_SUITE_P(Offers, UpdateOfferTest, ::testing::ValuesIn(OFFER_CASES),
                         [](const auto& case_info) { return case_info.param.name; });

// arrange may change the release and the updater options; error is a text the outcome must
// contain, not the whole outcome.
struct RefusalCase {
    std::string name;
    std::function<void(Release&, UpdaterOptions&)> arrange;
    std::string error;
};

class UpdateRefusalTest : public SelfUpdateTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal is an error with a reason, and leaves the executable
// byte for byte as it was, with no file left beside it.
TEST_P(UpdateRefusalTest, RefusesAndLeavesTheExecutableAlone) {
    Release release;
    // options_ is changed after SetUp and before run_update builds the checker from it.
    GetParam().arrange(release, options_);
    serve(release);
    const std::string outcome = run_update();
    EXPECT_TRUE(outcome.starts_with("error: ")) << outcome;
    EXPECT_NE(outcome.find(GetParam().error), std::string::npos) << outcome;
    expect_unchanged();
}

// A fixture of its own, so its instantiation below runs only the test written for it and not the
// more general one above.
class RefusedBeforeTheDownloadTest : public UpdateRefusalTest {};

// What the signature alone shows (its key, and the version and target that
// its signed comment names) refuses the package before it is fetched.
TEST_P(RefusedBeforeTheDownloadTest, RefusesWithoutFetchingThePackage) {
    Release release;
    GetParam().arrange(release, options_);
    serve(release);
    const std::string outcome = run_update();
    EXPECT_TRUE(outcome.starts_with("error: the update package was refused: ")) << outcome;
    EXPECT_NE(outcome.find(GetParam().error), std::string::npos) << outcome;
    // The package path was never requested: the refusal came from the manifest's signature alone.
    EXPECT_EQ(server_->requests(), std::vector<std::string>{"/latest.json"});
    expect_unchanged();
}

const RefusalCase BEFORE_DOWNLOAD_CASES[] = {
    {"WrongKeyId", [](Release& r, UpdaterOptions&) { r.secret_key = shared().other_key.second; },
     "was made with key"},
    // Its signed comment is checked first, so the file signature is never
    // reached.
    {"AnotherKeyUnderOurKeyId",
     [](Release& r, UpdaterOptions&) {
         // Signed with the other key, then labelled with our key id, so the key-id check passes
         // and the signed-comment check is what refuses it.
         r.secret_key = shared().other_key.second;
         r.spoil_signature = [](std::string& file) { put_key_id(file, test_key().key_id); };
     },
     "trusted comment is not signed"},
    {"TamperedTrustedComment",
     [](Release& r, UpdaterOptions&) {
         r.spoil_signature = [](std::string& file) {
             // Swaps the eight letters "corvella" for "CORVELLA" in the trusted comment line, so
             // its text no longer matches what was signed.
             const std::size_t at = file.find("corvella 1.1.0");
             file.replace(at, 8, "CORVELLA");
         };
     },
     "trusted comment is not signed"},
    {"SignatureNotBase64",
     [](Release& r, UpdaterOptions&) {
         r.edit_manifest = [](nlohmann::json& m) {
             // Replaces the platform entry's signature file with text that is not Base64, checked
             // before any signature is verified.
             m["platforms"].begin().value()["signature"] = "not base64 at all!";
         };
     },
     "not Base64"},
    // A genuine older release under a manifest that offers it as newer.
    {"OlderReleaseOfferedAsNewer",
     [](Release& r, UpdaterOptions&) {
         // The manifest offers 99.0.0 while the signed comment names 1.0.8, so the version check
         // must use the signed comment.
         r.version = "99.0.0";
         r.trusted_comment = release_comment("1.0.8");
     },
     "the signed comment names version 1.0.8, not the offered 99.0.0"},
    {"OlderLegacySignedReleaseOfferedAsNewer",
     [](Release& r, UpdaterOptions&) {
         r.version = "99.0.0";
         // The same mismatch must also be caught when the signature has the legacy form.
         r.trusted_comment = release_comment("1.0.8");
         r.legacy_signature = true;
     },
     "the signed comment names version 1.0.8, not the offered 99.0.0"},
    {"PreReleaseOfferedAsTheRelease",
     [](Release& r, UpdaterOptions&) { r.trusted_comment = release_comment("1.1.0-rc.1"); },
     "names version 1.1.0-rc.1, not the offered 1.1.0"},
    {"PackageOfAnotherTarget",
     [](Release& r, UpdaterOptions&) {
         // Signed for another target, so the check compares the signed target with this build's.
         r.trusted_comment = release_comment("1.1.0", "linux-aarch64");
     },
     "the signed comment names target linux-aarch64, not linux-x86_64"},
    {"CommentOfAnotherForm",
     [](Release& r, UpdaterOptions&) { r.trusted_comment = "corvella test release"; },
     "has 3 words, not the 4"},
};

// Named after each case, as for the offers.
INSTANTIATE_TEST_SUITE_P(Signatures, RefusedBeforeTheDownloadTest,
                         ::testing::ValuesIn(BEFORE_DOWNLOAD_CASES),
                         [](const auto& case_info) { return case_info.param.name; });

// Refusals that may happen after the package is fetched; each must still leave the executable
// untouched.
const RefusalCase REFUSAL_CASES[] = {
    {"PackageChangedByOneByte",
     [](Release& r, UpdaterOptions&) {
         // Flips the lowest bit of the middle byte.
         r.spoil_package = [](std::string& p) { p[p.size() / 2] ^= 0x01; };
     },
     "signature is not valid"},
    {"TruncatedPackage",
     [](Release& r, UpdaterOptions&) {
         // Drops the last 10 bytes; the rest still fails verification.
         r.spoil_package = [](std::string& p) { p.resize(p.size() - 10); };
     },
     "signature is not valid"},
    {"PackageOverTheSizeCap", [](Release&, UpdaterOptions& o) { o.package_limits.max_bytes = 64; },
     "larger than 64 bytes"},
    {"PackageOverTheSizeCapWithoutALength",
     [](Release& r, UpdaterOptions& o) {
         // Without a Content-Length the 64-byte cap has to be enforced while the body arrives.
         o.package_limits.max_bytes = 64;
         r.package_answer.announce_length = false;
     },
     "larger than 64 bytes"},
    {"EndlessManifest",
     [](Release& r, UpdaterOptions&) { r.manifest_answer.ending = Answer::Ending::Endless; },
     "larger than 1048576 bytes"},
    {"ProgramOverItsCap", [](Release&, UpdaterOptions& o) { o.max_program_bytes = 8; },
     "larger than 8 bytes"},
    {"ManifestNotJson", [](Release& r, UpdaterOptions&) { r.manifest_text = "<html>oops"; },
     "not JSON"},
    {"ManifestWithoutThisPlatform",
     [](Release& r, UpdaterOptions&) {
         // Leaves only a darwin-x86_64 entry, so this build's platform has no package.
         r.edit_manifest = [](nlohmann::json& m) {
             m["platforms"] = {{"darwin-x86_64", m["platforms"].begin().value()}};
         };
     },
     "no package for linux-x86_64"},
    {"VersionNotSemantic", [](Release& r, UpdaterOptions&) { r.version = "1.1"; },
     "not a semantic version"},
    {"ManifestHttp404", [](Release& r, UpdaterOptions&) { r.manifest_answer.status = 404; },
     "HTTP 404"},
    {"ManifestHttp500", [](Release& r, UpdaterOptions&) { r.manifest_answer.status = 500; },
     "HTTP 500"},
    {"PackageHttp404", [](Release& r, UpdaterOptions&) { r.package_answer.status = 404; },
     "HTTP 404"},
    {"ServerStopsSendingMidPackage",
     [](Release& r, UpdaterOptions&) {
         // Sends 40 bytes and then nothing; the 2 s low-speed time from SetUp ends the transfer.
         r.package_answer.ending = Answer::Ending::Stall;
         r.package_answer.cut_after = 40;
     },
     "could not be fetched"},
    {"ServerClosesMidPackage",
     [](Release& r, UpdaterOptions&) {
         // Closes the connection after 40 bytes of the package.
         r.package_answer.ending = Answer::Ending::CloseEarly;
         r.package_answer.cut_after = 40;
     },
     "could not be fetched"},
    {"ArchiveWithDotDot",
     [](Release& r, UpdaterOptions&) {
         // Paths with ".." are refused, whether at the start or inside the path as below.
         r.package = make_tar_gz({file_entry("../corvella", new_program())});
     },
     "\"..\""},
    {"ArchiveWithDotDotInside",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("bin/../../corvella", new_program())});
     },
     "\"..\""},
    {"ArchiveWithAbsolutePath",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("/tmp/corvella", new_program())});
     },
     "absolute path"},
    {"ArchiveWithSymlink",
     [](Release& r, UpdaterOptions&) {
         // A symlink named like the program pointing at /bin/sh must be refused, not followed.
         r.package = make_tar_gz({link_entry(TarEntry::Kind::Symlink, "corvella", "/bin/sh")});
     },
     "holds a link"},
    {"ArchiveWithHardLink",
     [](Release& r, UpdaterOptions&) {
         // The program itself is fine; the second entry is a hard link to it.
         r.package = make_tar_gz({file_entry("corvella", new_program()),
                                  link_entry(TarEntry::Kind::Hardlink, "again", "corvella")});
     },
     "holds a link"},
    {"ArchiveWithFifo",
     [](Release& r, UpdaterOptions&) { r.package = make_tar_gz({fifo_entry("corvella")}); },
     "special file"},
    {"ArchiveWithTwoFiles",
     [](Release& r, UpdaterOptions&) {
         // Only one file may be in the package; "extra" makes two.
         r.package = make_tar_gz({file_entry("corvella", new_program()), file_entry("extra", "x")});
     },
     "more than one file"},
    {"ArchiveWithoutAFile",
     [](Release& r, UpdaterOptions&) { r.package = make_tar_gz({directory_entry("bin")}); },
     "holds no program"},
    {"ProgramInASubfolder",
     [](Release& r, UpdaterOptions&) {
         // A single file, but under bin/ rather than at the top.
         r.package = make_tar_gz({file_entry("bin/corvella", new_program())});
     },
     "not at its top level"},
    {"UntrustedCertificate",
     [](Release& r, UpdaterOptions&) { r.server_certificate = shared().untrusted; },
     "could not be fetched"},
    {"CertificateForAnotherHost",
     [](Release& r, UpdaterOptions&) { r.server_certificate = shared().other_host; },
     "could not be fetched"},
    {"SignedBytesThatAreNoArchive",
     [](Release& r, UpdaterOptions&) { r.package = "just some signed bytes"; },
     "not a readable .tar.gz archive"},
    {"EmptyProgram",
     [](Release& r, UpdaterOptions&) { r.package = make_tar_gz({file_entry("corvella", "")}); },
     "the update package's program is empty"},
    // libarchive reads an entry of holes as nothing at all.
    {"HugeEntryOfHoles",
     [](Release& r, UpdaterOptions&) {
         // 10 GiB declared as holes, which the refusal reports against the 536870912-byte cap.
         r.package = make_tar_gz({holes_entry("corvella", std::uint64_t{10} << 30)});
     },
     "larger than 536870912 bytes"},
    {"EntryOfHolesWithinTheCap",
     [](Release& r, UpdaterOptions&) {
         // 1 MiB of holes is within the cap, but reading yields 0 bytes, which disagrees with the
         // declared size.
         r.package = make_tar_gz({holes_entry("corvella", 1 << 20)});
     },
     "has 0 bytes, not the 1048576 its entry declares"},
    {"ShellScript",
     [](Release& r, UpdaterOptions&) {
         // A valid package whose program is a shell script, refused for not being an ELF file.
         r.package = make_tar_gz({file_entry("corvella", "#!/bin/sh\necho new\n")});
     },
     "not an executable of this machine: it is not an ELF file"},
    {"ProgramOfAnotherMachine",
     [](Release& r, UpdaterOptions&) {
         // EM_AARCH64 is 183; this build expects x86-64.
         r.package = make_tar_gz({file_entry("corvella", for_machine(new_program(), EM_AARCH64))});
     },
     "built for ELF machine 183, not x86-64"},
    {"TruncatedElfHeader",
     [](Release& r, UpdaterOptions&) {
         // 40 bytes are fewer than a full 64-bit ELF header.
         r.package = make_tar_gz({file_entry("corvella", new_program().substr(0, 40))});
     },
     "it is not an ELF file"},
};

// Named after each case, as above.
INSTANTIATE_TEST_SUITE_P(Refusals, UpdateRefusalTest, ::testing::ValuesIn(REFUSAL_CASES),
                         [](const auto& case_info) { return case_info.param.name; });

// The overall deadlines, on short real time: a server that sends a byte now
// and then (fast enough for the low-speed limit) is given up on at the
// deadline, while a slow transfer that keeps above the floor speed may take
// longer than the allowance.
class TransferDeadlineTest : public SelfUpdateTest {
  protected:
    // Runs the update; the outcome and the seconds it took.
    std::pair<std::string, double> timed_update() {
        // Wall time of the whole check and install, measured on the steady clock.
        const auto started = std::chrono::steady_clock::now();
        std::string outcome = run_update();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        return {std::move(outcome), took.count()};
    }

    // A release whose package (a program of `program_size` bytes) arrives
    // `piece` bytes every 100 ms, against a 1 s allowance and a floor of
    // 1 KiB/s.
    Release trickled_package(std::size_t program_size, std::size_t piece) {
        // The allowance is 1 s plus 1 s per 1024 bytes, so a 40 KiB package has about 41 s if it
        // keeps above 1 KiB/s.
        options_.package_limits.deadline = {.allowance = 1s, .floor_bytes_per_second = 1024};
        Release release;
        release.package =
            make_tar_gz({file_entry("corvella", program_printing("new", program_size))});
        // Trickle sends cut_after bytes every 100 ms, so 10 gives 100 B/s and 400 gives about 4
        // KB/s.
        release.package_answer.ending = Answer::Ending::Trickle;
        release.package_answer.cut_after = piece;
        return release;
    }
};

TEST_F(TransferDeadlineTest, ATricklingManifestEndsTheCheckAtItsDeadline) {
    // The manifest's overall deadline is 2 s.
    options_.manifest_limits.deadline = {.allowance = 2s};
    Release release;
    // 4096 padding bytes make sure the trickled manifest cannot arrive before the deadline.
    release.edit_manifest = [](nlohmann::json& m) { m["notes"] = std::string(4096, 'n'); };
    // Ten bytes a second: some 7 minutes for the whole manifest.
    release.manifest_answer.ending = Answer::Ending::Trickle;
    // One byte each 100 ms.
    release.manifest_answer.cut_after = 1;
    serve(release);
    const auto [outcome, seconds] = timed_update();
    EXPECT_EQ(outcome, "error: the update manifest at " + server_->url("/latest.json") +
                           " could not be fetched: it did not arrive within 2 s");
    // It waited the full 2 s deadline, and the upper bound leaves room for slow machines.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 10.0);
    expect_unchanged();
}

TEST_F(TransferDeadlineTest, APackageBelowTheFloorSpeedEndsAtItsDeadline) {
    // 100 bytes a second: the 1 s allowance is gone after about 1.1 s.
    serve(trickled_package(std::size_t{64} << 10, 10));
    const auto [outcome, seconds] = timed_update();
    EXPECT_EQ(outcome, "error: the update package at " + server_->url("/package.tar.gz") +
                           " could not be fetched: it did not arrive within 1 s plus 1 s per "
                           "1024 bytes");
    // Only an upper bound: the allowance grows with the bytes received, so the exact end time
    // varies.
    EXPECT_LT(seconds, 10.0);
    expect_unchanged();
}

TEST_F(TransferDeadlineTest, APackageAboveTheFloorSpeedMayOutlastTheAllowance) {
    // About 4 KiB a second, so some 5 s for the whole package.
    serve(trickled_package(std::size_t{40} << 10, 400));
    const auto [outcome, seconds] = timed_update();
    EXPECT_EQ(outcome, "installed 1.1.0");
    // More than the 1 s allowance passed and yet the install went through, because the speed
    // stayed above the floor.
    EXPECT_GT(seconds, 2.0);
    // The installed bytes are exactly the trickled program.
    EXPECT_EQ(read_bytes(executable_), program_printing("new", std::size_t{40} << 10));
}

}  // namespace
}  // namespace corvella_shell::framework::self_update
