// The general information page of the designers: the title fitted to its row, the live or
// archived state with the height of the title row, the clicks handed to the host, and the lines
// shown by the embedded object information pane.
#include "widgets/OrvantaGeneralInfoFrame.h"

#include "widgets/ChartsObjectInfoFrame.h"
#include "theme/ThemePalette.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// gtest builds the fixture anew for each test, so a test starts with a fresh frame and may call
// UpdateInfo, resize it or set handlers without undoing that.
class OrvantaGeneralInfoFrameTest : public testing::Test {
protected:
  void SetUp() override
  {
    FFrame.resize(280, 400);
    FFrame.PrepareShow();
  }

  // Turns each text into an information line without further data. The texts have the form
  // "caption=value"; the pane splits them, not this helper.
  TCMInfoLines Lines(const QStringList& texts)
  {
    TCMInfoLines lines;
    for (const QString& text : texts)
      lines.append(TCMInfoLine{text, 0, std::nullopt});
    return lines;
  }

  TOrvantaGeneralInfoFrame FFrame;
};

struct TFitCase {
  const char* Name;
  QString Title;
  int WidthInCharacters; // of "x" in the font
  QString Expected;
};

class FitTitle : public testing::TestWithParam<TFitCase> {};

TEST_P(FitTitle, KeepsWhatFitsAndAtLeastTenCharacters)
{
  // In a fixed-pitch font each letter and dot is as wide as "x", so 15 times "x" is exactly the
  // room for 15 characters of a title.
  const QFontMetrics metrics(QFont(u"Monospace"_s, 10));
  const TFitCase& fit = GetParam();
  EXPECT_EQ(TOrvantaGeneralInfoFrame::FitTitle(fit.Title, metrics,
                                               metrics.horizontalAdvance(QString(fit.WidthInCharacters, u'x'))),
            fit.Expected);
}

// Width 15 leaves 12 letters beside the three dots. Width 5 would leave 2, but ten letters are
// kept even though the result is then too wide. A title shorter than ten cannot keep ten, so
// "abcde" at width 2 gives up one letter and becomes "abcd...".
INSTANTIATE_TEST_SUITE_P(Titles, FitTitle,
                         testing::Values(TFitCase{"Fits", u"Sales"_s, 5, u"Sales"_s},
                                         TFitCase{"Cut", u"abcdefghijklmnopqrstuvwxyz0123"_s, 15, u"abcdefghijkl..."_s},
                                         TFitCase{"NoLessThanTen", u"abcdefghijklmnopqrstuvwxyz0123"_s, 5,
                                                  u"abcdefghij..."_s},
                                         TFitCase{"ShortLosesOneCharacter", u"abcde"_s, 2, u"abcd..."_s}),
                         [](const testing::TestParamInfo<TFitCase>& info) { return std::string(info.param.Name); });

// The Refresh Data button keeps its arrow part apart: left of the arrow there is room for the
// picture, the caption and a margin of 4 pixels on either side, at either density.
TEST_F(OrvantaGeneralInfoFrameTest, TheRefreshButtonsCaptionStandsClearOfItsArrow)
{
  for (const bool autoRefresh : {true, false}) {
    SCOPED_TRACE(autoRefresh ? "with its menu" : "without a menu");
    FFrame.UpdateInfo(u"Sales"_s, true, autoRefresh, {});
    const QToolButton* button = FFrame.GeneralRefreshDataButton();
    // Without the menu the button has no arrow part, so its whole width counts as room for the
    // picture and caption.
    const int arrow =
      autoRefresh ? button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button) : 0;
    const int needed = button->iconSize().width() + ScaleValue(&FFrame, 4) +
                       QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * ScaleValue(&FFrame, 4);
    EXPECT_GE(button->width() - arrow, needed) << "arrow " << arrow << ", width " << button->width();
  }
}

TEST_F(OrvantaGeneralInfoFrameTest, ShowsLiveOrArchivedDataWithItsRowHeight)
{
  // The second argument chooses live data (true) or archived data (false), the third whether the
  // refresh button offers its menu.
  FFrame.UpdateInfo(u"Sales"_s, true, true, {});
  EXPECT_TRUE(FFrame.IsRefreshButtonShown());
  EXPECT_FALSE(FFrame.IsArchivedDataShown());
  // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to get
  // the edge: a button at 30 with height 23 has bottom() 52 and ends at 53.
  const int buttonBottom = FFrame.GeneralRefreshDataButton()->geometry().bottom() + 1;
  EXPECT_EQ(FFrame.GeneralRefreshDataButton()->height(), ScaleValue(&FFrame, 23));
  EXPECT_EQ(FFrame.TitlePanelHeight(), buttonBottom + ScaleValue(&FFrame, 8));
  EXPECT_EQ(FFrame.GeneralRefreshDataButton()->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_FALSE(FFrame.GeneralRefreshDataButton()->toolTip().isEmpty());

  // The same frame goes from live to archived, so the button and its tooltip must be taken back.
  // The height expected below is 8 + 20 + 2 + 18 + 8 = 56 before scaling.
  FFrame.UpdateInfo(u"Sales"_s, false, false, {});
  EXPECT_FALSE(FFrame.IsRefreshButtonShown());
  EXPECT_TRUE(FFrame.IsArchivedDataShown());
  // The archived row is the refresh label's: 18 high below the title.
  EXPECT_EQ(FFrame.TitlePanelHeight(), ScaleValue(&FFrame, 8) + ScaleValue(&FFrame, 20) + ScaleValue(&FFrame, 2) +
                                         ScaleValue(&FFrame, 18) + ScaleValue(&FFrame, 8));
  EXPECT_TRUE(FFrame.GeneralRefreshDataButton()->toolTip().isEmpty());
  EXPECT_EQ(FFrame.TitleText(), u"Sales"_s);
}

TEST_F(OrvantaGeneralInfoFrameTest, ATitleCutInANarrowPaneComesBackWholeWhenThePaneWidens)
{
  const QString title = u"Amount by Region and Category and Quarter"_s;
  FFrame.resize(120, 400);
  FFrame.show();
  // A hidden widget gets its resize event only when it is shown, so the pane must be on screen
  // before its width is changed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FFrame));
  FFrame.UpdateInfo(title, true, false, {});
  EXPECT_TRUE(FFrame.TitleText().endsWith(u"..."_s)) << FFrame.TitleText().toStdString();
  // The whole title must come back from what the frame has kept, since UpdateInfo is not called
  // again.
  FFrame.resize(900, 400);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FFrame.TitleText() == title; }, 5000)) << FFrame.TitleText().toStdString();
}

TEST_F(OrvantaGeneralInfoFrameTest, ShowsTheHostsLinesUntilTheNextObject)
{
  FFrame.UpdateInfo(u"Orders"_s, true, false, Lines({u"Data Source=orders"_s, u"Rows=12"_s}));
  EXPECT_EQ(FFrame.InfoFrame()->Captions(), (QStringList{u"Data Source"_s, u"Rows"_s}));
  EXPECT_EQ(FFrame.InfoFrame()->Values(), (QStringList{u"orders"_s, u"12"_s}));
  // A new call replaces the lines instead of adding to them, and a line with nothing after "="
  // shows "--" as its value.
  FFrame.UpdateInfo(u"Other"_s, true, false, Lines({u"Rows="_s}));
  EXPECT_EQ(FFrame.InfoFrame()->Values(), QStringList{u"--"_s});
}

TEST_F(OrvantaGeneralInfoFrameTest, HandsClicksToTheHostWithTheirSender)
{
  QList<QObject*> presented;
  QList<QObject*> refreshed;
  QTest::mouseClick(FFrame.PresentButton(), Qt::LeftButton); // no handler: nothing happens
  FFrame.PresentButtonOnClickEvent = [&](QObject* sender) { presented.append(sender); };
  FFrame.RefreshDataOnClickEvent = [&](QObject* sender) { refreshed.append(sender); };
  QTest::mouseClick(FFrame.PresentButton(), Qt::LeftButton);
  FFrame.UpdateInfo(u"Sales"_s, true, false, {});
  FFrame.GeneralRefreshDataButton()->click();
  EXPECT_EQ(presented, QList<QObject*>{FFrame.PresentButton()});
  EXPECT_EQ(refreshed, QList<QObject*>{FFrame.GeneralRefreshDataButton()});
}

TEST_F(OrvantaGeneralInfoFrameTest, CaptionsThePresentButtonAndTheRows)
{
  EXPECT_TRUE(FFrame.PresentButton()->ButtonCaption().endsWith(u"Present"_s));
  EXPECT_EQ(FFrame.GeneralRefreshDataButton()->text(), u"Refresh Data"_s);
  const QList<QLabel*> labels = FFrame.findChildren<QLabel*>();
  // findChildren also returns hidden labels, so the caption is found although the archived state
  // was not set.
  EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == u"Archived Data"_s; }), 1);
}

} // namespace
