// Every chart type code has a picture in the charts resource library in both themes: the strip's
// image and the 64-pixel image of the object lists, each drawn at its size and not blank. Each
// type's picture is its own: no two types share a figure in the strip, the large pictures, the
// icon view's picture of a chart not drawn yet or the object list's small ones, and the strip's
// pictures are drawn at the screen's device pixels.
#include "chart/ChartTypeStripImages.h"

#include "model/ChartTypeNames.h"
#include "widgets/ChartsObjectImages.h"
#include "support/ImageChecks.h"

#include "ThemeImages.h"

#include <gtest/gtest.h>

#include <functional>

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

// The share of pixels in which two pictures of one size differ.
double DifferingShare(const QImage& one, const QImage& other)
{
  const QImage a = one.convertToFormat(QImage::Format_ARGB32);
  const QImage b = other.convertToFormat(QImage::Format_ARGB32);
  if (a.size() != b.size())
    return 1;
  qsizetype differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return double(differing) / double(a.width() * a.height());
}

TEST_P(ChartTypeImages, NoTwoChartTypesShareAPicture)
{
  const bool dark = GetParam();
  const QString suffix = dark ? u"_DARK"_s : QString();
  const std::function<QImage(int)> pictures[] = {
    [dark](int type) { return ChartTypeStripImage(type, dark); },
    [dark](int type) { return ChartTypeStripImage(type, dark, 36, 2); },
    [&suffix](int type) {
      return ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, GetChartTypeImageName(type) + suffix);
    },
    [dark](int type) { return ThemeImages::CollectionItemImage(ChartTypeListImageName(type), 16, dark, 2); },
    [&suffix](int type) {
      return ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts,
                                        ChartNoItemImageNameOfType(type) + suffix);
    },
  };
  const char* const kinds[] = {"strip", "strip at 2x", "list", "object list", "icon view of a chart not drawn"};
  for (int kind = 0; kind < int(std::size(kinds)); ++kind) {
    SCOPED_TRACE(kinds[kind]);
    QList<QImage> drawn;
    for (int type = 0; type < ChartTypeCount; ++type) {
      drawn.append(pictures[kind](type));
      ASSERT_FALSE(drawn.last().isNull()) << type;
    }
    for (int one = 0; one < ChartTypeCount; ++one)
      for (int other = one + 1; other < ChartTypeCount; ++other)
        EXPECT_GT(DifferingShare(drawn.at(one), drawn.at(other)), 0.05)
          << ChartTypeStripImageName(one).toStdString() << " looks like "
          << ChartTypeStripImageName(other).toStdString();
  }
}

// At two device pixels per logical pixel the strip's picture has twice the pixels, drawn anew
// rather than enlarged: it differs from the picture of one device pixel scaled up.
TEST_P(ChartTypeImages, TheStripsPicturesAreDrawnAtTheScreensDevicePixels)
{
  const bool dark = GetParam();
  for (int type = 0; type < ChartTypeCount; ++type) {
    SCOPED_TRACE(type);
    const QImage sharp = ChartTypeStripImage(type, dark, 36, 2);
    EXPECT_EQ(sharp.size(), QSize(72, 72));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(36, 36));
    const QImage enlarged =
      ChartTypeStripImage(type, dark, 36, 1).scaled(72, 72, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(DifferingShare(sharp, enlarged), 0.05);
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
