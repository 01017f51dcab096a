// The data profiling strip in a narrow pane: its sampling choices stay inside the pane and show
// their texts shortened with an ellipsis, in both themes, instead of running past its edge.
#include "datasource/DataSourceProfiling.h"

#include "engine/CMChartsTypes.h"

#include "support/ContrastShots.h"
#include "support/FacadeContext.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The box's face as painted.
QImage Face(QComboBox* box) { return GrabAtRatio(box, 1.0); }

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

TEST(DataSourceProfilingStrip, TheSamplingChoicesShortenInsideANarrowPane)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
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
  pane.resize(330, 60);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  ASSERT_TRUE(profiling.SettingStrip()->isVisible());

  for (const TMendShot& shot : ShootMend(&pane, u"profiling-strip-narrow"_s)) {
    SCOPED_TRACE(ShotName(shot));
    for (QComboBox* box : {mode, unit}) {
      const QRect inPane(box->mapTo(&pane, QPoint(0, 0)), box->size());
      EXPECT_LE(inPane.right(), pane.width() - 1) << box->currentText().toStdString() << " runs past the pane";
      EXPECT_GE(AreaContrast(shot.Image, inPane), TextContrastMinimum) << box->currentText().toStdString();
    }
  }
  // The longer choice no longer fits: it shows shortened, as the face with the ellipsis shows.
  QStyleOptionComboBox option;
  option.initFrom(unit);
  const QRect field = unit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, unit);
  const QString shortened = unit->fontMetrics().elidedText(unit->currentText(), Qt::ElideRight, field.width() - 2);
  ASSERT_NE(shortened, unit->currentText()) << "the pane is wide enough for the whole text";
  EXPECT_EQ(Face(unit), FaceShowing(unit, shortened));
}

} // namespace
