/*
 * Checks a signature's trusted comment against the version a manifest offers and this build's
 * target. check_release_comment splits the comment at single spaces and refuses any empty word or
 * a count other than four. It then compares the first word with the product name, the second with
 * the offered version, and the third with the target; the fourth word is split off but never
 * compared. Each step stops at the first failure, so an error names only one word.
 */
#include "framework/self_update/release_comment.hpp"

#include <fmt/format.h>

#include <vector>

#include "base/semver.hpp"

namespace corvella_shell::framework::self_update {
namespace {

// The product, version, target and package words: the layout check wants exactly this many.
constexpr std::size_t COMMENT_WORDS = 4;

// Split at every single space, so that two spaces in a row, or one at
// either end, show up as an empty word.
std::vector<std::string_view> split_words(std::string_view comment) {
    std::vector<std::string_view> words;
    // Each pass takes the text up to the next space as one word. For "a  b" the words are "a", ""
    // and "b", and an empty comment gives one empty word, which check_layout refuses.
    for (;;) {
        const std::size_t space = comment.find(' ');
        words.push_back(comment.substr(0, space));
        if (space == std::string_view::npos) {
            return words;
        }
        comment.remove_prefix(space + 1);
    }
}

Status check_layout(std::string_view comment, const std::vector<std::string_view>& words) {
    // Empty words are checked before the count, so "corvella  1.0.0 x y" is reported as a layout
    // fault, not as five words.
    for (std::string_view word : words) {
        if (word.empty()) {
            return fail(fmt::format(
                "the signed comment \"{}\" is not words separated by single spaces as in \"{}\"",
                comment, RELEASE_COMMENT_FORMAT));
        }
    }
    if (words.size() != COMMENT_WORDS) {
        return fail(fmt::format("the signed comment \"{}\" has {} words, not the {} of \"{}\"",
                                comment, words.size(), COMMENT_WORDS, RELEASE_COMMENT_FORMAT));
    }
    return {};
}

Status check_version(std::string_view word, std::string_view offered_version) {
    Result<SemanticVersion> signed_version = parse_manifest_version(word);
    if (!signed_version) {
        return fail(
            fmt::format("the signed comment's version \"{}\" is not a semantic version", word));
    }
    Result<SemanticVersion> offered = parse_manifest_version(offered_version);
    // Both sides go through the same parser and are compared by their printed form, so differences
    // the parser normalises away do not count. An offered version that does not parse fails here
    // too, with the signed version in the message.
    if (!offered || signed_version->to_string() != offered->to_string()) {
        return fail(fmt::format("the signed comment names version {}, not the offered {}",
                                signed_version->to_string(), offered_version));
    }
    return {};
}

}  // namespace

Status check_release_comment(std::string_view comment, std::string_view offered_version,
                             std::string_view target) {
    const std::vector<std::string_view> words = split_words(comment);
    if (Status layout = check_layout(comment, words); !layout) {
        return layout;
    }
    // check_layout has passed, so words holds exactly four entries and the indexes below are in
    // range.
    if (words[0] != RELEASE_COMMENT_PRODUCT) {
        return fail(fmt::format("the signed comment names product \"{}\", not \"{}\"", words[0],
                                RELEASE_COMMENT_PRODUCT));
    }
    if (Status version = check_version(words[1], offered_version); !version) {
        return version;
    }
    if (words[2] != target) {
        return fail(fmt::format("the signed comment names target {}, not {}", words[2], target));
    }
    return {};
}

}  // namespace corvella_shell::framework::self_update
