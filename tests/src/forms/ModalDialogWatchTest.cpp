// The tests' own helper for acting on a modal dialog: a wait begun in a test that ended before its
// dialog came acts on nothing of the next test and fails nothing there. The two cases run in this
// order, in one program.
#include "support/ModalDialogs.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

bool StaleWaitActed = false;

// Ends at once, leaving a wait for a dialog that never comes in this test.
TEST(ModalDialogWatch, AWaitForADialogThatNeverCameIsLeftBehindByItsTest)
{
  StaleWaitActed = false;
  OnModalDialog<QDialog>([](QDialog& dialog) {
    StaleWaitActed = true;
    dialog.accept();
  });
}

// The next test's dialog is answered by this test's own wait alone.
TEST(ModalDialogWatch, TheNextTestsDialogIsLeftToThatTest)
{
  QDialog dialog;
  bool answered = false;
  OnModalDialog<QDialog>([&answered](QDialog& shown) {
    answered = true;
    shown.done(7);
  });
  EXPECT_EQ(dialog.exec(), 7);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(StaleWaitActed) << "the wait of the test before acted on this test's dialog";
}

} // namespace
