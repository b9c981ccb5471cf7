// The self-update facility end to end without a window: manifests and
// packages from a local HTTPS server, signatures from the real minisign
// tool, installs into a folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "framework/self_update/base64.hpp"
#include "framework/self_update/updater.hpp"
#include "process_runner.hpp"
#include "release_fixtures.hpp"
#include "tls_test_server.hpp"
#include "update_flow.hpp"

namespace corvella_shell::framework::self_update {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const std::filesystem::path TEST_KEYS = CORVELLA_TEST_KEYS;
constexpr const char* RUNNING_VERSION = "1.0.9";
constexpr const char* OLD_PROGRAM = "#!/bin/sh\necho old\n";
constexpr const char* NEW_PROGRAM = "#!/bin/sh\necho new\n";

// Certificates and a second key pair, made once for the whole program.
struct SharedFixtures {
    TempFolder folder;
    std::pair<std::filesystem::path, std::filesystem::path> trusted;
    std::pair<std::filesystem::path, std::filesystem::path> untrusted;
    std::pair<std::filesystem::path, std::filesystem::path> other_host;
    std::filesystem::path ca_file;
    std::pair<std::filesystem::path, std::filesystem::path> other_key;

    SharedFixtures() {
        trusted = self_signed_certificate(folder.path(), "trusted", "localhost");
        untrusted = self_signed_certificate(folder.path(), "untrusted", "localhost");
        other_host = self_signed_certificate(folder.path(), "other-host", "other.test");
        ca_file = folder.path() / "ca.pem";
        write_bytes(ca_file, read_bytes(trusted.first) + read_bytes(other_host.first));
        other_key = minisign_key_pair(folder.path());
    }
};

const SharedFixtures& shared() {
    static const SharedFixtures fixtures;
    return fixtures;
}

// One release as the tests serve it; cases spoil one part of it.
struct Release {
    std::string version = "1.1.0";
    std::string package = make_tar_gz({file_entry("corvella", NEW_PROGRAM)});
    std::filesystem::path secret_key = TEST_KEYS / "minisign.key";
    bool legacy_signature = false;
    // Applied to the signature file after signing.
    std::function<void(std::string&)> spoil_signature;
    // Applied to the package after signing.
    std::function<void(std::string&)> spoil_package;
    // Replaces the manifest's text when set.
    std::optional<std::string> manifest_text;
    std::function<void(nlohmann::json&)> edit_manifest;
    Answer package_answer;
    Answer manifest_answer;
    // The server's certificate and key, when not the trusted one.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> server_certificate;
};

const MinisignPublicKey& test_key() {
    static const MinisignPublicKey key =
        *parse_public_key_file(read_bytes(TEST_KEYS / "minisign.pub"));
    return key;
}

// Writes `key_id` into the signature line of a signature file (its bytes 2
// to 9), leaving the signature itself as it was.
void put_key_id(std::string& signature_file, const KeyId& key_id) {
    const std::size_t start = signature_file.find('\n') + 1;
    const std::size_t end = signature_file.find('\n', start);
    std::string line = *decode_base64(signature_file.substr(start, end - start));
    line.replace(2, key_id.size(), reinterpret_cast<const char*>(key_id.data()), key_id.size());
    signature_file.replace(start, end - start, base64(line));
}

class SelfUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        executable_ = folder_.path() / "corvella";
        write_bytes(executable_, OLD_PROGRAM);
        chmod(executable_.c_str(), 0751);
        options_.executable = executable_;
        options_.ca_file = shared().ca_file;
        options_.package_limits.low_speed_time = 2s;
        server_ = std::make_unique<TlsTestServer>(shared().trusted.first, shared().trusted.second);
    }

    void serve(Release release) {
        if (release.server_certificate) {
            server_ = std::make_unique<TlsTestServer>(release.server_certificate->first,
                                                      release.server_certificate->second);
        }
        std::string signature = minisign_signature(
            release.package, release.secret_key, "corvella test release", release.legacy_signature);
        if (release.spoil_signature) {
            release.spoil_signature(signature);
        }
        if (release.spoil_package) {
            release.spoil_package(release.package);
        }
        nlohmann::json manifest =
            platform_manifest(release.version, server_->url("/package.tar.gz"), signature);
        if (release.edit_manifest) {
            release.edit_manifest(manifest);
        }
        release.package_answer.body = release.package;
        release.manifest_answer.body = release.manifest_text.value_or(manifest.dump());
        server_->route("/package.tar.gz", release.package_answer);
        server_->route("/latest.json", release.manifest_answer);
    }

    std::string run_update() {
        const UpdaterSettings settings{.endpoints = {server_->url("/latest.json")},
                                       .public_key = test_key()};
        Result<std::unique_ptr<UpdateChecker>> checker =
            make_update_checker(settings, RUNNING_VERSION, options_);
        if (!checker) {
            return "error: " + checker.error().display();
        }
        return check_and_install(*std::move(checker));
    }

    // Only the executable is left in its folder: no staged file survives.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    void expect_unchanged() const {
        EXPECT_EQ(read_bytes(executable_), OLD_PROGRAM);
        EXPECT_EQ(std::filesystem::status(executable_).permissions(), std::filesystem::perms(0751));
        EXPECT_EQ(folder_names(), std::vector<std::string>{"corvella"});
    }

    TempFolder folder_;
    std::filesystem::path executable_;
    UpdaterOptions options_;
    std::unique_ptr<TlsTestServer> server_;
};

TEST_F(SelfUpdateTest, InstallsANewerVersionInPlaceOfTheExecutable) {
    serve(Release{});
    EXPECT_EQ(run_update(), "installed 1.1.0");
    EXPECT_EQ(read_bytes(executable_), NEW_PROGRAM);
    EXPECT_EQ(std::filesystem::status(executable_).permissions(), std::filesystem::perms(0751));
    EXPECT_EQ(folder_names(), std::vector<std::string>{"corvella"});
}

// A killed install leaves its staged files; the next one clears them.
TEST_F(SelfUpdateTest, AnInstallRemovesWhatAKilledOneLeft) {
    write_bytes(folder_.path() / ".corvella.update-package-a1b2c3", "half a package");
    write_bytes(folder_.path() / ".corvella.update-program-d4e5f6", "half a program");
    write_bytes(folder_.path() / ".other.update-package-a1b2c3", "not ours");
    serve(Release{});
    EXPECT_EQ(run_update(), "installed 1.1.0");
    std::vector<std::string> names = folder_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.update-package-a1b2c3", "corvella"}));
}

struct OfferCase {
    std::string name;
    std::function<void(Release&)> arrange;
    std::string outcome;
};

class UpdateOfferTest : public SelfUpdateTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(UpdateOfferTest, FindsWhatTheManifestOffers) {
    Release release;
    GetParam().arrange(release);
    serve(release);
    EXPECT_EQ(run_update(), GetParam().outcome);
    if (GetParam().outcome == "no update") {
        EXPECT_EQ(server_->requests(), std::vector<std::string>{"/latest.json"});
        expect_unchanged();
    } else {
        EXPECT_EQ(read_bytes(executable_), NEW_PROGRAM);
    }
}

const OfferCase OFFER_CASES[] = {
    {"EqualVersion", [](Release& r) { r.version = "1.0.9"; }, "no update"},
    {"OlderVersion", [](Release& r) { r.version = "1.0.8"; }, "no update"},
    {"PreReleaseOfTheRunningVersion", [](Release& r) { r.version = "1.0.9-rc.1"; }, "no update"},
    {"BuildMetadataOnly", [](Release& r) { r.version = "1.0.9+build.7"; }, "no update"},
    {"LeadingV", [](Release& r) { r.version = "v1.1.0"; }, "installed 1.1.0"},
    {"PatchAbove", [](Release& r) { r.version = "1.0.10"; }, "installed 1.0.10"},
    {"LegacySignature", [](Release& r) { r.legacy_signature = true; }, "installed 1.1.0"},
    {"TopLevelPackage",
     [](Release& r) {
         r.edit_manifest = [](nlohmann::json& m) {
             nlohmann::json entry = m["platforms"].begin().value();
             m.erase("platforms");
             m["url"] = entry["url"];
             m["signature"] = entry["signature"];
         };
     },
     "installed 1.1.0"},
    {"PlatformEntryOverTopLevel",
     [](Release& r) {
         r.edit_manifest = [](nlohmann::json& m) { m["url"] = "https://localhost:1/elsewhere"; };
     },
     "installed 1.1.0"},
    {"DotSlashEntries",
     [](Release& r) {
         r.package = make_tar_gz({directory_entry("./"), file_entry("./corvella", NEW_PROGRAM)});
     },
     "installed 1.1.0"},
};

INSTANTIATE_TEST_SUITE_P(Offers, UpdateOfferTest, ::testing::ValuesIn(OFFER_CASES),
                         [](const auto& case_info) { return case_info.param.name; });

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
    GetParam().arrange(release, options_);
    serve(release);
    const std::string outcome = run_update();
    EXPECT_TRUE(outcome.starts_with("error: ")) << outcome;
    EXPECT_NE(outcome.find(GetParam().error), std::string::npos) << outcome;
    expect_unchanged();
}

const RefusalCase REFUSAL_CASES[] = {
    {"PackageChangedByOneByte",
     [](Release& r, UpdaterOptions&) {
         r.spoil_package = [](std::string& p) { p[p.size() / 2] ^= 0x01; };
     },
     "signature is not valid"},
    {"TruncatedPackage",
     [](Release& r, UpdaterOptions&) {
         r.spoil_package = [](std::string& p) { p.resize(p.size() - 10); };
     },
     "signature is not valid"},
    {"WrongKeyId", [](Release& r, UpdaterOptions&) { r.secret_key = shared().other_key.second; },
     "was made with key"},
    {"AnotherKeyUnderOurKeyId",
     [](Release& r, UpdaterOptions&) {
         r.secret_key = shared().other_key.second;
         r.spoil_signature = [](std::string& file) { put_key_id(file, test_key().key_id); };
     },
     "signature is not valid"},
    {"TamperedTrustedComment",
     [](Release& r, UpdaterOptions&) {
         r.spoil_signature = [](std::string& file) {
             const std::size_t at = file.find("corvella test release");
             file.replace(at, 8, "CORVELLA");
         };
     },
     "trusted comment is not signed"},
    {"SignatureNotBase64",
     [](Release& r, UpdaterOptions&) {
         r.edit_manifest = [](nlohmann::json& m) {
             m["platforms"].begin().value()["signature"] = "not base64 at all!";
         };
     },
     "not Base64"},
    {"PackageOverTheSizeCap", [](Release&, UpdaterOptions& o) { o.package_limits.max_bytes = 64; },
     "larger than 64 bytes"},
    {"PackageOverTheSizeCapWithoutALength",
     [](Release& r, UpdaterOptions& o) {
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
         r.package_answer.ending = Answer::Ending::Stall;
         r.package_answer.cut_after = 40;
     },
     "could not be fetched"},
    {"ServerClosesMidPackage",
     [](Release& r, UpdaterOptions&) {
         r.package_answer.ending = Answer::Ending::CloseEarly;
         r.package_answer.cut_after = 40;
     },
     "could not be fetched"},
    {"ArchiveWithDotDot",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("../corvella", NEW_PROGRAM)});
     },
     "\"..\""},
    {"ArchiveWithDotDotInside",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("bin/../../corvella", NEW_PROGRAM)});
     },
     "\"..\""},
    {"ArchiveWithAbsolutePath",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("/tmp/corvella", NEW_PROGRAM)});
     },
     "absolute path"},
    {"ArchiveWithSymlink",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({link_entry(TarEntry::Kind::Symlink, "corvella", "/bin/sh")});
     },
     "holds a link"},
    {"ArchiveWithHardLink",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("corvella", NEW_PROGRAM),
                                  link_entry(TarEntry::Kind::Hardlink, "again", "corvella")});
     },
     "holds a link"},
    {"ArchiveWithFifo",
     [](Release& r, UpdaterOptions&) { r.package = make_tar_gz({fifo_entry("corvella")}); },
     "special file"},
    {"ArchiveWithTwoFiles",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("corvella", NEW_PROGRAM), file_entry("extra", "x")});
     },
     "more than one file"},
    {"ArchiveWithoutAFile",
     [](Release& r, UpdaterOptions&) { r.package = make_tar_gz({directory_entry("bin")}); },
     "holds no program"},
    {"ProgramInASubfolder",
     [](Release& r, UpdaterOptions&) {
         r.package = make_tar_gz({file_entry("bin/corvella", NEW_PROGRAM)});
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
};

INSTANTIATE_TEST_SUITE_P(Refusals, UpdateRefusalTest, ::testing::ValuesIn(REFUSAL_CASES),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace corvella_shell::framework::self_update
