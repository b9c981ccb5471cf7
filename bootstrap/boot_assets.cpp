/*
 * Serves the embedded boot files through the framework's asset interface. get looks a key up in
 * the generated file map and brotli-decodes it into a buffer sized from the stored decompressed
 * size. for_each hands out every slot's still-compressed bytes. page_hashes and
 * preconnect_addresses answer for a key through the page hash map. All four read the same
 * AssetTables through the pointer BootAssets holds, so those tables must outlive the object.
 */
#include "bootstrap/boot_assets.hpp"

#include <brotli/decode.h>

namespace corvella_shell::bootstrap {

std::optional<std::vector<std::uint8_t>> BootAssets::get(std::string_view key) const {
    const EmbeddedFile* file = tables_->files.find(key);
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(file->size);
    std::size_t decoded_size = bytes.size();
    // Decoding fails, rather than overruns, if the stored size were wrong.
    if (BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(), &decoded_size,
                                bytes.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
        decoded_size != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

void BootAssets::for_each(
    const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>& visit)
    const {
    for (const auto& slot : tables_->files.slots) {
        visit(slot.key, slot.value.compressed);
    }
}

std::vector<framework::CspHash> BootAssets::page_hashes(std::string_view key) const {
    std::vector<framework::CspHash> hashes;
    const auto append = [&hashes](std::span<const HashSource> sources) {
        for (const auto& source : sources) {
            hashes.push_back(framework::CspHash{source.kind, std::string(source.source)});
        }
    };
    // Global hash sources come first, then the page's own, so a key with no page entry still
    // receives the global ones.
    append(tables_->global_hashes);
    if (const auto* own = tables_->page_hashes.find(key)) {
        append(*own);
    }
    return hashes;
}

std::vector<std::string> BootAssets::preconnect_addresses(std::string_view key) const {
    // A key counts as a page only if it has an entry in page_hashes, so a script or image key gets
    // an empty list.
    if (tables_->page_hashes.find(key) == nullptr) {
        return {};  // not a page
    }
    return {tables_->preconnect.begin(), tables_->preconnect.end()};
}

}  // namespace corvella_shell::bootstrap
