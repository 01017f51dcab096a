// The wrappers of the pipeline designer's objects: the pipeline (its source collection, sample
// options, stages and last preview messages) and one stage of any kind (switched on, operator,
// text, the error of its text, its preview message). Each holds one core-library handle that its
// user sets, and reads or writes by the core library's property numbers inside a bracket the
// caller holds (TCMReadAccess, TCMReadWriteAccess). Made short-lived around the handles the
// core library hands out; only the pipeline has a class in the wrapper registry, which shows it
// in object lists as a file-like object.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"
#include "model/CMFile.h"
#include "model/CMForm.h"

// TCMAggregationPipelineSampleMode.
enum TCMAggregationPipelineSampleMode : int32_t {
  AggregationPipelineSampleModeAll = 0,
  AggregationPipelineSampleModeFirst = 1,
  AggregationPipelineSampleModeRandom = 2
};

// TQAPPreviewStatus.
enum TQAPPreviewStatus : int32_t {
  QAPPreviewStatusUnknown = 0,
  QAPPreviewStatusLoading = 1,
  QAPPreviewStatusSuccess = 2,
  QAPPreviewStatusFail = 3,
  QAPPreviewStatusMessage = 4
};

// A pipeline held as a file-like object: its icon, its kind in words, and no list values.
class TCMAggregationPipeline : public TCMFile {
public:
  int32_t GetImageIndex() override { return 1; }
  QString GetImage64Str() override { return QStringLiteral("AGGREGATION_PIPELINE_64"); }
  QString GetObjectTypeString() override;
};

// The MongoDB pipeline. Only its name, old name and display name are numbered, so its size
// reads 0 and its times none.
class TCMAggregationPipeline_MONGODB : public TCMAggregationPipeline {
public:
  TCMAggregationPipeline_MONGODB();
  void fetchProperties() override;
  // The modify and create times ("yyyy-mm-dd hh:nn:ss", empty for none) and the size in whole
  // kilobytes, rounded up; nothing for other columns.
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  // By the same three values against another MongoDB pipeline; 0 against anything else.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipeline.tbl"
#include "model/PropertyMembers.inc"

  uint32_t GetStagesCount() { return GetListCountProperty(StagesCount); }
  TDeverirHandle GetStage(int32_t index) { return readObject(StagesCount, index); }
};

class TCMAggregationPipelineStage_MONGODB : public TCMBase {
public:
  // The program's own: BuilderMessage, why the stage's builder cannot show its text (a text that
  // reads but holds what the builder has no row for); BuilderWriteMessage, why the builder's rows
  // could not be written as text. Empty when they can. TypeNote, a note on a condition that
  // compares a field of dates with a text (it matches nothing). The last three only on stages
  // with a builder.
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipelineStage.tbl"
#include "model/PropertyMembers.inc"
};

// The match, project and sort stages: the list their builder edits (Filters, Projections or
// Sorts), read under the stage's bracket.
class TCMAggregationPipelineMatchStage_MONGODB : public TCMAggregationPipelineStage_MONGODB {
public:
  TDeverirHandle GetFilters() { return GetObjectProperty(6); }
};
class TCMAggregationPipelineProjectStage_MONGODB : public TCMAggregationPipelineStage_MONGODB {
public:
  TDeverirHandle GetProjections() { return GetObjectProperty(6); }
};
class TCMAggregationPipelineSortStage_MONGODB : public TCMAggregationPipelineStage_MONGODB {
public:
  TDeverirHandle GetSorts() { return GetObjectProperty(6); }
};

// The designer's form object: its pipeline.
class TCMAggregationPipelineDesignForm_MONGODB : public TCMForm {
public:
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipelineDesignForm.tbl"
#include "model/PropertyMembers.inc"
};
