/*
 * Serializes a part list in two ways. generate_regexp_and_names builds an anchored regular
 * expression in which fixed text is escaped as a literal and each group yields exactly one
 * capturing group, recording the group's name in the same order. generate_pattern_string writes
 * the parts back as pattern text, adding braces and escapes only where the plain form would
 * reparse differently, and leaving out the numeric names of unnamed groups. Both rebuild wildcard
 * regexps from the options rather than from the stored part value.
 */
#include "url/pattern/regex_generation.hpp"

#include "url/pattern/code_points.hpp"

namespace corvella_shell::url::pattern {

namespace {

// Both None and any unmatched value yield an empty string, so callers can append the result
// unconditionally.
std::string_view modifier_string(Modifier modifier) {
    switch (modifier) {
        case Modifier::ZeroOrMore:
            return "*";
        case Modifier::Optional:
            return "?";
        case Modifier::OneOrMore:
            return "+";
        case Modifier::None:
            break;
    }
    return "";
}

// Works byte by byte. Every special is ASCII, so the bytes of multi-byte UTF-8 sequences never
// match and pass through unchanged.
std::string escape_with(std::string_view input, std::string_view specials) {
    std::string result;
    result.reserve(input.size());
    for (char c : input) {
        if (specials.find(c) != std::string_view::npos)
            result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

// Numeric group names are the ones the parser gives to unnamed groups.
bool starts_with_ascii_digit(const std::string& text) {
    return !text.empty() && is_ascii_digit(static_cast<unsigned char>(text.front()));
}

// Decodes the whole text but tests only its first code point.
bool first_is_name_part(const std::string& text) {
    const std::u32string code_points = decode_utf8(text);
    return !code_points.empty() && is_name_part(code_points.front());
}

// Appends `inner` between two delimiters. Written as appends rather than as
// "(" + text + ")": g++ 12 at -O3 wrongly reports -Wrestrict for a literal
// added in front of a temporary string (GCC bug 105651).
void append_enclosed(std::string& result, std::string_view open, std::string_view inner,
                     std::string_view close) {
    result += open;
    result += inner;
    result += close;
}

void append_group_regexp(std::string& result, const Part& part, const std::string& regexp_value) {
    const std::string_view modifier = modifier_string(part.modifier);
    // Repeated groups wrap the regexp in a non-capturing group inside the capture, so a single
    // group captures the whole run: "((?:a)+)" rather than "(a)+", which would keep only the last
    // repetition.
    const bool repeats =
        part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore;
    if (part.prefix.empty() && part.suffix.empty()) {
        if (!repeats) {
            // Without a prefix or suffix this gives, for example, "([^\/]+?)?" for an optional
            // segment.
            result += "(" + regexp_value + ")";
            result += modifier;
        } else {
            result += "((?:" + regexp_value + ")";
            result += modifier;
            result += ")";
        }
        return;
    }
    // The prefix and suffix are matched literally, outside the capture.
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (!repeats) {
        // For example, prefix "/" on a segment gives "(?:\/([^\/]+?))", followed by '?' when the
        // group is optional.
        result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")";
        result += modifier;
        return;
    }
    // The prefix and suffix separate repetitions but do not open or close
    // the captured text.
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
              "(?:" + regexp_value + "))*)" + suffix + ")";
    // With prefix "/" and '*' this yields "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))?". The trailing
    // '?' lets zero repetitions match; '+' gets nothing here, since the built expression already
    // requires one repetition.
    if (part.modifier == Modifier::ZeroOrMore)
        result += "?";
}

}  // namespace

std::string escape_regexp_string(std::string_view input) {
    return escape_with(input, ".+*?^${}()[]|/\\");
}

std::string escape_pattern_string(std::string_view input) {
    return escape_with(input, "+*?:{}()\\");
}

GeneratedRegexp generate_regexp_and_names(const std::vector<Part>& parts, const Options& options) {
    // Starts anchored at '^'; '$' closes the expression at the end.
    GeneratedRegexp generated{"^", {}};
    for (const Part& part : parts) {
        if (part.type == PartType::FixedText) {
            if (part.modifier == Modifier::None) {
                generated.source += escape_regexp_string(part.value);
            } else {
                // Modified fixed text is grouped so the modifier applies to all of it, as in
                // "(?:s)?".
                generated.source += "(?:" + escape_regexp_string(part.value) + ")";
                generated.source += modifier_string(part.modifier);
            }
            continue;
        }
        // Names are pushed in the same order in which their capturing groups open, one per group.
        generated.names.push_back(part.name);
        std::string regexp_value = part.value;
        if (part.type == PartType::SegmentWildcard) {
            regexp_value = segment_wildcard_regexp(options);
        } else if (part.type == PartType::FullWildcard) {
            regexp_value = kFullWildcardRegexp;
        }
        append_group_regexp(generated.source, part, regexp_value);
    }
    // For example, fixed text "/books" followed by an unmodified segment id with prefix "/" gives
    // "^\/books(?:\/([^\/]+?))$" and names {"id"}.
    generated.source += "$";
    return generated;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options) {
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
        const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        if (part.type == PartType::FixedText) {
            if (part.modifier == Modifier::None) {
                result += escape_pattern_string(part.value);
            } else {
                append_enclosed(result, "{", escape_pattern_string(part.value), "}");
                result += modifier_string(part.modifier);
            }
            continue;
        }
        // Numeric names come from unnamed groups and are not written out.
        const bool custom_name = !starts_with_ascii_digit(part.name);
        // Braces are needed for any suffix, or for a prefix other than the one the parser attaches
        // automatically.
        bool needs_grouping =
            !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        // Without braces, ":id" followed by text starting with a name character, such as "x",
        // would reparse as ":idx". Followed by an unnamed regexp or wildcard, it would take that
        // as its own regexp or modifier.
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
            part.modifier == Modifier::None && next != nullptr && next->prefix.empty() &&
            next->suffix.empty()) {
            // Keep ":name" from swallowing the text or group that follows.
            if (next->type == PartType::FixedText) {
                needs_grouping = first_is_name_part(next->value);
            } else {
                needs_grouping = starts_with_ascii_digit(next->name);
            }
        }
        // A previous fixed text ending in the prefix character would otherwise give that character
        // to this group as its prefix on reparse, so "/" followed by ":id" with no prefix is
        // written "/{:id}".
        if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
            previous->type == PartType::FixedText && !previous->value.empty() &&
            !options.prefix.empty() && previous->value.back() == options.prefix.front()) {
            needs_grouping = true;
        }
        if (needs_grouping)
            result += "{";
        result += escape_pattern_string(part.prefix);
        if (custom_name)
            result += ":" + part.name;
        if (part.type == PartType::Regexp) {
            append_enclosed(result, "(", part.value, ")");
        } else if (part.type == PartType::SegmentWildcard && !custom_name) {
            append_enclosed(result, "(", segment_wildcard_regexp(options), ")");
        } else if (part.type == PartType::FullWildcard) {
            // A bare '*' is used only where it cannot be read as the previous group's modifier;
            // otherwise "(.*)" is written. A named full wildcard is always written as ":name(.*)".
            if (!custom_name &&
                (previous == nullptr || previous->type == PartType::FixedText ||
                 previous->modifier != Modifier::None || needs_grouping || !part.prefix.empty())) {
                result += "*";
            } else {
                append_enclosed(result, "(", kFullWildcardRegexp, ")");
            }
        }
        if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
            first_is_name_part(part.suffix)) {
            // Escapes a suffix that starts with a name character so it is not read as part of the
            // name, as in "{:id\x}".
            result += "\\";
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping)
            result += "}";
        // The modifier follows the closing brace, so it applies to the whole group.
        result += modifier_string(part.modifier);
    }
    return result;
}

}  // namespace corvella_shell::url::pattern
