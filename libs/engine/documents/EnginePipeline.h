// The aggregation pipeline evaluator over document collections. Streaming stages ($match,
// $project, $addFields/$set, $unset, $unwind, $replaceRoot/$replaceWith, $skip, $limit) pass
// each document on as it comes; blocking stages ($group, $sort, $count, $sortByCount, $sample)
// keep what they need until the input ends. A document leaves the source only when a stage
// asks for it, so a $limit or the First sample mode stops the reading early. The stages and
// operators read are listed in docs/pipelines.md; any other stops the run with "$lookup is not
// available in this build" (its own name), naming the stage. Any thread; the cancel flag may
// be set from another.
#pragma once

#include "documents/EngineDocuments.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace Engine::Docs {

// TCMAggregationPipelineSampleMode: which documents of the collection enter the pipeline.
enum class TPipelineSampleMode : int32_t { All = 0, First = 1, Random = 2 };

struct TPipelineOptions {
  TPipelineSampleMode Mode = TPipelineSampleMode::All;
  int64_t SampleSize = 1000;     // First and Random: how many documents enter
  int StageCount = -1;           // the stages run, from the first; -1 for all
  int64_t OutputLimit = -1;      // the most documents kept of the output; -1 for all
  const std::atomic<bool>* Cancel = nullptr;
  // When set, each output document is handed to Take as it leaves the last stage instead of
  // being kept; Take answers false to end the run there (what follows is not read).
  std::function<bool(TDocument& doc)> Take;
};

struct TPipelineResult {
  std::vector<TDocument> Documents;
  QString Error;        // empty when the run went through
  int FailedStage = -1; // the index of the stage that failed; -1 for the source
  bool Cancelled = false;
};

// A source gives the next document and returns true, or returns false at its end; a fault of
// the source is its error text.
using TDocumentSource = std::function<bool(TDocument& doc, QString& error)>;

// The stages as a BSON array of stage documents ([{"$match": {...}}, ...]).
TPipelineResult RunPipeline(const TDocumentSource& source, const bson_t* stages, const TPipelineOptions& options);
// Over a collection file (EngineDocumentFile.h).
TPipelineResult RunPipelineOnFile(const QString& path, const bson_t* stages, const TPipelineOptions& options);
// The same with the stages as an array value of stage documents.
TPipelineResult RunPipeline(const TDocumentSource& source, const TValue& stages, const TPipelineOptions& options);
TPipelineResult RunPipelineOnFile(const QString& path, const TValue& stages, const TPipelineOptions& options);

// The stage operators the evaluator reads, in the order a designer offers them.
QStringList PipelineStageOperators();

// Stages written as Extended JSON text ("[{\"$match\": {...}}]"), no stages for an empty text;
// nullptr and the error when the text is no array of documents. The caller owns the result
// (bson_destroy).
bson_t* StagesFromJson(const QByteArray& json, QString& error);

} // namespace Engine::Docs
