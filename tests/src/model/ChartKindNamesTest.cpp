// The program's names and pictures of the chart kinds come from the one table: every kind has a
// display name of its own and its list image and its strip image in both variants; a number
// outside the table has no strip image and lists with the first kind's image.
#include "chart/ChartTypeStripImages.h"
#include "model/ChartTypeNames.h"

#include "ChartKinds.h"
#include "ThemeImages.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ChartKindNames, EveryKindHasItsOwnNameAndItsPictures)
{
  QSet<QString> names;
  for (const TChartKindRow& row : ChartKinds) {
    const QString name = ObtainChartTypeDisplayName(row.Kind);
    EXPECT_FALSE(name.isEmpty()) << row.FileName;
    names.insert(name);
    const QString image = GetChartTypeImageName(row.Kind);
    EXPECT_FALSE(ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, image).isNull())
      << image.toStdString();
    for (const bool dark : {false, true})
      EXPECT_FALSE(ChartTypeStripImage(row.Kind, dark).isNull()) << row.FileName << (dark ? " dark" : " light");
  }
  EXPECT_EQ(names.size(), ChartKindCount);
  EXPECT_TRUE(ChartTypeStripImage(ChartKindCount, false).isNull());
  EXPECT_EQ(GetChartTypeImageName(ChartKindCount), GetChartTypeImageName(ChartsChartVerticalBar));
}

} // namespace
