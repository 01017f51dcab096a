// The dialog of the core library's questions: its button row, its check box, the answers it
// sends and the ways it can and cannot be closed.
#include "workspace/CustomWDialogForm.h"

#include "engine/LibCC.h"
#include "forms/WDialogAdvOptions.h"
#include "forms/WDialogs.h"

#include "../forms/FormsFixture.h"
#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Checks the question dialog's layout, its closing rules and the answer it sends. RecordAnswer
// stands in for the library's response call and leaves the action and the check box state in two
// atomics, which the cases read after the dialog has closed. Each case builds its dialog through
// SetupControls; the fixture resets the atomics to values that no answer in these cases uses.
std::atomic<TDeverirHandle> SentAction{0};
std::atomic<int> SentResult{-1};

void RecordAnswer(TDeverirHandle, TDeverirHandle, TDeverirHandle action, uint8_t result)
{
  // The result is stored before the action: a case waits for the action, and once it sees that,
  // the result belongs to the same answer.
  SentResult = result;
  SentAction = action;
}

class CustomWDialogFormTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    SentAction = 0;
    SentResult = -1;
  }
  TFacadeContext FContext;
  TScopedEntry<decltype(LibCC::chartsWorkspaceFormRunUIResponseActionWithResult)> FEntry{
    LibCC::chartsWorkspaceFormRunUIResponseActionWithResult, RecordAnswer};
};

TEST_F(CustomWDialogFormTest, ButtonsAreAtLeast75WideFromTheLeftMarginOrCentredUnderALongMessage)
{
  TWDialogAdvOptions options;
  options.Add(u"OK"_s, true);
  options.Add(u"Keep the copy on the server and discard mine"_s, false);
  options.Add(u"Cancel"_s, false);
  struct TCase {
    QString Message;
    bool Centred;
  };
  // The long message has 801 characters with one space in the middle, enough to make the dialog
  // wider than its button row.
  for (const TCase& c : {TCase{u"Short."_s, false}, TCase{QString(400, u'x') + u" "_s + QString(400, u'y'), true}}) {
    TCustomWDialogForm dialog(nullptr);
    dialog.SetupControls(u"Question"_s, c.Message, QString(), false, StockIconQuestion, options);
    const QList<QPushButton*>& buttons = dialog.Buttons();
    ASSERT_EQ(buttons.size(), 3);
    for (QPushButton* button : buttons)
      EXPECT_GE(button->width(), 75);
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x() + buttons[0]->width() + 8);
    EXPECT_EQ(dialog.DefaultButton(), buttons[0]);
    const int left = buttons[0]->x();
    // The 8 pixel gap after the last button counts as part of the row, so it is taken off the
    // right margin too.
    const int right = dialog.width() - (buttons[2]->x() + buttons[2]->width() + 8);
    if (c.Centred) {
      EXPECT_GT(left, 25);
      // One pixel of difference is allowed, since an odd remainder can't be halved evenly.
      EXPECT_LE(std::abs(left - right), 1);
    } else {
      EXPECT_EQ(left, 25);
    }
    EXPECT_EQ(dialog.windowTitle(), u"Question"_s);
  }
}

TEST_F(CustomWDialogFormTest, WithoutButtonsTheDialogIsLowerAndCannotBeClosed)
{
  TWDialogAdvOptions none;
  TWDialogAdvOptions one;
  one.Add(u"OK"_s, true);
  TCustomWDialogForm with(nullptr);
  with.SetupControls(u"T"_s, u"Working"_s, QString(), false, StockIconInformation, one);
  TCustomWDialogForm without(nullptr);
  without.SetupControls(u"T"_s, u"Working"_s, QString(), false, StockIconInformation, none);
  EXPECT_TRUE(without.Buttons().isEmpty());
  // The same text with and without a button leaves the button's height as the whole difference.
  EXPECT_EQ(without.height(), with.height() - without.btOK->height());
  without.show();
  // Both ways out are tried: close() is refused and reject() leaves the dialog visible.
  EXPECT_FALSE(without.close());
  without.reject();
  EXPECT_TRUE(without.isVisible());
  EXPECT_FALSE(without.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(CustomWDialogFormTest, AButtonSendsItsActionWithTheCheckBoxStateAndClosesAModalDialog)
{
  TWDialogAdvOptions options;
  options.Add(u"Keep"_s, false);
  options.Add(u"Discard"_s, true);
  TCustomWDialogForm dialog(nullptr);
  dialog.SetupControls(u"T"_s, u"Which one?"_s, u"Remember my choice"_s, true, StockIconQuestion, options);
  EXPECT_FALSE(dialog.ckMessage->isHidden());
  EXPECT_TRUE(dialog.ckMessage->isChecked());
  // Actions match buttons by position, so the second button sends 22.
  dialog.FButtonActionPointers = {TDeverirHandle(11), TDeverirHandle(22)};
  // Queued beforehand because exec() blocks until the dialog closes.
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.Buttons()[1]->click(); });
  // The result is the button's position counted from 1, so index 1 gives 2.
  EXPECT_EQ(dialog.exec(), 2);
  // The answer may come after exec() has returned, so it is waited for.
  ASSERT_TRUE(WaitUntil([] { return SentAction == 22; }));
  EXPECT_EQ(SentResult, 1);
}

TEST_F(CustomWDialogFormTest, EscapePressesTheLastOfSeveralButtonsAndAButtonWithoutActionOnlyCloses)
{
  TWDialogAdvOptions options;
  options.Add(u"Retry"_s, true);
  options.Add(u"Stop"_s, false);
  TCustomWDialogForm dialog(nullptr);
  dialog.SetupControls(u"T"_s, u"Failed"_s, QString(), false, StockIconError, options);
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
  // Escape gives 2, the same result as pressing the second and last button.
  EXPECT_EQ(dialog.exec(), 2);
  EXPECT_TRUE(dialog.CanClose());
  // Lets a queued answer arrive before the check that there was none.
  QCoreApplication::processEvents();
  EXPECT_EQ(SentAction, 0u) << "no action was given for the button";
}

} // namespace
