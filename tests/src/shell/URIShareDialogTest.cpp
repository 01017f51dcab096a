// The URI share dialog's password-template hint: the mouse on the info picture shows the
// program's hint with the three lines below the picture's top middle; leaving hides it.
#include "shell/URIShareDialog.h"

#include "theme/BalloonHint.h"

#include <QApplication>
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

} // namespace
