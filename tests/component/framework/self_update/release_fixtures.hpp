#pragma once
// What the update tests serve: packages made with libarchive (also the
// unsafe kinds no release tool would make), signatures made by the real
// minisign tool, and manifests.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tls_test_server.hpp"

namespace corvella_shell::framework::testing_support {

struct TarEntry {
    // Holes: a sparse regular file of `declared_size` bytes that are all
    // holes, which reads as no bytes at all.
    enum class Kind { File, Directory, Symlink, Hardlink, Fifo, Holes };
    std::string path;
    Kind kind = Kind::File;
    std::string content;              // File
    std::string link_target;          // Symlink, Hardlink
    std::uint64_t declared_size = 0;  // Holes
};

TarEntry file_entry(std::string path, std::string content);
TarEntry directory_entry(std::string path);
TarEntry link_entry(TarEntry::Kind kind, std::string path, std::string target);
TarEntry fifo_entry(std::string path);
TarEntry holes_entry(std::string path, std::uint64_t declared_size);

// A gzip-compressed pax archive of `entries`, in order.
std::string make_tar_gz(const std::vector<TarEntry>& entries);

// The trusted comment that the release script signs for `version` and
// `target` (this build's when empty), with the package name the test server
// uses.
std::string release_comment(const std::string& version, const std::string& target = {});

// A program in this machine's executable format: the ELF header of the
// running test program followed by `rest` (it does not run).
std::string elf_program(const std::string& rest);

// A program that runs and prints `word` (at most 12 characters), followed
// by `padding_to` bytes or more of incompressible padding.
std::string program_printing(const std::string& word, std::size_t padding_to = 0);

// The signature file `minisign -S` writes for `bytes` with `secret_key`
// (legacy: the pre-hash-less form of `minisign -S -l`).
std::string minisign_signature(const std::string& bytes, const std::filesystem::path& secret_key,
                               const std::string& trusted_comment, bool legacy = false);

// A fresh unencrypted minisign key pair in `folder`: {public file, secret file}.
std::pair<std::filesystem::path, std::filesystem::path> minisign_key_pair(
    const std::filesystem::path& folder);

// A self-signed certificate and key for `host` in `folder`:
// {<name>.pem, <name>.key}.
std::pair<std::filesystem::path, std::filesystem::path> self_signed_certificate(
    const std::filesystem::path& folder, const std::string& name, const std::string& host);

std::string base64(const std::string& bytes);
std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// Runs a shell command line; throws when it fails.
void run_command(const std::string& command_line);

// A manifest offering `version` with the package at `url` for this build's
// platform entry.
nlohmann::json platform_manifest(const std::string& version, const std::string& url,
                                 const std::string& signature_file);

// Serves `package` at /package.tar.gz and a manifest offering it as
// `version` at /latest.json. The signature's comment should be
// release_comment(version).
void serve_release(TlsTestServer& server, const std::string& version, const std::string& package,
                   const std::string& signature_file);

}  // namespace corvella_shell::framework::testing_support
