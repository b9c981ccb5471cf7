// Domain to ASCII: UTS #46 processing through ICU, then the checks that keep
// characters with a meaning in URLs out of domains.

#include <unicode/uidna.h>

#include <memory>

#include "url/text.hpp"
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

bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
        return true;
    }
    switch (c) {
        case '#':
        case '%':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// ASCII domains without a Punycode label need no UTS #46 work beyond
// lower-casing when processing is not strict.
bool is_plain_ascii(std::string_view domain) {
    for (std::size_t i = 0; i < domain.size(); ++i) {
        if (static_cast<unsigned char>(domain[i]) >= 0x80) {
            return false;
        }
        const bool label_start = i == 0 || domain[i - 1] == '.';
        if (label_start && i + 4 <= domain.size() && detail::ascii_lower(domain[i]) == 'x' &&
            detail::ascii_lower(domain[i + 1]) == 'n' && domain[i + 2] == '-' &&
            domain[i + 3] == '-') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> uts46_to_ascii(std::string_view domain, bool be_strict) {
    const UIDNA* idna = converter(be_strict);
    if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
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
    if (!be_strict && is_plain_ascii(domain)) {
        result.emplace(domain);
        for (char& c : *result) {
            c = detail::ascii_lower(c);
        }
    } else {
        result = uts46_to_ascii(detail::to_valid_utf8(domain), be_strict);
    }
    if (!result || result->empty()) {
        return std::nullopt;
    }
    for (const char c : *result) {
        if (is_forbidden_domain_code_point(c)) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace corvella_shell::url
