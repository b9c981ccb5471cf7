#include "dialogs/dialog_answer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvella_shell::dialogs {
namespace {

using framework::DialogOutcome;

struct AnswerCase {
    std::vector<std::string> labels;
    DialogOutcome outcome;
    std::size_t answer;
};

TEST(DialogAnswerTest, EveryOutcomeMapsToItsIndex) {
    const std::vector<std::string> none;
    const std::vector<std::string> one{"OK"};
    const std::vector<std::string> two{"Restart Now", "Later"};
    const std::vector<std::string> three{"OK", "Open File", "Show in Folder"};
    const std::vector<AnswerCase> cases{
        // Yes and OK: always the first button.
        {none, DialogOutcome::yes(), 0},
        {three, DialogOutcome::yes(), 0},
        {none, DialogOutcome::ok(), 0},
        {two, DialogOutcome::ok(), 0},
        // No: the second button when there is one.
        {none, DialogOutcome::no(), 0},
        {one, DialogOutcome::no(), 0},
        {two, DialogOutcome::no(), 1},
        {three, DialogOutcome::no(), 1},
        // Cancel: the last button.
        {none, DialogOutcome::cancel(), 0},
        {one, DialogOutcome::cancel(), 0},
        {two, DialogOutcome::cancel(), 1},
        {three, DialogOutcome::cancel(), 2},
        // A label: its index, compared byte for byte.
        {three, DialogOutcome::custom("OK"), 0},
        {three, DialogOutcome::custom("Open File"), 1},
        {three, DialogOutcome::custom("Show in Folder"), 2},
        {two, DialogOutcome::custom("Later"), 1},
        {three, DialogOutcome::custom("open file"), 2},
        {three, DialogOutcome::custom("Open File "), 2},
        {three, DialogOutcome::custom(""), 2},
        {none, DialogOutcome::custom("OK"), 0},
        // Two equal labels: the second button answers the first's index.
        {{"Close", "Close"}, DialogOutcome::custom("Close"), 0},
        {{"关闭", "關閉", "关闭"}, DialogOutcome::custom("关闭"), 0},
        {{"关闭", "關閉", "关闭"}, DialogOutcome::custom("關閉"), 1},
    };
    for (const AnswerCase& row : cases) {
        SCOPED_TRACE(::testing::Message()
                     << row.labels.size() << " labels, outcome "
                     << static_cast<int>(row.outcome.kind) << " '" << row.outcome.label << "'");
        EXPECT_EQ(show_dialog_answer(row.outcome, row.labels), row.answer);
    }
}

}  // namespace
}  // namespace corvella_shell::dialogs
