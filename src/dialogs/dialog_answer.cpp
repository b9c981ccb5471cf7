/*
 * Turns the way a native dialog ended into a button index for a list of labels, falling back to
 * the last index whenever no better answer exists.
 */
#include "dialogs/dialog_answer.hpp"

#include <algorithm>

namespace corvella_shell::dialogs {
namespace {

std::size_t last_index(std::span<const std::string> labels) {
    // Guards the subtraction: with no labels, size() - 1 would wrap to the largest size_t.
    return labels.empty() ? 0 : labels.size() - 1;
}

std::size_t index_of_label(const std::string& text, std::span<const std::string> labels) {
    const auto found = std::find(labels.begin(), labels.end(), text);
    if (found == labels.end()) {
        return last_index(labels);
    }
    return static_cast<std::size_t>(found - labels.begin());
}

}  // namespace

std::size_t show_dialog_answer(const framework::DialogOutcome& outcome,
                               std::span<const std::string> labels) {
    using Kind = framework::DialogOutcome::Kind;
    switch (outcome.kind) {
        case Kind::Ok:
        case Kind::Yes:
            return 0;
        case Kind::No:
            // With a single label there is no second button, so No answers 0.
            return labels.size() >= 2 ? 1 : 0;
        case Kind::Custom:
            return index_of_label(outcome.label, labels);
        case Kind::Cancel:
            // Cancel, and any kind not listed above, falls through to the last index: with labels
            // {"OK","Open","Later"} that is 2.
            break;
    }
    return last_index(labels);
}

}  // namespace corvella_shell::dialogs
