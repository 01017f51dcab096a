// The MongoDB pipeline as an object of the lists: its class in the object-type table, its icon
// and kind, its three list values and how it sorts beside other objects.
#include "model/CMAggregationPipeline.h"

#include "model/CMDbObjectTypeRows.h"
#include "model/CMObjectTypeTable.h"
#include "model/CMQuery.h"

#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CMAggregationPipeline, TheTableGivesPipelinesTheirClassWithTheNameNumbersOnly)
{
  // The rows are registered for this one lookup and taken out again straight after it, so the
  // expectation has to stand between the two calls. The wrapper built further down needs no rows,
  // as its class is named directly.
  RegisterDbObjectTypeRows();
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::AggregationPipeline_MONGODB)),
            TCMBaseClass::Of<TCMAggregationPipeline_MONGODB>());
  UnregisterDbObjectTypeRows();
  TCMAggregationPipeline_MONGODB pipeline;
  // The numbers 0, 1 and 2 are where the core library is asked for these properties. A number of
  // -1 means the class has no such property, so size and modify time have nothing to be read from.
  EXPECT_EQ(pipeline.FNamePropertyIndex, 0);
  EXPECT_EQ(pipeline.FOldNamePropertyIndex, 1);
  EXPECT_EQ(pipeline.FDisplayNamePropertyIndex, 2);
  EXPECT_EQ(pipeline.FFileSizePropertyIndex, -1);
  EXPECT_EQ(pipeline.FModifyTimePropertyIndex, -1);
  EXPECT_EQ(pipeline.GetImageIndex(), 1);
  EXPECT_EQ(pipeline.GetImage64Str(), u"AGGREGATION_PIPELINE_64"_s);
  EXPECT_EQ(pipeline.GetObjectTypeString(), u"Aggregation Pipeline"_s);
}

TEST(CMAggregationPipeline, ListValuesShowTimesAndWholeKilobytesRoundedUp)
{
  TCMAggregationPipeline_MONGODB pipeline;
  // A time that was never filled in shows as empty text rather than as the first day of the
  // calendar.
  EXPECT_EQ(pipeline.getDetailViewValue(loAggregationPipelineModifyTimeMONGODB), QString());
  EXPECT_EQ(pipeline.getDetailViewValue(loAggregationPipelineCreateTimeMONGODB), QString());
  const struct {
    int64_t Bytes;
    const char* Shown;
  } sizes[] = {{0, "0 KB"}, {1, "1 KB"}, {1024, "1 KB"}, {1025, "2 KB"}};
  // Sizes are rounded up to whole kilobytes: 1024 bytes fill exactly one, while 1025 start a
  // second and show "2 KB". Zero stays "0 KB".
  for (const auto& size : sizes) {
    pipeline.FFileSize_Cache = size.Bytes;
    EXPECT_EQ(pipeline.getDetailViewValue(loAggregationPipelineFileSizeMONGODB), QString::fromLatin1(size.Shown))
      << size.Bytes;
  }
  // The whole part counts days and the fraction is the part of the day, so .5 is noon.
  pipeline.FModifyTime_Cache = 45000.5; // 2023-03-15 12:00
  EXPECT_EQ(pipeline.getDetailViewValue(loAggregationPipelineModifyTimeMONGODB), u"2023-03-15 12:00:00"_s);
  EXPECT_EQ(pipeline.getDetailViewValue(loName), QString());
}

TEST(CMAggregationPipeline, PipelinesSortByTheColumnAndAreEqualToAnythingElse)
{
  TCMAggregationPipeline_MONGODB small, large;
  small.FFileSize_Cache = 10;
  large.FFileSize_Cache = 20;
  // The create times run against the sizes, so the same pair must answer -1 in one column and 1 in
  // the other. A comparison that ignored the column would fail one of them.
  small.FCreateTime_Cache = 45001;
  large.FCreateTime_Cache = 45000;
  const struct {
    TLvMainColumn Column;
    int32_t SmallFirst;
  } columns[] = {{loAggregationPipelineFileSizeMONGODB, -1},
                 {loAggregationPipelineCreateTimeMONGODB, 1},
                 {loAggregationPipelineModifyTimeMONGODB, 0},
                 {loName, 0}};
  for (const auto& column : columns) {
    EXPECT_EQ(small.compareWith(&large, column.Column), column.SmallFirst) << column.Column;
    EXPECT_EQ(large.compareWith(&small, column.Column), -column.SmallFirst) << column.Column;
  }
  TCMQuery query;
  // An object of another class, or none at all, compares as equal.
  EXPECT_EQ(small.compareWith(&query, loAggregationPipelineFileSizeMONGODB), 0);
  EXPECT_EQ(small.compareWith(nullptr, loAggregationPipelineFileSizeMONGODB), 0);
}

} // namespace
