// Pictures of the info pane, the share and update dialogs and the object list on a screen of two
// device pixels per logical pixel: each is drawn with the screen's device pixels, not enlarged
// from a picture of its logical size. Runs as the CTest test HighDensityPictures, which starts
// the test program with Qt's scale factor 2; on a screen of one device pixel the cases skip.
#include "core/DeverirOptions.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsDashboard.h"
#include "platform/DeverirRegistry.h"
#include "shell/URIShareDialog.h"
#include "shell/UpdateDialog.h"
#include "support/ContrastShots.h"
#include "support/ImageCollectionsInUse.h"
#include "widgets/InfoPage.h"
#include "widgets/ChartsWorkspaceUtilities.h"
#include "widgets/InfoPageControlFrame.h"

#include "src/platform/TemporaryRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class HighDensityPictures : public testing::Test {
protected:
  void SetUp() override
  {
    if (qApp->devicePixelRatio() < 2)
      GTEST_SKIP() << "needs a screen of two device pixels per logical pixel (QT_SCALE_FACTOR=2)";
    FImages.emplace();
  }
  void TearDown() override { FImages.reset(); }

  std::optional<TImageCollectionsInUse> FImages;
};

// A picture as shown: its logical size and its device pixels at the screen's ratio.
void ExpectDrawnAtTheScreensDensity(const QPixmap& shown, QSize logical, const char* what)
{
  EXPECT_EQ(shown.deviceIndependentSize().toSize(), logical) << what;
  EXPECT_EQ(shown.size(), logical * 2) << what;
}

TEST_F(HighDensityPictures, TheInfoPanesTitleAndTabsHaveTheScreensDevicePixels)
{
  TInfoPageControlFrame frame;
  TInfoPage* general =
    frame.addPage(new QLabel, u"General"_s, u"INFO_GENERAL"_s, u"INFO_GENERAL_SELECTED"_s, true, false);
  frame.addPage(new QLabel, u"Used By"_s, u"INFO_USEDBY"_s, u"INFO_USEDBY_SELECTED"_s, true, true);
  frame.setTitlePanelDetails(u"Sales"_s, u"BI Workspace"_s, u"CHARTS_64"_s, u"PENDING_64"_s, QString(), -1);
  frame.resize(320, 200);
  frame.show();
  ExpectDrawnAtTheScreensDensity(frame.TitlePicture(), QSize(64, 64), "title");
  ExpectDrawnAtTheScreensDensity(frame.TitleOverlayPicture(), QSize(64, 64), "overlay");
  const QToolButton* tab = frame.TabOf(general);
  EXPECT_EQ(tab->icon().pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));

  // The title and subtitle follow the theme's roles and stay readable in both themes.
  auto* title = frame.findChild<QLineEdit*>();
  ASSERT_NE(title, nullptr);
  for (const TMendShot& shot : ShootMend(&frame, u"info-pane"_s, [&frame](bool dark) { frame.applyTheme(dark); })) {
    const QRect titleArea(title->mapTo(&frame, QPoint()), title->size());
    EXPECT_GE(AreaContrast(shot.Image, titleArea), TextContrastMinimum) << ShotName(shot);
  }
}

TEST_F(HighDensityPictures, TheProgramsOwnCursorsAreDrawnWithTheScreensDevicePixels)
{
  for (int number : {5, 6, 16, 46}) {
    const QCursor cursor = ProgramCursor(number);
    ExpectDrawnAtTheScreensDensity(cursor.pixmap(), QSize(32, 32), "cursor");
    // A sharp edge: the plus's bar starts at 42.6 device pixels down, so the row below is solid
    // black on the white plate and the row above white; an enlarged picture blurs the first.
    if (number == 5) {
      const QImage image = cursor.pixmap().toImage();
      EXPECT_LT(qGray(image.pixel(38, 43)), 40);
      EXPECT_GT(qGray(image.pixel(38, 41)), 215);
    }
  }
}

TEST_F(HighDensityPictures, TheShareDialogsPicturesHaveTheScreensDevicePixels)
{
  TCMChartsDashboard dashboard;
  dashboard.FName_Cache = u"Sales Overview"_s;
  TURIShareDialogForm dialog;
  dialog.SetCMBase(&dashboard);
  dialog.PrepareShow();
  ExpectDrawnAtTheScreensDensity(dialog.imgIncludePasswordTemplate->pixmap(), QSize(16, 16), "information");
  EXPECT_EQ(dialog.windowIcon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
  dialog.show();
  for (const TMendShot& shot : ShootMend(&dialog, u"uri-share"_s, [&dialog](bool) { dialog.ApplyTheme(); })) {
    const QRect nameArea(dialog.laObjectName->pos(), dialog.laObjectName->size());
    EXPECT_GE(AreaContrast(shot.Image, nameArea), TextContrastMinimum) << ShotName(shot);
  }
}

TEST_F(HighDensityPictures, TheUpdateDialogsPictureHasTheScreensDevicePixels)
{
  TTemporaryRegistry registry;
  TUpdateDialogForm dialog;
  // An automatic check within a day of the last one shows the pictures and checks nothing.
  dialog.SetAutoCheck(true);
  const QDateTime now = QDateTime::currentDateTime();
  dialog.FNow = [now] { return now; };
  {
    TDeverirRegistry store;
    ASSERT_TRUE(store.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, true));
    store.WriteString(u"LastCheckTime"_s,
                      QString::number(QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch()));
  }
  dialog.PrepareShow();
  ExpectDrawnAtTheScreensDensity(dialog.imgAppIcon->pixmap(), QSize(48, 48), "application");
}

} // namespace
