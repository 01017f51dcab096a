// The pipeline designer's members of the facade.
#pragma once

#include "engine/CCDeverirFamily.h"

// How the core library took a script into the aggregate builder.
enum TCMAggregateBuilderAssignStatus : int32_t {
  AggregateBuilderAssignStatusUnknown = 0,
  AggregateBuilderAssignStatusSuccess = 1,
  AggregateBuilderAssignStatusFindDetected = 2,
  AggregateBuilderAssignStatusFail = 3,
};

class TCCDeverirPipelinesFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Pipelines).
#include "CCDeverirPipelinesForwarders.inc"

  // The pipeline designer's form service (form type 3): stages added, deleted, moved, switched
  // on and off and retyped, a stage's text read again, previews (on a worker) and their
  // datasets (-1 the sample), the script, a script read in (ask answers 1 insert, 0 replace,
  // -1 cancel, on the calling thread), and the pipeline data source
  // the form edits.
  bool aggregationPipelineFormImportScript(TDeverirHandle hCMFormService, const QString& script,
                                           const QString& sourceName, const std::function<int32_t(int32_t)>& ask,
                                           QString& error);
  // Binds the designer to the data source's pipeline node of that name; an empty name opens a
  // new pipeline over the data source's folder.
  bool aggregationPipelineFormPrepareDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsFormService,
                                                TDeverirHandle hChartsDataSource, const QString& node, QString& error);
  // The join ({"left", "type", "conditions"}) by which the designer's new pipeline is attached
  // when it is added to a tree that has nodes.
  bool aggregationPipelineFormSetNewNodeJoin(TDeverirHandle hCMFormService, const QString& join, QString& error);
  bool aggregationPipelineFormSaveDataSource(TDeverirHandle hCMFormService, QString& error);

  // The stage diagram of the pipeline designer, a stage inserted or rewritten from its builder, and
  // the fields of a collection (names, a text list released with freeString).
  TDeverirHandle aggregationPipelineFormInsertStage(TDeverirHandle hCMFormService, int32_t stageIndex,
                                                    const char* stageOp, const char* stageMQL);
  void aggregationPipelineFormObtainFields(TDeverirHandle hCMFormService, const char* collection, char** names);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
