// Charts on pipeline data sources: the data source's own stages, then the chart's filters,
// grouping, measures, having filters, sorts and limit appended as stages, all run by the
// pipeline evaluator over the collection file. Any thread; the cancel flag may be set from
// another.
#pragma once

#include "EngineChartQuery.h"

#include <atomic>

namespace Engine {

TChartData ComputePipelineChartData(const TChartQuery& query, const QString& collectionPath,
                                    const std::atomic<bool>* cancel = nullptr);

} // namespace Engine
