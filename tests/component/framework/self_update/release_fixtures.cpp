/*
 * Builds release fixtures for the self-update tests. Packages are gzip-compressed tar archives
 * made in memory with libarchive, signed by running minisign and served over TLS with a
 * self-signed certificate made by openssl. serve_release publishes the package and a JSON manifest
 * that holds its URL and base64 signature on a TlsTestServer. Test programs are made by patching a
 * word into a prebuilt program and padding it with seeded pseudo-random bytes. The command helpers
 * throw when a command fails, while read_bytes returns an empty string for a file it cannot read.
 */
#include "release_fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

#include "framework/facilities/file_io.hpp"
#include "framework/self_update/manifest.hpp"
#include "framework/self_update/program_format.hpp"

namespace corvella_shell::framework::testing_support {
namespace {

// libarchive write callback. It appends each block to the std::string passed as client data and
// reports every byte as written.
la_ssize_t append_to_string(archive*, void* user, const void* buffer, size_t length) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// Maps an entry kind to a libarchive file type. Holes is a regular file with a sparse map, and
// kinds not listed, such as File and Hardlink, fall to the regular type.
mode_t file_type(TarEntry::Kind kind) {
    switch (kind) {
        case TarEntry::Kind::Directory:
            return AE_IFDIR;
        case TarEntry::Kind::Symlink:
            return AE_IFLNK;
        case TarEntry::Kind::Fifo:
            return AE_IFIFO;
        case TarEntry::Kind::Holes:
            return AE_IFREG;
        default:
            return AE_IFREG;
    }
}

void write_entry(archive* writer, const TarEntry& item) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.path.c_str());
    archive_entry_set_filetype(entry.get(), file_type(item.kind));
    // Every entry gets mode 0755, whatever its kind.
    archive_entry_set_perm(entry.get(), 0755);
    if (item.kind == TarEntry::Kind::Symlink) {
        archive_entry_set_symlink(entry.get(), item.link_target.c_str());
    }
    if (item.kind == TarEntry::Kind::Hardlink) {
        archive_entry_set_hardlink(entry.get(), item.link_target.c_str());
    }
    if (item.kind == TarEntry::Kind::File) {
        // Only File entries get a size from their content. Directories, links and FIFOs are
        // written with none.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
    }
    if (item.kind == TarEntry::Kind::Holes) {
        // One empty data region at the end: everything before it is a hole.
        const auto size = static_cast<la_int64_t>(item.declared_size);
        archive_entry_set_size(entry.get(), size);
        archive_entry_sparse_add_entry(entry.get(), size, 0);
    }
    archive_write_header(writer, entry.get());
    if (item.kind == TarEntry::Kind::File) {
        archive_write_data(writer, item.content.data(), item.content.size());
    }
    if (item.kind == TarEntry::Kind::Holes) {
        // libarchive writes the sparse map with the entry's first data.
        archive_write_data(writer, "", 0);
    }
}

// The marker in front of the word that word_program.cpp prints.
constexpr std::string_view WORD_MARKER = "corvella-test-word:";
// Longest word the slot holds. The slot is MAX_WORD + 1 bytes, so a NUL always ends the word.
constexpr std::size_t MAX_WORD = 12;

}  // namespace

TarEntry file_entry(std::string path, std::string content) {
    return TarEntry{std::move(path), TarEntry::Kind::File, std::move(content), {}};
}

TarEntry directory_entry(std::string path) {
    return TarEntry{std::move(path), TarEntry::Kind::Directory, {}, {}};
}

TarEntry link_entry(TarEntry::Kind kind, std::string path, std::string target) {
    return TarEntry{std::move(path), kind, {}, std::move(target)};
}

TarEntry fifo_entry(std::string path) {
    return TarEntry{std::move(path), TarEntry::Kind::Fifo, {}, {}};
}

TarEntry holes_entry(std::string path, std::uint64_t declared_size) {
    // Content and target stay empty; only the declared size is given.
    return TarEntry{std::move(path), TarEntry::Kind::Holes, {}, {}, declared_size};
}

std::string release_comment(const std::string& version, const std::string& target) {
    // An empty target stands for this build's own target. The result is the program name, version,
    // target and package.tar.gz, separated by spaces.
    return "corvella " + version + " " +
           (target.empty() ? std::string(self_update::build_target()) : target) + " package.tar.gz";
}

std::string elf_program(const std::string& rest) {
    // Copies the first program_header_size() bytes of the running executable, so the result starts
    // with this machine's own header, then appends rest.
    std::string header(self_update::program_header_size(), '\0');
    std::ifstream("/proc/self/exe", std::ios::binary)
        .read(header.data(), static_cast<std::streamsize>(header.size()));
    return header + rest;
}

std::string program_printing(const std::string& word, std::size_t padding_to) {
    // A longer word would overrun the slot after the marker.
    if (word.size() > MAX_WORD) {
        throw std::invalid_argument("the word program prints at most 12 characters");
    }
    std::string program = read_bytes(CORVELLA_WORD_PROGRAM);
    const std::size_t marker = program.find(WORD_MARKER);
    if (marker == std::string::npos) {
        throw std::runtime_error("the word program holds no word marker");
    }
    std::string slot = word;
    // Pads with NULs to 13 bytes. For example, "new" becomes those three letters plus ten NULs,
    // which overwrite any longer word left in the slot.
    slot.resize(MAX_WORD + 1, '\0');
    // Replaces exactly slot.size() bytes, so the program's length and offsets stay the same.
    program.replace(marker + WORD_MARKER.size(), slot.size(), slot);
    // Fixed seed: every call appends the same padding bytes.
    std::mt19937_64 bytes(7);
    // Appends 8 bytes at a time, so the result can exceed padding_to by up to 7 bytes.
    while (program.size() < padding_to) {
        const std::uint64_t chunk = bytes();
        program.append(reinterpret_cast<const char*>(&chunk), sizeof chunk);
    }
    return program;
}

std::string make_tar_gz(const std::vector<TarEntry>& entries) {
    std::string bytes;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                   archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    // pax_restricted writes plain ustar headers and adds pax extensions only when an entry needs
    // them, such as for the sparse map.
    archive_write_set_format_pax_restricted(writer.get());
    // A last block of 1 byte ends the output right after the data, with no padding to a full tar
    // block.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    // No open or close callbacks. The output goes into bytes, which is declared before writer and
    // so outlives it.
    archive_write_open(writer.get(), &bytes, nullptr, append_to_string, nullptr);
    for (const TarEntry& entry : entries) {
        write_entry(writer.get(), entry);
    }
    // Closing flushes the archive trailer and the gzip stream into bytes before it is returned.
    archive_write_close(writer.get());
    return bytes;
}

void run_command(const std::string& command_line) {
    // Any non-zero status, including a command that could not be started, throws with the command
    // line.
    if (std::system(command_line.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command_line);
    }
}

std::string minisign_signature(const std::string& bytes, const std::filesystem::path& secret_key,
                               const std::string& trusted_comment, bool legacy) {
    // mkdtemp replaces the Xs in place and creates the folder, so the template has to be a
    // writable array.
    char folder_template[] = "/tmp/corvella-sign-XXXXXX";
    const std::filesystem::path folder = mkdtemp(folder_template);
    write_bytes(folder / "package", bytes);
    // -l selects the legacy signature and -t sets the trusted comment. Every argument is wrapped
    // in single quotes, so none may contain one. stdin comes from /dev/null, so a password prompt
    // reads end of file instead of waiting.
    run_command("minisign -S -q " + std::string(legacy ? "-l " : "") + "-s '" +
                secret_key.string() + "' -m '" + (folder / "package").string() + "' -x '" +
                (folder / "package.minisig").string() + "' -t '" + trusted_comment +
                "' </dev/null >/dev/null");
    std::string signature = read_bytes(folder / "package.minisig");
    std::filesystem::remove_all(folder);
    return signature;
}

std::pair<std::filesystem::path, std::filesystem::path> minisign_key_pair(
    const std::filesystem::path& folder) {
    const std::filesystem::path public_key = folder / "other.pub";
    const std::filesystem::path secret_key = folder / "other.key";
    // -W makes the key pair without a password, and -f overwrites a pair already in the folder.
    run_command("minisign -G -W -f -p '" + public_key.string() + "' -s '" + secret_key.string() +
                "' </dev/null >/dev/null");
    return {public_key, secret_key};
}

std::pair<std::filesystem::path, std::filesystem::path> self_signed_certificate(
    const std::filesystem::path& folder, const std::string& name, const std::string& host) {
    const std::filesystem::path certificate = folder / (name + ".pem");
    const std::filesystem::path key = folder / (name + ".key");
    // A P-256 key without passphrase (-nodes), valid for two days, with host as both the common
    // name and a DNS subject alternative name. Like the other commands, the values must not
    // contain a single quote.
    run_command(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-days 2 -subj '/CN=" +
        host + "' -addext 'subjectAltName=DNS:" + host + "' -keyout '" + key.string() + "' -out '" +
        certificate.string() + "' 2>/dev/null");
    return {certificate, key};
}

std::string base64(const std::string& bytes) {
    // The encoded length counts the terminating NUL that sodium_bin2base64 writes, and the resize
    // below drops it.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::string read_bytes(const std::filesystem::path& file) {
    // Reads up to 1 GiB. A read that fails gives an empty string instead of an error.
    return facilities::read_file(file, std::size_t{1} << 30).value_or("");
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"),
                                                           std::fclose);
    // Throws if the file cannot be opened or if the write is short. The unique_ptr closes the file
    // either way.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

nlohmann::json platform_manifest(const std::string& version, const std::string& url,
                                 const std::string& signature_file) {
    // The signature file's contents go into the manifest base64-encoded, listed under this build's
    // target only.
    nlohmann::json entry = {{"url", url}, {"signature", base64(signature_file)}};
    return {{"version", version},
            {"notes", "test release"},
            {"pub_date", "2024-01-01T00:00:00Z"},
            {"platforms", {{std::string(self_update::build_target()), entry}}}};
}

void serve_release(TlsTestServer& server, const std::string& version, const std::string& package,
                   const std::string& signature_file) {
    server.route("/package.tar.gz", Answer{.body = package});
    // The manifest's url points back at this same server's package route.
    server.route(
        "/latest.json",
        Answer{
            .body =
                platform_manifest(version, server.url("/package.tar.gz"), signature_file).dump()});
}

}  // namespace corvella_shell::framework::testing_support
