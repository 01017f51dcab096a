/*
 * Shows and sorts pipelines in object lists by modify time, create time and size. Display and
 * comparison both work on cached values, so they are as current as the last fetchProperties and
 * need no read of the core library.
 */
#include "model/CMAggregationPipeline.h"

#include "core/Localization.h"
#include "core/SizeDateTexts.h"
#include "model/CMTimeTexts.h"

using namespace Qt::StringLiterals;

namespace {

// Order(3, 5) gives -1 and Order(5, 3) gives 1; a difference narrowed to int32_t could change sign
// for large values.
template <typename T>
int32_t Order(T left, T right)
{
  return left < right ? -1 : right < left ? 1 : 0;
}

} // namespace

QString TCMAggregationPipeline::GetObjectTypeString() { return Translate(u"Aggregation Pipeline"_s); }

TCMAggregationPipeline_MONGODB::TCMAggregationPipeline_MONGODB()
{
  // TCMBase's GetName, GetOldName and GetDisplayName read through these numbers, so they must
  // match the pipeline's property table.
  FNamePropertyIndex = 0;
  FOldNamePropertyIndex = 1;
  FDisplayNamePropertyIndex = 2;
}

void TCMAggregationPipeline_MONGODB::fetchProperties() { FetchFileListProperties(); }

QString TCMAggregationPipeline_MONGODB::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  switch (ALvMainColumn) {
  case loAggregationPipelineModifyTimeMONGODB:
    return ObjectTimeText(FModifyTime_Cache);
  case loAggregationPipelineCreateTimeMONGODB:
    return ObjectTimeText(FCreateTime_Cache);
  case loAggregationPipelineFileSizeMONGODB:
    return FormatKiloBytes(FFileSize_Cache);
  default:
    return QString();
  }
}

int32_t TCMAggregationPipeline_MONGODB::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  // A null object fails the cast just as another class does, and both compare as equal.
  auto* other = dynamic_cast<TCMAggregationPipeline_MONGODB*>(AObject);
  if (!other)
    return 0;
  switch (ASortColumn) {
  case loAggregationPipelineModifyTimeMONGODB:
    return Order(FModifyTime_Cache, other->FModifyTime_Cache);
  case loAggregationPipelineCreateTimeMONGODB:
    return Order(FCreateTime_Cache, other->FCreateTime_Cache);
  case loAggregationPipelineFileSizeMONGODB:
    return Order(FFileSize_Cache, other->FFileSize_Cache);
  default:
    return 0;
  }
}
