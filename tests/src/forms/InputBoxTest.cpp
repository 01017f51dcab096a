// The input boxes, run for real: each test acts on the modal box once it shows, as a person
// would, and checks what the routine answers and writes back.
#include "forms/InputBox.h"

#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Runs the input box routines through their real modal form. Each test hands OnModalDialog a
// handler before it makes the call, because the call does not return until the box closes; the
// handler checks the form, types into it and closes it as its last step. The answer and the text
// or list passed by reference are checked after that. RowEdits serves the multi-value tests: it
// sorts the edits by their y, so an index means a row on screen and not the order in which the
// children were created.
QList<TEdit*> RowEdits(TWDialogForm& form)
{
  QList<TEdit*> edits = form.findChildren<TEdit*>();
  // The single-value edit stays a child of the form even while hidden. Left in, it would make
  // three prompts count as four edits.
  edits.removeAll(form.edUserInput);
  std::sort(edits.begin(), edits.end(), [](const TEdit* a, const TEdit* b) { return a->y() < b->y(); });
  return edits;
}

TEST(InputBox, QueryAnswersOKWithTheTypedText)
{
  QString text = u"old"_s;
  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    EXPECT_EQ(form.windowTitle(), u"Rename"_s);
    EXPECT_EQ(form.laMessage->text(), u"New name:"_s);
    EXPECT_EQ(form.btOK->text(), u"OK"_s);
    EXPECT_FALSE(form.Image1->isVisible()) << "no input box shows an icon";
    EXPECT_EQ(form.width(), 400) << "a one-line prompt gives the narrowest box";
    EXPECT_TRUE(form.edUserInput->hasFocus());
    EXPECT_EQ(form.edUserInput->text(), u"old"_s);
    form.edUserInput->setText(u"Sales 2026"_s);
    QTest::keyClick(form.edUserInput, Qt::Key_Return);
  });
  // The string goes in as the edit's first content and comes out as what was typed, so the handler
  // sees "old" and the caller "Sales 2026".
  EXPECT_EQ(WInputQuery(u"Rename"_s, u"New name:"_s, text), mrOk);
  EXPECT_EQ(text, u"Sales 2026"_s);
}

TEST(InputBox, CancelStillWritesTheTextBack)
{
  QString text;
  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    form.edUserInput->setText(u"typed"_s);
    QTest::keyClick(form.edUserInput, Qt::Key_Escape);
  });
  EXPECT_EQ(WInputQuery(u"Value"_s, u"Value:"_s, text), mrCancel);
  // The write-back does not depend on the answer, so a caller has to test the result, not the
  // text, to tell OK from Cancel.
  EXPECT_EQ(text, u"typed"_s);
}

TEST(InputBox, SaveNameAndPasswordBoxes)
{
  QString text;
  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    EXPECT_EQ(form.btOK->text(), u"Save"_s);
    EXPECT_EQ(form.edUserInput->echoMode(), QLineEdit::Normal);
    form.btCancel->click();
  });
  WInputSaveName(u"Save As"_s, u"Name:"_s, text);

  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    EXPECT_EQ(form.btOK->text(), u"Connect"_s);
    EXPECT_EQ(form.edUserInput->echoMode(), QLineEdit::Password);
    form.btOK->click();
  });
  // The fourth argument is the mask character; giving one switches the edit to password echo. The
  // third is the caption of the OK button.
  EXPECT_EQ(WInputBox(u"Password"_s, u"Password:"_s, u"Connect"_s, u'*', text), mrOk);
}

TEST(InputBox, ALongPromptWidensTheBoxUpToHalfTheScreen)
{
  QString prompt;
  for (int i = 0; i < 60; ++i)
    prompt += u"word "_s;
  QString text;
  const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
  OnModalDialog<TWDialogForm>([halfScreen](TWDialogForm& form) {
    EXPECT_GT(form.width(), 400);
    // The prompt may take half the screen, with a margin of 16 on either side: on a screen 1920
    // wide the box stops at 16 + 960 + 16 = 992.
    EXPECT_LE(form.width(), 16 + halfScreen + 16);
    EXPECT_EQ(form.edUserInput->width(), form.width() - 32);
    EXPECT_GT(form.edUserInput->y(), form.laMessage->y() + form.laMessage->height());
    form.btCancel->click();
  });
  WInputQuery(u"Long"_s, prompt, text);
}

TEST(InputBox, MultiStringsFillsTheEditsItHasValuesFor)
{
  const QStringList prompts{u"Host:"_s, u"Port:"_s, u"Database:"_s};
  // One value fewer than there are prompts: the third row has to start empty and still be written
  // back, which makes the list grow to three.
  QStringList values{u"localhost"_s, u"5432"_s};
  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    const QList<TEdit*> edits = RowEdits(form);
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits[0]->text(), u"localhost"_s);
    EXPECT_EQ(edits[1]->text(), u"5432"_s);
    EXPECT_EQ(edits[2]->text(), QString());
    // Rows are 28 apart, so with the first at 8 the next two come at 36 and 64.
    EXPECT_EQ(edits[1]->y() - edits[0]->y(), 28);
    EXPECT_EQ(edits[0]->y(), 8) << "without a message the rows start at the top";
    EXPECT_FALSE(form.laMessage->isVisible());
    EXPECT_FALSE(form.edUserInput->isVisible());
    EXPECT_TRUE(edits[1]->hasFocus());
    edits[2]->setText(u"sales"_s);
    form.btOK->click();
  });
  EXPECT_EQ(WInputMultiStrings(u"Connection"_s, QString(), &prompts, &values, 1), mrOk);
  EXPECT_EQ(values, QStringList({u"localhost"_s, u"5432"_s, u"sales"_s}));
}

TEST(InputBox, MultiStringsFocusBeyondTheRowsTakesTheFirst)
{
  const QStringList prompts{u"A:"_s, u"B:"_s};
  QStringList values;
  OnModalDialog<TWDialogForm>([](TWDialogForm& form) {
    const QList<TEdit*> edits = RowEdits(form);
    ASSERT_EQ(edits.size(), 2);
    EXPECT_TRUE(edits[0]->hasFocus());
    EXPECT_TRUE(form.laMessage->isVisible());
    EXPECT_GT(edits[0]->y(), form.laMessage->y() + form.laMessage->height());
    form.btCancel->click();
  });
  // Focus index 7 lies outside rows 0 and 1 and falls back to row 0. The empty list comes back
  // with one entry for each prompt.
  EXPECT_EQ(WInputMultiStrings(u"Values"_s, u"Enter both values."_s, &prompts, &values, 7), mrCancel);
  EXPECT_EQ(values, QStringList({QString(), QString()})) << "written back after Cancel too";
}

TEST(InputBox, MultiStringsWithoutAListShowsNothing)
{
  const QStringList prompts{u"A:"_s};
  QStringList values;
  // No handler waits here: a box that did show would block the call, so both must return before
  // they open one.
  EXPECT_EQ(WInputMultiStrings(u"Values"_s, QString(), nullptr, &values, 0), mrCancel);
  EXPECT_EQ(WInputMultiStrings(u"Values"_s, QString(), &prompts, nullptr, 0), mrCancel);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
