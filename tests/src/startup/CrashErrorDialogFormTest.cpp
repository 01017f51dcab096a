// The crash report, shown for real: each test acts on the modal dialog as a person would.
#include "startup/CrashErrorDialogForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using TDialogAction = std::function<void(TCrashErrorDialogForm&)>;

// The action has to be handed over before the call that opens the dialog, because
// ShowCrashErrorDialog returns only after the dialog has closed. The action runs inside that call
// and must close the dialog itself.
void OnDialog(TDialogAction act) { OnModalDialog<TCrashErrorDialogForm>(std::move(act)); }

// Empty lines are kept by the split, so a report that ends in a line break gives an empty last
// entry.
QStringList ReportLines(const TCrashErrorDialogForm& dialog) { return dialog.meError->toPlainText().split(u'\n'); }

TEST(CrashErrorDialogForm, ShowsTheReportAndClosesWithClose)
{
  // Expectations inside the action count for nothing if the action is skipped, so this flag proves
  // that the dialog really opened.
  bool shown = false;
  OnDialog([&shown](TCrashErrorDialogForm& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), u"Crash Report"_s);
    EXPECT_EQ(
      dialog.laMsgCrashReport->text(),
      u"There is an unexpected error. Please copy the following error message and report to us for investigation."_s);
    EXPECT_TRUE(dialog.laMsgCrashReport->wordWrap());
    EXPECT_EQ(dialog.btCopy->text(), u"Copy"_s);
    EXPECT_EQ(dialog.btClose->text(), u"Close"_s);
    EXPECT_FALSE(dialog.imgError->pixmap().isNull());
    EXPECT_TRUE(dialog.meError->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), dialog.btCopy);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The distance is the sum of the horizontal and vertical offsets. Two pixels leave room for
    // one pixel of rounding on each axis when sizes are even or odd.
    EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 2);
    dialog.btClose->click();
  });
  ShowCrashErrorDialog(u"Access violation"_s);
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The first four lines are always the product, the version, the system and an empty line; the
// message follows with its own line breaks and nothing after it.
TEST(CrashErrorDialogForm, ReportKeepsTheLinesOfTheMessage)
{
  TCrashErrorDialogForm dialog;
  dialog.PrepareShow(u"first line\r\nsecond line\nthird line"_s);
  const QStringList lines = ReportLines(dialog);
  // Four heading lines and three message lines. The CR LF pair has to count as one break, with no
  // carriage return left on "first line".
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], u"Deverir Dravent"_s);
  EXPECT_EQ(lines[1], u"Version 3.0.8 (64-bit)"_s);
  EXPECT_FALSE(lines[2].isEmpty());
  EXPECT_EQ(lines[3], QString());
  EXPECT_EQ(lines.mid(4), (QStringList{u"first line"_s, u"second line"_s, u"third line"_s}));

  // A second call replaces the earlier report. With an empty message the text stops right after
  // the break of the fourth line, which leaves one empty fifth line.
  dialog.PrepareShow(QString());
  EXPECT_EQ(ReportLines(dialog).size(), 5);
  EXPECT_TRUE(ReportLines(dialog).last().isEmpty());
}

TEST(CrashErrorDialogForm, CopyPutsTheWholeReportOnTheClipboard)
{
  QString report;
  OnDialog([&report](TCrashErrorDialogForm& dialog) {
    report = dialog.meError->toPlainText();
    // Emptied first, so that the text found afterwards can come only from the button.
    QGuiApplication::clipboard()->clear();
    dialog.btCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
    EXPECT_TRUE(dialog.isVisible());

    // Emptied again, or the button's copy would still be there and the menu item would pass
    // without doing anything.
    QGuiApplication::clipboard()->clear();
    const QList<QAction*> items = dialog.PopupMenu1->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), u"Copy"_s);
    items[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
    dialog.btClose->click();
  });
  ShowCrashErrorDialog(u"line one\nline two"_s);
  EXPECT_TRUE(report.startsWith(u"Deverir Dravent\nVersion 3.0.8 (64-bit)\n"_s));
  EXPECT_TRUE(report.endsWith(u"\n\nline one\nline two"_s));
}

TEST(CrashErrorDialogForm, OpensWhenCopyCannotTakeTheFocus)
{
  // Qt gives the focus to neither a disabled nor a hidden widget, so both ways of losing it are
  // tried.
  for (const bool hideInsteadOfDisable : {false, true}) {
    TCrashErrorDialogForm dialog;
    dialog.PrepareShow(u"message"_s);
    if (hideInsteadOfDisable)
      dialog.btCopy->hide();
    else
      dialog.btCopy->setEnabled(false);
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.btCopy->hasFocus());
    dialog.close();
  }
}

TEST(CrashErrorDialogForm, ReportFollowsTheEdgesAndButtonsTheirCorners)
{
  TCrashErrorDialogForm dialog;
  EXPECT_EQ(dialog.size(), QSize(480, 440));
  // Grows the form by 120 by 60. The report keeps 8 pixels at each side (600 - 16 = 584) and ends
  // at 57 + 402 = 459, 8 above the buttons. Close keeps its distance to the right edge: 517 + 75 +
  // 8 = 600.
  dialog.resize(600, 500);
  dialog.show();
  EXPECT_EQ(dialog.meError->geometry(), QRect(8, 57, 584, 402));
  EXPECT_EQ(dialog.btCopy->geometry(), QRect(8, 467, 75, 25));
  EXPECT_EQ(dialog.btClose->geometry(), QRect(517, 467, 75, 25));
  dialog.close();
}

} // namespace
