#pragma once
// How the way a dialog ended becomes the index of the pressed button.

#include <cstddef>
#include <span>
#include <string>

#include "framework/api/dialog.hpp"

namespace corvella_shell::dialogs {

// The answer to a dialog shown with `labels` (zero to three), given how it
// ended:
//   - OK and Yes answer 0;
//   - No answers 1 when there are two labels or more, else 0;
//   - Cancel (the dialog closed without a button) answers the last index;
//   - a pressed label answers the index of the first label with exactly that
//     text (so with two equal labels the second button answers the first's
//     index), or the last index when no label has it.
// The last index is the number of labels minus one, or 0 without labels.
std::size_t show_dialog_answer(const framework::DialogOutcome& outcome,
                               std::span<const std::string> labels);

}  // namespace corvella_shell::dialogs
