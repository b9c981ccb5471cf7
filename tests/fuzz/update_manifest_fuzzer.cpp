// libFuzzer target for the update manifest reader (what the update endpoint
// serves).
//
// Properties:
// - any text reads or is refused with an error that says why;
// - what reads is what a general JSON reader sees: an object whose
//   "version" is a manifest version, and the text members "url" and
//   "signature" of this build's platform entry, or of the top level when
//   "platforms" has no entry for it;
// - the manifest written back, in the platform form and in the top-level
//   form, reads back to the same manifest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "framework/self_update/manifest.hpp"

namespace {

using namespace corvella_shell::framework::self_update;
using nlohmann::json;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n  text: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool holds_text(const json& object, const char* name, const std::string& value) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() && found->get<std::string>() == value;
}

void check_against_json_reader(std::string_view text, const UpdateManifest& manifest,
                               std::string_view target) {
    const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        fail("a manifest read from a text that is not a JSON object", text);
    }
    const auto version = document.find("version");
    if (version == document.end() || !version->is_string()) {
        fail("a manifest read without a version text", text);
    }
    const auto parsed = corvella_shell::parse_manifest_version(version->get<std::string>());
    if (!parsed || *parsed != manifest.version) {
        fail("the manifest's version is not the version text's", text);
    }
    const json* entry = &document;
    if (const auto platforms = document.find("platforms");
        platforms != document.end() && platforms->is_object()) {
        if (const auto own = platforms->find(std::string(target)); own != platforms->end()) {
            entry = &*own;
        }
    }
    if (!holds_text(*entry, "url", manifest.url) ||
        !holds_text(*entry, "signature", manifest.signature)) {
        fail("the package's address or signature is not the platform entry's", text);
    }
}

void check_written_back(std::string_view text, const UpdateManifest& manifest,
                        std::string_view target) {
    const std::string version = manifest.version.to_string();
    const json platform_form{
        {"version", version},
        {"platforms",
         {{std::string(target), {{"url", manifest.url}, {"signature", manifest.signature}}}}}};
    const json top_level_form{
        {"version", version}, {"url", manifest.url}, {"signature", manifest.signature}};
    for (const json& form : {platform_form, top_level_form}) {
        const auto again = parse_update_manifest(form.dump(), target);
        if (!again || again->version != manifest.version || again->url != manifest.url ||
            again->signature != manifest.signature) {
            fail("a manifest written back does not read back the same", text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view target = build_target();
    const auto manifest = parse_update_manifest(text, target);
    if (!manifest) {
        if (manifest.error().message.empty()) {
            fail("refused without saying why", text);
        }
        return 0;
    }
    check_against_json_reader(text, *manifest, target);
    check_written_back(text, *manifest, target);
    return 0;
}
