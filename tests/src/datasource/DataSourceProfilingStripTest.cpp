// The data profiling strip in a narrow pane and in a wide one: its sampling choices stay inside
// the pane, showing their texts whole where there is room and shortened with an ellipsis where
// there is not, readable in both themes, instead of running past its edge or being cut.
#include "datasource/DataSourceProfiling.h"

#include "engine/CMChartsTypes.h"

#include "support/ContrastShots.h"
#include "support/FacadeContext.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The box's face as painted.
QImage Face(QComboBox* box) { return GrabAtRatio(box, 1.0); }

// Where the box shows its choice's text.
QRect EditField(QComboBox* box)
{
  QStyleOptionComboBox option;
  option.initFrom(box);
  return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
}

// The box's choice as its field holds it: whole, or shortened with an ellipsis.
QString ShownText(QComboBox* box)
{
  return box->fontMetrics().elidedText(box->currentText(), Qt::ElideRight, EditField(box).width() - 2);
}

// The face of a box like it in the same window, with text as its only choice: what the box
// paints when it shows text.
QImage FaceShowing(QComboBox* box, const QString& text)
{
  QComboBox same(box->parentWidget());
  same.setFont(box->font());
  same.addItem(text);
  same.setMinimumContentsLength(1);
  same.setGeometry(box->geometry());
  same.show();
  return Face(&same);
}

// In a narrow pane the longer choice shows shortened with an ellipsis; in a pane as wide as a
// 1600-pixel window both show whole. Either way both stay inside the pane and read as text must.
// (The strip as the designer places it, and its pictures, are checked with the designer.)
TEST(DataSourceProfilingStrip, TheSamplingChoicesShowWholeOrShortenedInsideThePane)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  const struct {
    int Width;
    bool Shortened;
  } cases[] = {{330, true}, {1600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    TDataSourceProfiling profiling(&pane, nullptr, 0, 0, 0);
    layout->addWidget(profiling.SettingStrip());
    layout->addStretch(1);
    QComboBox* mode = profiling.SampleModeBox();
    QComboBox* unit = profiling.SampleUnitBox();
    mode->setCurrentIndex(mode->findData(int(DatasetSamplingModeRandom)));
    unit->setCurrentIndex(unit->findData(int(DatasetSamplingUnitPercent)));
    profiling.ToggleButton()->click();
    pane.resize(c.Width, 60);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_TRUE(profiling.SettingStrip()->isVisible());

    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage image = GrabAtRatio(&pane, 1.0);
      for (QComboBox* box : {mode, unit}) {
        const QRect inPane(box->mapTo(&pane, QPoint(0, 0)), box->size());
        EXPECT_LE(inPane.right(), pane.width() - 1) << box->currentText().toStdString() << " runs past the pane";
        EXPECT_GE(AreaContrast(image, inPane), TextContrastMinimum) << dark << ' ' << box->currentText().toStdString();
      }
      return image;
    });
    for (QComboBox* box : {mode, unit}) {
      // The face painted is the face of a box that shows the text as its field holds it.
      EXPECT_EQ(Face(box), FaceShowing(box, ShownText(box))) << box->currentText().toStdString();
      if (!c.Shortened)
        EXPECT_EQ(ShownText(box), box->currentText());
    }
    if (c.Shortened)
      EXPECT_NE(ShownText(unit), unit->currentText()) << "the pane is wide enough for the whole text";
  }
}

// The Quality and Statistics toggles show whether they are on: a toggle's face when checked stands
// apart from its face when not, and its caption reads on either. The light theme keeps the
// platform style's own checked face, darker and sunken, which differs less in colour; the dark
// theme's checked face must stand apart as clearly as a mark.
TEST(DataSourceProfilingStrip, ACheckedToggleLooksUnlikeAnUncheckedOne)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  QWidget pane;
  auto* layout = new QVBoxLayout(&pane);
  layout->setContentsMargins(0, 0, 0, 0);
  TDataSourceProfiling profiling(&pane, nullptr, 0, 0, 0);
  layout->addWidget(profiling.SettingStrip());
  layout->addStretch(1);
  profiling.ToggleButton()->click();
  // The toggles' bar, as profiling shows it once started (the start needs a data source).
  auto* toggles = pane.findChild<QWidget*>(u"PanelSubToolBar"_s);
  ASSERT_NE(toggles, nullptr);
  toggles->show();
  pane.resize(900, 60);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  for (const char16_t* name : {u"btToggleQuality", u"btToggleStatistic"}) {
    auto* toggle = pane.findChild<QToolButton*>(QString::fromUtf16(name));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isVisible());
    const QString shot = u"profiling-toggle-"_s + QString::fromUtf16(name);
    std::array<std::vector<TMendShot>, 2> byState;
    for (const bool checked : {false, true}) {
      toggle->setChecked(checked);
      byState[checked] = ShootMend(toggle, shot + (checked ? u"-on"_s : u"-off"_s));
    }
    for (size_t at = 0; at < byState[0].size(); ++at) {
      const TMendShot& off = byState[0][at];
      const TMendShot& on = byState[1][at];
      SCOPED_TRACE(QString(shot).toStdString() + ", " + ShotName(on));
      const QRect whole(QPoint(0, 0), toggle->size());
      const QColor offFace = DominantColor(off.Image, DeviceArea(off.Image, whole));
      const QColor onFace = DominantColor(on.Image, DeviceArea(on.Image, whole));
      const double apart = ContrastRatio(onFace, offFace);
      EXPECT_GE(apart, on.Dark ? 1.5 : 1.1) << "checked " << onFace.name().toStdString() << ", unchecked "
                                            << offFace.name().toStdString();
      for (const TMendShot* face : {&off, &on})
        EXPECT_GE(AreaContrast(face->Image, whole), TextContrastMinimum);
    }
  }
}

// The strip, given a width, settles on one layout: the toggles show their captions or their
// pictures alone by that width only, the same whether the strip grew to it or shrank to it, and
// once settled it lays itself out anew no more (a layout that flips between the two draws each in
// turn and answers the pointer with the other).
TEST(DataSourceProfilingStrip, EachWidthSettlesOnOneLayoutOfTheToggles)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  QWidget pane;
  TDataSourceProfiling profiling(&pane, nullptr, 0, 0, 0);
  QWidget* strip = profiling.SettingStrip();
  profiling.ToggleButton()->click();
  // The toggles' bar, as profiling shows it once started (the start needs a data source).
  profiling.SubToolBar()->show();
  pane.resize(1000, 60);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  const auto settle = [] {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  };
  const auto layoutNow = [&] {
    QList<QRect> places;
    for (const QToolButton* toggle : {profiling.QualityButton(), profiling.StatisticButton()})
      places.append(QRect(toggle->mapTo(strip, QPoint(0, 0)), toggle->size()));
    return std::pair(profiling.QualityButton()->toolButtonStyle(), places);
  };
  // Widths from one where the captions show to one where they cannot, in small steps.
  std::vector<int> widths;
  for (int width = 900; width >= 300; width -= 3)
    widths.push_back(width);
  std::map<int, std::pair<Qt::ToolButtonStyle, QList<QRect>>> shrinking;
  std::set<Qt::ToolButtonStyle> styles;
  for (const bool growing : {false, true}) {
    for (const int width : widths) {
      SCOPED_TRACE(std::to_string(width) + (growing ? " growing" : " shrinking"));
      strip->setGeometry(0, 0, width, strip->sizeHint().height());
      settle();
      const auto settled = layoutNow();
      settle();
      ASSERT_EQ(layoutNow(), settled) << "the strip lays itself out anew";
      styles.insert(settled.first);
      if (!growing)
        shrinking[width] = settled;
      else
        EXPECT_EQ(settled, shrinking[width]);
    }
    std::reverse(widths.begin(), widths.end());
  }
  EXPECT_EQ(styles, (std::set{Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly}))
    << "the widths tried do not reach both layouts";
}

} // namespace
