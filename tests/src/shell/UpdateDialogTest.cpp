// The update dialog against the updater stand-in, which has no update service to reach: a manual
// check reports the connection problem; an automatic one stays hidden, and runs at most once per
// 23 hours after the last check without error.
#include "shell/UpdateDialog.h"

#include "core/DeverirThreadCenter.h"
#include "engine/LibUpdater.h"
#include "platform/DeverirRegistry.h"

#include "src/platform/TemporaryRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

class UpdateDialog : public testing::Test {
protected:
  void SetUp() override
  {
    LoadLibUpdater();
    ASSERT_EQ(LibUpdaterLoadState(), lsLoaded);
    FSavedCenter = std::exchange(DeverirThreadCenter, &FCenter);
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = FSavedCenter;
    UnloadLibUpdater();
  }

  // Checks in the given mode at the given local time; the stage once the check has answered.
  TUpdateStage Check(TUpdateDialogForm& dialog, bool autoCheck, const QDateTime& now)
  {
    dialog.FNow = [now] { return now; };
    dialog.SetAutoCheck(autoCheck);
    dialog.PrepareShow();
    FCenter.WaitThreadsTerminate();
    QApplication::processEvents();
    return dialog.Stage();
  }

  static void StoreLastCheck(const QDateTime& localTime)
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, true));
    const QDateTime asUtc(localTime.date(), localTime.time(), Qt::UTC);
    registry.WriteString(u"LastCheckTime"_s, QString::number(asUtc.toSecsSinceEpoch()));
  }

  TTemporaryRegistry FRegistry;
  TDeverirThreadCenter FCenter;
  TDeverirThreadCenter* FSavedCenter = nullptr;
};

TEST_F(UpdateDialog, AManualCheckReportsThatTheServerCannotBeReached)
{
  TUpdateDialogForm dialog;
  EXPECT_EQ(dialog.windowTitle(), u"Deverir Updater"_s);
  EXPECT_EQ(Check(dialog, false, QDateTime::currentDateTime()), usError);
  EXPECT_EQ(dialog.laTitle->text(), u"An error was encountered"_s);
  EXPECT_EQ(dialog.laMessage->text(), u"There is a problem connecting the server, please try again later."_s);
  EXPECT_FALSE(dialog.btClose->isHidden());
  EXPECT_TRUE(dialog.btDownload->isHidden());
  EXPECT_TRUE(dialog.imgAppIcon->isHidden());
  // A failed check is no check: the time of the last one is not written.
  TDeverirRegistry registry;
  EXPECT_FALSE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, false) &&
               registry.ValueExists(u"LastCheckTime"_s));
}

// The error the manual check shows closes with Escape, and it does not stay above the program's
// other windows.
TEST_F(UpdateDialog, TheCheckErrorClosesWithEscapeAndDoesNotStayOnTop)
{
  TUpdateDialogForm dialog;
  ASSERT_EQ(Check(dialog, false, QDateTime::currentDateTime()), usError);
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
  QTest::keyClick(keys, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UpdateDialog, AnAutomaticCheckWaitsTwentyThreeHoursAndStaysHidden)
{
  const QDateTime last(QDate(2026, 12, 1), QTime(8, 0));
  StoreLastCheck(last);
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, true, last.addSecs(22 * 3600)), usInitialized);
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, false, last.addSecs(22 * 3600)), usError);
  }
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, true, last.addSecs(23 * 3600)), usError);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// This program is 3.0.8: a later revision or minor version of it is offered, the same or an
// earlier one is not, nor a new major version; the download's progress shows one decimal.
TEST(UpdateRelease, OnlyALaterReleaseOfThisMajorVersionIsOfferedAndProgressShowsOneDecimal)
{
  struct TCase {
    int Major, Minor, Revision;
    bool Offered;
  };
  for (const TCase& release : {TCase{3, 0, 9, true}, TCase{3, 1, 0, true}, TCase{3, 0, 8, false}, TCase{3, 0, 7, false},
                               TCase{4, 0, 0, false}, TCase{2, 9, 9, false}}) {
    SCOPED_TRACE(testing::Message() << release.Major << '.' << release.Minor << '.' << release.Revision);
    EXPECT_EQ(TUpdateDialogForm::IsOfferedRelease(release.Major, release.Minor, release.Revision), release.Offered);
  }
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(TUpdateDialogForm::ProgressText(0.4567), u"45.7%"_s);
  EXPECT_EQ(TUpdateDialogForm::ProgressText(0), u"0.0%"_s);
  EXPECT_EQ(TUpdateDialogForm::ProgressText(1), u"100.0%"_s);
  QLocale::setDefault(saved);
}

} // namespace
