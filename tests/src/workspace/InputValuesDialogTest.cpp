// Asking for several values in one dialog.
#include "workspace/InputValuesDialog.h"

#include "support/ModalDialogs.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each case registers a handler before calling InputValue; the handler checks the prefilled edits,
// fills the third and closes the dialog. The optional that comes back then tells the two endings
// apart: a list in label order after accept, no value after reject.
TEST(InputValuesDialog, OKAnswersTheEnteredValuesAndCancelNothing)
{
  struct TCase {
    bool Accept;
  };
  for (const TCase& c : {TCase{true}, TCase{false}}) {
    OnModalDialog<TInputValuesDialog>([&c](TInputValuesDialog& dialog) {
      ASSERT_EQ(dialog.Edits().size(), 3);
      EXPECT_EQ(dialog.Edits()[0]->text(), u"10"_s);
      EXPECT_EQ(dialog.Edits()[2]->text(), QString()) << "no default for the third value";
      EXPECT_EQ(QApplication::focusWidget(), dialog.Edits()[1]);
      dialog.Edits()[2]->setText(u"blue"_s);
      if (c.Accept)
        dialog.accept();
      else
        dialog.reject();
    });
    // Three labels meet two defaults, so the third edit starts empty; the final 1 is the index of
    // the edit that gets the focus.
    const std::optional<QStringList> values = InputValue(nullptr, u"Size"_s, u"Enter the size"_s,
                                                         {u"Width"_s, u"Height"_s, u"Colour"_s}, {u"10"_s, u"20"_s}, 1);
    if (c.Accept) {
      ASSERT_TRUE(values);
      EXPECT_EQ(*values, (QStringList{u"10"_s, u"20"_s, u"blue"_s}));
    } else {
      EXPECT_FALSE(values);
    }
  }
}

TEST(InputValuesDialog, WithoutLabelsNothingIsAsked)
{
  // No handler is registered here to close a dialog, so the empty answer has to come without one
  // opening.
  EXPECT_FALSE(InputValue(nullptr, u"T"_s, u"M"_s, {}, {u"1"_s}, 0));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
