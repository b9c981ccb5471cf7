// Domain to ASCII: UTS #46 processing through ICU, then the checks that keep
// characters with a meaning in URLs out of domains.

#include <unicode/uidna.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <array>
#include <memory>

#include "url/characters.hpp"
#include "url/host.hpp"
#include "url/url.hpp"

namespace corvella_shell::url {

namespace {

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

// One converter per mode and thread: opening one costs more than a
// conversion, and a UIDNA object is not to be shared between threads.
const UIDNA* converter(bool be_strict) {
    auto open = [](std::uint32_t options) {
        UErrorCode status = U_ZERO_ERROR;
        IdnaHandle handle(uidna_openUTS46(options, &status));
        return U_SUCCESS(status) ? std::move(handle) : IdnaHandle();
    };
    constexpr std::uint32_t kOptions = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                       UIDNA_NONTRANSITIONAL_TO_ASCII |
                                       UIDNA_NONTRANSITIONAL_TO_UNICODE;
    thread_local const IdnaHandle lenient = open(kOptions);
    thread_local const IdnaHandle strict = open(kOptions | UIDNA_USE_STD3_RULES);
    return be_strict ? strict.get() : lenient.get();
}

// Errors that ICU always reports but that only strict processing counts:
// hyphen placement (CheckHyphens) and DNS lengths (VerifyDnsLength).
constexpr std::uint32_t kStrictOnlyErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

bool is_ascii(std::string_view domain) {
    for (const char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// ICU before 74 carries the UTS #46 table of Unicode 15.0. Browsers follow
// the later table, which maps a few characters differently and ignores the
// invisible format characters instead of refusing them; bring the input in
// line with it before ICU sees it.
struct NewerMapping {
    char32_t from;
    std::string_view to;  // UTF-8
};

constexpr std::array<NewerMapping, 8> kNewerMappings{{
    {0x1E9E, "\u00DF"},   // capital sharp s: sharp s, not "ss"
    {0x04C0, "\u04CF"},   // Cyrillic palochka: its small form
    {0x2183, "\u2184"},   // reversed Roman numeral one hundred: small form
    {0x2F868, "\u36FC"},  // CJK compatibility ideographs that the old
    {0x2F874, "\u5F53"},  // table refused: their canonical ideographs
    {0x2F91F, "\U000243AB"},
    {0x2F95F, "\u7AEE"},
    {0x2F9BF, "\u45D7"},
}};

bool is_newly_ignored(char32_t code_point) {
    return code_point == 0x180E ||
           (code_point >= 0x2061 && code_point <= 0x206F && code_point != 0x2065);
}

std::string apply_newer_idna_mappings(std::string_view domain) {
    if (U_ICU_VERSION_MAJOR_NUM >= 74) {
        return std::string(domain);
    }
    std::string out;
    out.reserve(domain.size());
    std::size_t offset = 0;
    while (offset < domain.size()) {
        const std::size_t start = offset;
        const char32_t code_point = detail::next_code_point(domain, offset);
        if (is_newly_ignored(code_point)) {
            continue;
        }
        const auto mapping =
            std::find_if(kNewerMappings.begin(), kNewerMappings.end(),
                         [&](const NewerMapping& m) { return m.from == code_point; });
        if (mapping != kNewerMappings.end()) {
            out += mapping->to;
        } else {
            out.append(domain.substr(start, offset - start));
        }
    }
    return out;
}

// ICU rewrites its output label by label in place, which costs time
// quadratic in the number of labels. A DNS name holds at most 253 ASCII
// characters, so a domain that needs IDNA processing and is this long can
// never resolve; refusing it keeps hostile addresses from stalling the parser.
constexpr std::size_t kMaxInternationalDomainBytes = 4096;

std::optional<std::string> uts46_to_ascii(std::string_view domain, bool be_strict) {
    const UIDNA* idna = converter(be_strict);
    if (idna == nullptr || domain.size() > kMaxInternationalDomainBytes) {
        return std::nullopt;
    }
    const auto length = static_cast<std::int32_t>(domain.size());
    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t written =
        uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(written), '\0');
        status = U_ZERO_ERROR;
        info = UIDNA_INFO_INITIALIZER;
        written = uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data(), written, &info,
                                         &status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::uint32_t errors = info.errors;
    if (!be_strict) {
        errors &= ~kStrictOnlyErrors;
    }
    if (errors != 0) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    std::optional<std::string> result;
    if (!be_strict && is_ascii(domain)) {
        // ASCII domains are only lower-cased, Punycode labels included:
        // browsers keep "xn--" labels as they are written.
        result.emplace(domain);
        for (char& c : *result) {
            c = detail::ascii_lower(c);
        }
    } else if (domain.size() <= kMaxInternationalDomainBytes) {
        result =
            uts46_to_ascii(apply_newer_idna_mappings(detail::to_valid_utf8(domain)), be_strict);
    }
    if (!result || result->empty()) {
        return std::nullopt;
    }
    for (const char c : *result) {
        if (detail::is_forbidden_domain_code_point(c)) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace corvella_shell::url
