// The URI share dialog's password-template hint: the mouse on the info picture shows the
// program's hint with the three lines below the picture's top middle; leaving hides it. Its copy
// button.
#include "shell/URIShareDialog.h"

#include "theme/BalloonHint.h"
#include "theme/TextHintMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(URIShareDialogHint, ShowsTheTemplateHintWhileTheMouseIsOnTheInfoPicture)
{
  TURIShareDialogForm dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* hint = dialog.findChild<TDeverirHint*>();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Description.count(u'\n'), 2);
  EXPECT_TRUE(hint->Description.contains(u"<PASSWORD>"_s));

  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(dialog.imgIncludePasswordTemplate, &enter);
  EXPECT_TRUE(hint->ShowingHint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return hint->Window() && hint->Window()->isVisible(); }, 20000));
  const QPoint point = dialog.imgIncludePasswordTemplate->mapToGlobal(
    QPoint(dialog.imgIncludePasswordTemplate->width() / 2, 0));
  const QRect shown = hint->Window()->geometry();
  EXPECT_LE(shown.left(), point.x());
  EXPECT_GE(shown.right(), point.x());

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(dialog.imgIncludePasswordTemplate, &leave);
  EXPECT_FALSE(hint->ShowingHint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hint->Window() || !hint->Window()->isVisible(); }, 20000));
}

// Copy puts the address on the clipboard and says "Copied" until five seconds after the last
// copy: a second copy within them starts the five seconds again.
TEST(URIShareDialogCopy, CopiedShowsUntilFiveSecondsAfterTheLastCopy)
{
  TURIShareDialogForm dialog;
  dialog.FURIMemo->setPlainText(u"deverir://user@example.com/Sales"_s);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::mouseClick(dialog.btCopyToClipboard, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"deverir://user@example.com/Sales"_s);
  EXPECT_EQ(dialog.btCopyToClipboard->text(), u"Copied"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.tiCopy->remainingTime() < 4500; }, 5000));
  QTest::mouseClick(dialog.btCopyToClipboard, Qt::LeftButton);
  EXPECT_GT(dialog.tiCopy->remainingTime(), 4500) << "the five seconds start again";
  EXPECT_EQ(dialog.btCopyToClipboard->text(), u"Copied"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.btCopyToClipboard->text() == u"Copy Deverir URI"_s; }, 8000));
}

} // namespace
