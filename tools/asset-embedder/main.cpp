// corvella-asset-embedder: turns the boot page's files into C++ constant data
// at build time, so that the program carries them compressed and finds them
// without building anything at start-up.
//
//   corvella-asset-embedder --output FILE.cpp [--script-hash KEY]... [--page KEY]...
//                           [--preconnect ADDRESS]... KEY=PATH...
//
// KEY is the path key a file is served under ("/boot.js"). --script-hash adds
// the file's SHA-256 hash source to the global script hashes; --page gives a
// page an entry of its own in the per-page hash map (with no sources: pages
// carry no inline script); --preconnect names an address that the pages
// connect to as soon as they run.

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compression.hpp"
#include "perfect_hash_builder.hpp"
#include "script_hash.hpp"

namespace {

using namespace corvella_shell::tools;

struct InputFile {
    std::string key;
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> compressed;
};

struct Arguments {
    std::filesystem::path output;
    std::vector<InputFile> files;
    std::vector<std::string> script_hash_keys;
    std::vector<std::string> page_keys;
    std::vector<std::string> preconnect;
};

[[noreturn]] void fail(std::string_view message) {
    fmt::print(stderr, "corvella-asset-embedder: {}\n", message);
    std::exit(1);
}

Arguments parse_arguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--output" && has_value) {
            arguments.output = argv[++i];
        } else if (argument == "--script-hash" && has_value) {
            arguments.script_hash_keys.emplace_back(argv[++i]);
        } else if (argument == "--page" && has_value) {
            arguments.page_keys.emplace_back(argv[++i]);
        } else if (argument == "--preconnect" && has_value) {
            arguments.preconnect.emplace_back(argv[++i]);
        } else if (const auto equals = argument.find('=');
                   equals != std::string_view::npos && argument.starts_with('/')) {
            arguments.files.push_back(InputFile{std::string(argument.substr(0, equals)),
                                                std::string(argument.substr(equals + 1)),
                                                {},
                                                {}});
        } else {
            fail(fmt::format("unexpected argument '{}'", argument));
        }
    }
    if (arguments.output.empty() || arguments.files.empty()) {
        fail(
            "usage: --output FILE.cpp [--script-hash KEY] [--page KEY] [--preconnect ADDRESS] "
            "KEY=PATH...");
    }
    return arguments;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        fail(fmt::format("cannot read {}", path.string()));
    }
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

const InputFile& file_for_key(const Arguments& arguments, std::string_view key) {
    for (const auto& file : arguments.files) {
        if (file.key == key) {
            return file;
        }
    }
    fail(fmt::format("no file is given for key '{}'", key));
}

// A C++ string literal holding exactly `text` (keys are plain ASCII paths and
// hash sources, but escape anything else rather than trust it).
std::string cpp_literal(std::string_view text) {
    std::string literal = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte >= 0x7f) {
            literal += fmt::format("\\{:03o}", byte);
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

PerfectHashLayout layout_for(const std::vector<std::string>& keys) {
    auto layout = build_perfect_hash(keys);
    if (!layout) {
        fail("keys are duplicated or no perfect hash was found");
    }
    return *layout;
}

std::string displacements_code(std::string_view name, const PerfectHashLayout& layout) {
    std::string code = fmt::format("constexpr Displacement {}[] = {{\n", name);
    for (const auto& displacement : layout.displacements) {
        code += fmt::format("    {{{}u, {}u}},\n", displacement.multiplier, displacement.offset);
    }
    return code + "};\n";
}

std::string files_code(const Arguments& arguments) {
    std::string code;
    std::vector<std::string> keys;
    for (std::size_t f = 0; f < arguments.files.size(); ++f) {
        code += fmt::format(
            "// {} ({} bytes, {} stored)\nalignas(8) constexpr std::uint8_t kFile{}[] = {{",
            arguments.files[f].key, arguments.files[f].bytes.size(),
            arguments.files[f].compressed.size(), f);
        for (std::size_t b = 0; b < arguments.files[f].compressed.size(); ++b) {
            code += fmt::format("{}0x{:02x},", b % 16 == 0 ? "\n    " : " ",
                                arguments.files[f].compressed[b]);
        }
        code += "\n};\n\n";
        keys.push_back(arguments.files[f].key);
    }
    const PerfectHashLayout layout = layout_for(keys);
    code += displacements_code("kFileDisplacements", layout);
    code += "constexpr FileMap::Slot kFileSlots[] = {\n";
    for (std::size_t key_index : layout.slot_keys) {
        code +=
            fmt::format("    {{{}, EmbeddedFile{{kFile{}, {}u}}}},\n", cpp_literal(keys[key_index]),
                        key_index, arguments.files[key_index].bytes.size());
    }
    code += fmt::format("}};\nconstexpr std::uint64_t kFileSeed = 0x{:016x}ULL;\n\n", layout.seed);
    return code;
}

std::string hashes_code(const Arguments& arguments) {
    std::string code = "constexpr HashSource kGlobalHashes[] = {\n";
    for (const auto& key : arguments.script_hash_keys) {
        const auto& file = file_for_key(arguments, key);
        code += fmt::format("    {{framework::CspHashKind::Script, {}}},\n",
                            cpp_literal(sha256_hash_source(file.bytes)));
    }
    code += "};\n\n";
    const PerfectHashLayout layout = layout_for(arguments.page_keys);
    code += displacements_code("kPageDisplacements", layout);
    code += "constexpr PageHashMap::Slot kPageSlots[] = {\n";
    for (std::size_t key_index : layout.slot_keys) {
        code += fmt::format("    {{{}, {{}}}},\n", cpp_literal(arguments.page_keys[key_index]));
    }
    code += fmt::format("}};\nconstexpr std::uint64_t kPageSeed = 0x{:016x}ULL;\n\n", layout.seed);
    return code;
}

// An array of no elements is not C++, so an empty list is an empty span.
std::string preconnect_code(const Arguments& arguments) {
    if (arguments.preconnect.empty()) {
        return "constexpr std::span<const std::string_view> kPreconnect;\n\n";
    }
    std::string code = "constexpr std::string_view kPreconnect[] = {\n";
    for (const auto& address : arguments.preconnect) {
        code += fmt::format("    {},\n", cpp_literal(address));
    }
    return code + "};\n\n";
}

std::string generated_source(const Arguments& arguments) {
    return fmt::format(
        "// Generated by corvella-asset-embedder when the program is built. Do not edit.\n"
        "#include \"bootstrap/boot_assets.hpp\"\n\n"
        "namespace corvella_shell::bootstrap {{\nnamespace {{\n\n"
        "{}{}{}"
        "constexpr AssetTables kTables{{\n"
        "    FileMap{{kFileSeed, kFileDisplacements, kFileSlots}},\n"
        "    kGlobalHashes,\n"
        "    PageHashMap{{kPageSeed, kPageDisplacements, kPageSlots}},\n"
        "    kPreconnect,\n"
        "}};\n\n"
        "}}  // namespace\n\n"
        "const AssetTables& embedded_boot_asset_tables() {{ return kTables; }}\n\n"
        "}}  // namespace corvella_shell::bootstrap\n",
        files_code(arguments), hashes_code(arguments), preconnect_code(arguments));
}

// Written beside the target and renamed over it, so that an interrupted run
// never leaves a half-written source behind.
void write_atomically(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        if (!stream.flush()) {
            fail(fmt::format("cannot write {}", temporary.string()));
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        fail(fmt::format("cannot replace {}: {}", path.string(), error.message()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments = parse_arguments(argc, argv);
    for (auto& file : arguments.files) {
        file.bytes = read_file(file.path);
        auto compressed = brotli_compress(file.bytes);
        if (!compressed) {
            fail(fmt::format("cannot compress {}", file.path.string()));
        }
        file.compressed = std::move(*compressed);
    }
    write_atomically(arguments.output, generated_source(arguments));
    return 0;
}
