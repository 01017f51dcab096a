// The documents of a pipeline data source. Without joins they are its root node's output, read
// as a stream. Where the join tree attaches further pipeline nodes, each node's output is read in
// full and the rows are joined as the join kinds of SQL join them (inner, left, right, full
// outer): a joined document holds each node's document under the node's name
// ({"orders": {...}, "customers": {...}}), and a node that an outer join left without a match
// is missing from it. A condition compares a field of the left node's document with one of the
// right node's in the evaluator's value order (1, 1.0 and NumberLong(1) are equal); a missing or
// null field matches nothing, and an ordering comparison holds only between values of one type
// bracket. Any thread; the cancel flag may be set from another.
#pragma once

#include "query/EngineChartQuery.h"
#include "query/EngineDatasets.h"
#include "documents/EnginePipeline.h"

namespace Engine {

// The source's documents, then the further stages run over them with the options (sample mode,
// output limit, cancel). A failing node's stage is named in the error, with the node where the
// tree joins several.
Docs::TPipelineResult RunPipelineSource(const TChartSource& source, const QString& folder,
                                        const Docs::TValue& stages, const Docs::TPipelineOptions& options);

// A joined document as a table shows it: each node's top-level fields as "node.field" columns.
Docs::TDocument FlattenJoinedDocument(const Docs::TDocument& joined);

// The first limit distinct values met in a column of the source's documents (a top-level field,
// or a "node.field" where nodes are joined), null and missing left out, in the value order,
// each as the table shows it (a date as "yyyy-MM-dd HH:mm:ss" in UTC); the run's error, or that
// no document has the column when some were read. The documents are read as a stream that ends
// with the limit's last new value; a cancelled read gives nothing.
TDistinctValues PipelineDistinctValues(const TChartSource& source, const QString& folder, const QString& column,
                                       int32_t limit, const std::atomic<bool>* cancel = nullptr);

} // namespace Engine
