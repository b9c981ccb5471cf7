/*
 * Turns the update endpoint's JSON text into an UpdateManifest. parse_update_manifest reads the
 * top-level version, package_entry picks the object that holds url and signature, and text_member
 * fetches each text field with an error naming the field and, for a platform entry, the target.
 * Parsing runs with exceptions off, so malformed JSON ends as an error result instead of a throw.
 * Each step returns at its first failure, so only one error is ever reported.
 */
#include "framework/self_update/manifest.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace corvella_shell::framework::self_update {
namespace {

using nlohmann::json;

// A missing member and one of the wrong type get separate messages. `where` follows the quoted
// name: "url" with " for linux-x86_64" gives: the update manifest has no "url" for linux-x86_64.
Result<std::string> text_member(const json& object, std::string_view name, std::string_view where) {
    if (!object.contains(name)) {
        return fail(fmt::format("the update manifest has no \"{}\"{}", name, where));
    }
    if (!object.at(name).is_string()) {
        return fail(fmt::format("the update manifest's \"{}\"{} is not text", name, where));
    }
    return object.at(name).get<std::string>();
}

// The object that holds `url` and `signature`: the platform entry when
// the manifest has one for `target`, otherwise the manifest itself.
Result<const json*> package_entry(const json& manifest, std::string_view target) {
    // A "platforms" object with no entry for `target` falls through to the top level. A
    // "platforms" that is not an object fails even when the top level has a url.
    if (manifest.contains("platforms")) {
        const json& platforms = manifest.at("platforms");
        if (!platforms.is_object()) {
            return fail("the update manifest's \"platforms\" is not an object");
        }
        if (platforms.contains(target)) {
            const json& entry = platforms.at(target);
            if (!entry.is_object()) {
                return fail(
                    fmt::format("the update manifest's entry for {} is not an object", target));
            }
            return &entry;
        }
    }
    // Only the presence of a top-level url is tested here; its type and the signature are checked
    // by the caller through text_member.
    if (!manifest.contains("url")) {
        return fail(fmt::format("the update manifest has no package for {}", target));
    }
    return &manifest;
}

}  // namespace

// Chosen at compile time, so a build for any other architecture stops with #error instead of
// asking for a package it cannot run.
std::string_view build_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
#error "no update target for this architecture"
#endif
}

Result<UpdateManifest> parse_update_manifest(std::string_view json_text, std::string_view target) {
    // With allow_exceptions false, a syntax error yields a discarded value, which is tested next.
    const json manifest = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
    if (manifest.is_discarded()) {
        return fail("the update manifest is not JSON");
    }
    if (!manifest.is_object()) {
        return fail("the update manifest is not a JSON object");
    }
    Result<std::string> version_text = text_member(manifest, "version", "");
    if (!version_text) {
        return std::unexpected(version_text.error());
    }
    Result<SemanticVersion> version = parse_manifest_version(*version_text);
    if (!version) {
        return fail(fmt::format("the update manifest's version \"{}\" is not a semantic version",
                                *version_text));
    }
    Result<const json*> entry = package_entry(manifest, target);
    if (!entry) {
        return std::unexpected(entry.error());
    }
    // The pointer comparison tells whether package_entry fell back to the manifest itself; only a
    // platform entry adds " for <target>" to the messages.
    const std::string where = *entry == &manifest ? "" : fmt::format(" for {}", target);
    Result<std::string> url = text_member(**entry, "url", where);
    if (!url) {
        return std::unexpected(url.error());
    }
    Result<std::string> signature = text_member(**entry, "signature", where);
    if (!signature) {
        return std::unexpected(signature.error());
    }
    return UpdateManifest{*std::move(version), *std::move(url), *std::move(signature)};
}

}  // namespace corvella_shell::framework::self_update
