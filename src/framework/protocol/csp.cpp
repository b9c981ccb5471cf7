/*
 * Builds the Content-Security-Policy for a served HTML page. parse_csp splits the build's policy
 * into directives, and replace_placeholders swaps each nonce placeholder for a fresh decimal
 * nonce. add_sources appends 'self', those nonces and the matching hash sources to script-src or
 * style-src, and serialize_csp joins the result. Script placeholders are replaced before style
 * ones, so nonces are drawn in that order. random_nonce fills 64 bits from getrandom.
 */
#include "framework/protocol/csp.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "base/panic.hpp"
#include "framework/api/protocol.hpp"

namespace corvella_shell::framework {
namespace {

// Tab, line feed, form feed, carriage return and space; any other byte, vertical tab included, is
// part of a word.
bool is_csp_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    // Each pass skips a run of spaces, then takes a run of non-spaces; trailing space yields an
    // empty run, which is dropped.
    while (at < text.size()) {
        while (at < text.size() && is_csp_space(text[at])) {
            ++at;
        }
        std::size_t end = at;
        while (end < text.size() && !is_csp_space(text[end])) {
            ++end;
        }
        if (end > at) {
            words.emplace_back(text.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

// Replaces each occurrence of `placeholder` by its own fresh nonce and
// returns the nonces in page order.
std::vector<std::uint64_t> replace_placeholders(std::string& html, std::string_view placeholder,
                                                const std::function<std::uint64_t()>& next_nonce) {
    std::vector<std::uint64_t> nonces;
    std::size_t at = 0;
    // Resuming after the inserted digits means replaced text is never rescanned; two placeholders
    // give two separate nonces in page order.
    while ((at = html.find(placeholder, at)) != std::string::npos) {
        std::uint64_t nonce = next_nonce();
        std::string text = std::to_string(nonce);
        html.replace(at, placeholder.size(), text);
        at += text.size();
        nonces.push_back(nonce);
    }
    return nonces;
}

// Exact, case-sensitive name match; when none exists, an empty directive is appended at the end.
// The reference stays valid only until the vector grows again.
CspDirective& directive_named(std::vector<CspDirective>& directives, std::string_view name) {
    auto found = std::find_if(directives.begin(), directives.end(),
                              [&](const CspDirective& d) { return d.name == name; });
    if (found != directives.end()) {
        return *found;
    }
    directives.push_back(CspDirective{std::string(name), {}});
    return directives.back();
}

void add_sources(std::vector<CspDirective>& directives, std::string_view name,
                 const std::vector<std::uint64_t>& nonces, std::span<const CspHash> hashes,
                 CspHashKind kind) {
    bool has_hashes = std::any_of(hashes.begin(), hashes.end(),
                                  [&](const CspHash& hash) { return hash.kind == kind; });
    // With nothing of this kind to add, the directive is left untouched or absent, so a page
    // without placeholders or hashes keeps the policy as written.
    if (nonces.empty() && !has_hashes) {
        return;
    }
    CspDirective& directive = directive_named(directives, name);
    // 'self' is appended at most once, after the sources the directive already had.
    if (std::find(directive.sources.begin(), directive.sources.end(), "'self'") ==
        directive.sources.end()) {
        directive.sources.emplace_back("'self'");
    }
    for (std::uint64_t nonce : nonces) {
        directive.sources.push_back("'nonce-" + std::to_string(nonce) + "'");
    }
    for (const CspHash& hash : hashes) {
        if (hash.kind == kind) {
            directive.sources.push_back(hash.source);
        }
    }
}

}  // namespace

std::vector<CspDirective> parse_csp(std::string_view policy) {
    std::vector<CspDirective> directives;
    std::size_t start = 0;
    // The <= lets a final segment without a trailing ";" be read; "a b; c;" gives segments "a b",
    // " c" and "", and the empty one is dropped.
    while (start <= policy.size()) {
        std::size_t end = policy.find(';', start);
        if (end == std::string_view::npos) {
            end = policy.size();
        }
        std::vector<std::string> words = split_words(policy.substr(start, end - start));
        if (!words.empty()) {
            // The first word is the name; the remaining words are its sources, kept in order,
            // duplicates included.
            CspDirective directive{std::move(words.front()), {}};
            directive.sources.assign(std::make_move_iterator(words.begin() + 1),
                                     std::make_move_iterator(words.end()));
            directives.push_back(std::move(directive));
        }
        start = end + 1;
    }
    return directives;
}

std::string serialize_csp(const std::vector<CspDirective>& directives) {
    std::string text;
    for (const CspDirective& directive : directives) {
        // The separator goes only between directives, so no directives give an empty value, which
        // means no header.
        if (!text.empty()) {
            text += "; ";
        }
        text += directive.name;
        for (const std::string& source : directive.sources) {
            text += ' ';
            text += source;
        }
    }
    return text;
}

ServedPage apply_csp(std::string_view policy, std::string_view html,
                     std::span<const CspHash> hashes,
                     const std::function<std::uint64_t()>& next_nonce) {
    ServedPage page{std::string(html), {}};
    std::vector<CspDirective> directives = parse_csp(policy);
    std::vector<std::uint64_t> script_nonces =
        replace_placeholders(page.html, SCRIPT_NONCE_PLACEHOLDER, next_nonce);
    // Example: policy "default-src 'none'", one script placeholder and nonce 7 give "default-src
    // 'none'; script-src 'self' 'nonce-7'".
    add_sources(directives, "script-src", script_nonces, hashes, CspHashKind::Script);
    std::vector<std::uint64_t> style_nonces =
        replace_placeholders(page.html, STYLE_NONCE_PLACEHOLDER, next_nonce);
    add_sources(directives, "style-src", style_nonces, hashes, CspHashKind::Style);
    page.policy = serialize_csp(directives);
    return page;
}

std::uint64_t random_nonce() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof value) {
        // getrandom may fill fewer bytes than asked, so the loop continues from the filled offset
        // until all 8 are set.
        ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any error but an interruption stops the program rather than returning a partly
            // filled value.
            panic("the system's random source failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    return value;
}

}  // namespace corvella_shell::framework
