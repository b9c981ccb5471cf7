/*
 * Compiles one URL pattern component into an RE2 matcher and runs inputs against it. compile
 * parses the pattern string into parts, generates an ECMAScript regexp with one name per group,
 * translates it into RE2 syntax and checks that RE2 captures exactly as many groups as there are
 * names. matches and match then run the stored RE2 anchored at both ends of the input. Copies of a
 * Component share one RE2 object through the shared pointer.
 */
#include "url/pattern/component.hpp"

#include <re2/re2.h>

#include "url/pattern/ecmascript_regex.hpp"
#include "url/pattern/regex_generation.hpp"

namespace corvella_shell::url::pattern {

namespace {

Result<std::shared_ptr<const re2::RE2>> compile_re2(const std::string& ecmascript_source,
                                                    bool ignore_case, std::size_t group_count) {
    auto translated = translate_ecmascript_regexp(ecmascript_source);
    if (!translated) {
        const RegexpError& error = translated.error();
        // Unsupported features get kUnsupportedRegexpPrefix so that callers can single them out
        // with is_unsupported_regexp_error; any other translation error is reported as an invalid
        // regexp.
        if (error.problem == RegexpProblem::Unsupported) {
            return fail(std::string(kUnsupportedRegexpPrefix) + error.message);
        }
        return fail("invalid regular expression: " + error.message);
    }
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingUTF8);
    // Case folding is applied through RE2's case sensitivity option, not through the regexp text.
    options.set_case_sensitive(!ignore_case);
    options.set_log_errors(false);
    auto regexp = std::make_shared<const re2::RE2>(*translated, options);
    if (!regexp->ok()) {
        // The ECMAScript text was valid, so RE2's refusal is a limit of
        // its own (size, repetition count).
        return fail(std::string(kUnsupportedRegexpPrefix) + regexp->error());
    }
    // A count that differs from the number of names means the source holds capturing groups of its
    // own, which would shift every capture index that match reads.
    if (static_cast<std::size_t>(regexp->NumberOfCapturingGroups()) != group_count) {
        return fail("invalid regular expression: unexpected capturing groups");
    }
    return regexp;
}

}  // namespace

Result<Component> Component::compile(std::string_view input, const EncodingCallback& encode,
                                     const Options& options) {
    auto parts = parse_pattern_string(input, options, encode);
    if (!parts)
        return std::unexpected(parts.error());
    GeneratedRegexp generated = generate_regexp_and_names(*parts, options);
    auto regexp = compile_re2(generated.source, options.ignore_case, generated.names.size());
    if (!regexp)
        return std::unexpected(regexp.error());
    Component component;
    component.pattern_string_ = generate_pattern_string(*parts, options);
    component.regexp_source_ = std::move(generated.source);
    component.group_names_ = std::move(generated.names);
    component.regexp_ = std::move(*regexp);
    // This pushes one flag per non-fixed-text part, in part order, and match reads the flags by
    // group index.
    for (const Part& part : *parts) {
        if (part.type == PartType::Regexp)
            component.has_regexp_groups_ = true;
        if (part.type != PartType::FixedText) {
            component.empty_means_unmatched_.push_back(part.modifier == Modifier::Optional &&
                                                       part.prefix.empty() && part.suffix.empty());
        }
    }
    return component;
}

bool Component::matches(std::string_view input) const {
    return re2::RE2::FullMatch(re2::StringPiece(input.data(), input.size()), *regexp_);
}

std::optional<Groups> Component::match(std::string_view input) const {
    const std::size_t count = group_names_.size();
    // Slot 0 receives the whole match, so group i is read from captures[i + 1].
    std::vector<re2::StringPiece> captures(count + 1);
    const re2::StringPiece text(input.data(), input.size());
    // ANCHOR_BOTH makes the match cover the whole input, as FullMatch does in matches.
    if (!regexp_->Match(text, 0, text.size(), re2::RE2::ANCHOR_BOTH, captures.data(),
                        static_cast<int>(captures.size()))) {
        return std::nullopt;
    }
    Groups groups;
    groups.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const re2::StringPiece& capture = captures[i + 1];
        GroupValue value;
        // A null data pointer is RE2's mark for a group that took no part in the match. An empty
        // capture of a bare optional group is also treated as unmatched, so the result agrees with
        // ECMAScript.
        const bool unmatched =
            capture.data() == nullptr || (capture.empty() && empty_means_unmatched_[i]);
        if (!unmatched)
            value.emplace(capture.data(), capture.size());
        groups.emplace_back(group_names_[i], std::move(value));
    }
    return groups;
}

bool matches_special_scheme(const Component& protocol) {
    // The literal scheme names are run through the compiled protocol regexp, so a pattern such as
    // "http{s}?" counts as special.
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol.matches(scheme))
            return true;
    }
    return false;
}

}  // namespace corvella_shell::url::pattern
