/*
 * Pins two GTK conversions: menu accelerator strings turned into GTK's bracketed modifier form,
 * and dialog response codes turned into outcomes.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/gtk/menu_bar.hpp"
#include "framework/gtk/message_dialog.hpp"

namespace corvella_shell::framework::gtk {
namespace {

TEST(MenuAcceleratorTest, ModifiersAndKeysInGtkForm) {
    EXPECT_EQ(gtk_accelerator("CmdOrCtrl+R"), "<Control>r");
    EXPECT_EQ(gtk_accelerator("CmdOrCtrl+Shift+H"), "<Control><Shift>h");
    EXPECT_EQ(gtk_accelerator("CmdOrCtrl+["), "<Control>bracketleft");
    EXPECT_EQ(gtk_accelerator("CmdOrCtrl+]"), "<Control>bracketright");
    EXPECT_EQ(gtk_accelerator("Alt+F4"), "<Alt>F4");
}

TEST(DialogOutcomeTest, ResponsesMapToLabelsOkOrCancel) {
    // With custom labels, a response code is read as an index into the labels; the delete-event
    // code and an index past the labels both become cancel.
    MessageDialog three{DialogLevel::Info, "t", "m", {"Open", "Show", "OK"}};
    EXPECT_EQ(outcome_for(three, 0), DialogOutcome::custom("Open"));
    EXPECT_EQ(outcome_for(three, 2), DialogOutcome::custom("OK"));
    EXPECT_EQ(outcome_for(three, GTK_RESPONSE_DELETE_EVENT), DialogOutcome::cancel());
    EXPECT_EQ(outcome_for(three, 3), DialogOutcome::cancel());

    // With no labels only GTK_RESPONSE_OK means ok; here 0 is not an index into anything, so it
    // yields cancel.
    MessageDialog plain{DialogLevel::Warning, "t", "m", {}};
    EXPECT_EQ(outcome_for(plain, GTK_RESPONSE_OK), DialogOutcome::ok());
    EXPECT_EQ(outcome_for(plain, 0), DialogOutcome::cancel());

    MessageDialog four{DialogLevel::Error, "t", "m", {"a", "b", "c", "d"}};
    // Index 3 names a real fourth label, but it is treated as out of range because only three
    // buttons are shown.
    EXPECT_EQ(outcome_for(four, 3), DialogOutcome::cancel()) << "only three buttons are shown";
}

}  // namespace
}  // namespace corvella_shell::framework::gtk
