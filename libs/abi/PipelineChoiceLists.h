// The keys under which the core library serves the pipeline designer's lists of choices, shared
// by the program, which asks for them, and the engine, which answers. The lists are asked of the
// designer's form service handle.
#pragma once

#include <cstdint>

// The sample modes of a preview (TCMAggregationPipelineSampleMode as each item's value) and the
// stage operators the evaluator reads.
inline constexpr int32_t MiscAggregationPipelinePreviewSampleMode_MONGODB = 161;
inline constexpr int32_t MiscAggregationPipelineStageOp_MONGODB = 162;
// The collections and the views of the folder the pipeline reads (STMiscTableParams: its flag16
// is set for the collections, its showSystemItem lists the "system." collections too).
inline constexpr int32_t MiscTable_MONGODB = 205;
inline constexpr int32_t MiscView_MONGODB = 211;
