// Charts on pipeline data sources: the data source's documents (its node's stages over the
// collection file of the folder, or the rows of its joined pipeline nodes), then the chart's
// filters and filter bar, grouping, measures, having filters, display filter, totals, sorts and
// limit appended as stages, all run by the pipeline evaluator; value operations are applied to
// the groups in between. The filter and sort bars of a data source's preview become stages the
// same way. Any thread; the cancel flag may be set from another.
#pragma once

#include "documents/EngineDocuments.h"
#include "query/EngineChartQuery.h"
#include "query/EngineDatasets.h"

#include <atomic>
#include <functional>
#include <string>

namespace Engine {

// Where the field a bar names is in the documents; the name itself when not given.
using TDocumentPath = std::function<std::string(const QString&)>;

// The enabled conditions of a filter bar as one $match query, joined as a WHERE clause joins
// them (AND before OR); each value stands for what a chart filter's value stands for (a text
// that reads as a date or number for that too, a parameter's identifier for its current value).
// Empty, with the query untouched, on success;
// otherwise it names the condition the documents cannot be filtered by (a custom expression).
QString FilterBarQuery(const QList<TFilterCondition>& filters, Docs::TDocument& query, const TDocumentPath& path = {},
                       const QList<TExpressionParameter>& parameters = {});
// The enabled sorts of a sort bar as a $sort document; a custom sort is refused.
QString SortBarOrder(const QList<TSortItem>& sorts, Docs::TDocument& order, const TDocumentPath& path = {});
// The stages that narrow and order a pipeline data source's rows as a page's criteria do: the
// filters' $match, then the sorts' $sort. The projection picks the page's columns afterwards.
QString PageCriteriaStages(const TPageCriteria& criteria, Docs::TArray& stages,
                           const QList<TExpressionParameter>& parameters = {});

TChartData ComputePipelineChartData(const TChartQuery& query, const QString& folder,
                                    const std::atomic<bool>* cancel = nullptr);

} // namespace Engine
