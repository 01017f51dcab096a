// Charts on pipeline data sources: the data source's documents (its node's stages over the
// collection file of the folder, or the rows of its joined pipeline nodes), then the chart's
// filters, grouping, measures, having filters, sorts and limit appended as stages, all run by the
// pipeline evaluator. Any thread; the cancel flag may be set from
// another.
#pragma once

#include "query/EngineChartQuery.h"

#include <atomic>

namespace Engine {

TChartData ComputePipelineChartData(const TChartQuery& query, const QString& folder,
                                    const std::atomic<bool>* cancel = nullptr);

} // namespace Engine
