// Every chart type code has a picture in the charts resource library in both themes: the strip's
// image and the 64-pixel image of the object lists, each drawn at its size and not blank.
#include "chart/ChartTypeStripImages.h"

#include "model/ChartTypeNames.h"
#include "support/ImageChecks.h"

#include "ThemeImages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int ChartTypeCount = 23;

class ChartTypeImages : public testing::TestWithParam<bool> {};

TEST_P(ChartTypeImages, EveryChartTypeHasAStripAndAListPicture)
{
  const bool dark = GetParam();
  for (int type = 0; type < ChartTypeCount; ++type) {
    SCOPED_TRACE(type);
    const QImage strip = ChartTypeStripImage(type, dark);
    ASSERT_FALSE(strip.isNull()) << ChartTypeStripImageName(type).toStdString();
    EXPECT_EQ(strip.size(), QSize(32, 32));
    EXPECT_TRUE(HasPaintedPixel(strip));
    const QString listName = GetChartTypeImageName(type) + (dark ? u"_DARK"_s : QString());
    const QImage list = ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, listName);
    ASSERT_FALSE(list.isNull()) << listName.toStdString();
    EXPECT_EQ(list.size(), QSize(64, 64));
    EXPECT_TRUE(HasPaintedPixel(list));
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ChartTypeImages, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

TEST(ChartTypeImageNames, CodesOutsideTheTableHaveNoStripPicture)
{
  for (const int type : {-1, ChartTypeCount, 1000}) {
    EXPECT_TRUE(ChartTypeStripImageName(type).isEmpty()) << type;
    EXPECT_TRUE(ChartTypeStripImage(type, false).isNull()) << type;
  }
  EXPECT_EQ(ChartTypeStripImageName(15), u"CHARTTYPE_TREEMAP"_s);
}

} // namespace
