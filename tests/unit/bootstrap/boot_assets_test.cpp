// The embedded boot page as the program carries it: the three files come back
// byte for byte, nothing else is found, and the script hash is the one the
// openssl tool computes for the served boot.js.

#include "bootstrap/boot_assets.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/protocol.hpp"

namespace corvella_shell::bootstrap {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    EXPECT_TRUE(stream) << path;
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string as_text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string run_command(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        output += buffer;
    }
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

const BootAssets& assets() {
    static const BootAssets embedded = embedded_boot_assets();
    return embedded;
}

TEST(BootAssets, GivesBackEachFileByteForByte) {
    const std::map<std::string, std::string> sources = {
        {"/index.html", BOOT_INDEX_HTML},
        {"/boot.js", BOOT_SCRIPT_E2E},
        {"/logo.png", BOOT_LOGO_PNG},
    };
    for (const auto& [key, path] : sources) {
        const auto bytes = assets().get(key);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_EQ(*bytes, read_file(path)) << key;
    }
}

TEST(BootAssets, FindsNoOtherKey) {
    for (const char* key : {"", "/", "index.html", "/index.htm", "/index.html/", "/Index.html",
                            "/INDEX.HTML", "/boot.js ", " /boot.js", "/boot.jss", "//boot.js",
                            "/logo.PNG", "/favicon.ico", "/index.html?x=1"}) {
        EXPECT_FALSE(assets().get(key).has_value()) << '"' << key << '"';
    }
    EXPECT_FALSE(assets().get(std::string_view("/boot.js\0", 9)).has_value());
}

TEST(BootAssets, IteratesTheThreeStoredFilesCompressed) {
    std::map<std::string, Bytes> decoded;
    assets().for_each([&](std::string_view key, std::span<const std::uint8_t> stored) {
        Bytes out(64 * 1024);
        std::size_t size = out.size();
        ASSERT_EQ(BrotliDecoderDecompress(stored.size(), stored.data(), &size, out.data()),
                  BROTLI_DECODER_RESULT_SUCCESS);
        out.resize(size);
        EXPECT_LT(stored.size(), size) << key;
        decoded.emplace(key, std::move(out));
    });
    ASSERT_EQ(decoded.size(), 3u);
    for (const auto& [key, bytes] : decoded) {
        EXPECT_EQ(assets().get(key), bytes) << key;
    }
}

TEST(BootAssets, ScriptHashIsTheSha256OfTheServedBootScript) {
    const std::string expected =
        "'sha256-" +
        run_command("openssl dgst -sha256 -binary '" BOOT_SCRIPT_E2E "' | openssl base64 -A") + "'";
    ASSERT_EQ(expected.size(), 53u);

    const auto hashes = assets().page_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].kind, framework::CspHashKind::Script);
    EXPECT_EQ(hashes[0].source, expected);
}

TEST(BootAssets, PagesWithoutAnEntryGetTheGlobalHashesOnly) {
    EXPECT_EQ(assets().page_hashes("/boot.js").size(), 1u);
    EXPECT_EQ(assets().page_hashes("/nothing.html").size(), 1u);
}

// The page's first request goes to the console, so its connection is opened
// while the page loads; the other files start no connection.
TEST(BootAssets, ThePageConnectsEarlyToTheConsoleItFallsBackTo) {
    EXPECT_EQ(assets().preconnect_addresses("/index.html"),
              std::vector<std::string>{"https://corvella.test/"});
    for (const char* key : {"/boot.js", "/logo.png", "/nothing.html"}) {
        EXPECT_TRUE(assets().preconnect_addresses(key).empty()) << key;
    }
}

// The variants differ only in the console address that boot.js falls back to.
TEST(BootAssets, EachVariantFallsBackToItsOwnConsole) {
    const std::string e2e = as_text(read_file(BOOT_SCRIPT_E2E));
    const std::string product = as_text(read_file(BOOT_SCRIPT_PRODUCT));
    const std::string e2e_line = "const FALLBACK_REMOTE = \"https://corvella.test/\";";
    const std::string product_line =
        std::string("const FALLBACK_REMOTE = \"") + PRODUCT_CONSOLE_URL + "\";";
    ASSERT_NE(e2e.find(e2e_line), std::string::npos);
    ASSERT_NE(product.find(product_line), std::string::npos);
    std::string product_as_e2e = product;
    product_as_e2e.replace(product.find(product_line), product_line.size(), e2e_line);
    EXPECT_EQ(product_as_e2e, e2e);
}

// The asset protocol fills the style element's nonce; the page has no inline
// script, so it needs no script nonce.
TEST(BootAssets, PageCarriesOneStyleNoncePlaceholderAndNoInlineScript) {
    const std::string page = as_text(read_file(BOOT_INDEX_HTML));
    const std::string placeholder(framework::STYLE_NONCE_PLACEHOLDER);
    const auto style = page.find("<style nonce=\"" + placeholder + "\">");
    ASSERT_NE(style, std::string::npos);
    EXPECT_EQ(page.find(placeholder, style + 8 + placeholder.size()), std::string::npos);
    EXPECT_EQ(page.find(framework::SCRIPT_NONCE_PLACEHOLDER), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<script src=\"boot.js\" defer></script>"), std::string::npos);
}

}  // namespace
}  // namespace corvella_shell::bootstrap
