// The pipeline designer's form service (TCMFormType 3): one aggregation pipeline over a
// collection file of a document folder, kept as store objects with the core library's property
// numbers (the pipeline, type 5; its stages, types 8 to 11), previews of the documents at every
// point of the pipeline, and the pipeline's script in the shell's syntax.
//
// A stage's text is its operator's argument in shell syntax ("{ status: 'A' }"); a text that does
// not read is kept as typed and its error is the stage's ParseMQLErrMsg. Previews run on the
// caller's thread (a worker of the program) and may be stopped from another thread.
//
// Notifications go to the context with the form object as subject: stage inserted (user
// information: the index), order changed ({old, new} as two 32-bit integers), selection changed
// (the selection code), preview started, stage completed ({index, UTF-8 message} at offsets 0 and
// 8; "OK" for a stage that went through) and completed, the pipeline modified, and the Delete key
// pressed in the diagram. The diagram is a view-library diagram the form service owns
// (EnginePipelineDiagram.h).
#pragma once

#include "PropertyNumbers.h"
#include "cc.h"
#include "query/EngineDatasets.h"
#include "query/EngineDocumentsDataset.h"
#include "documents/EngineDocuments.h"
#include "services/EngineFormServices.h"
#include "model/EngineWorkspaceFile.h"
#include "scene/EnginePipelineDiagram.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <vector>

namespace Engine {

inline constexpr int32_t FormTypeAggregationPipeline = 3;

// TCMObjectType of the pipeline and its stages.
namespace PipelineObjectType {
inline constexpr int32_t Pipeline = 5;
inline constexpr int32_t MatchStage = 8;
inline constexpr int32_t ProjectStage = 9;
inline constexpr int32_t SortStage = 10;
inline constexpr int32_t Stage = 11;
// The form object; the core library's number for it is not known to the program.
inline constexpr int32_t Form = 1070;
} // namespace PipelineObjectType

namespace PipelineProp {
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipeline.tbl"
#include "PropertyConstants.inc"
} // namespace PipelineProp

namespace PipelineStageProp {
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipelineStage.tbl"
#include "PropertyConstants.inc"
} // namespace PipelineStageProp

namespace PipelineFormProp {
#define DEVERIR_PROPERTY_TABLE "properties/documents/AggregationPipelineDesignForm.tbl"
#include "PropertyConstants.inc"
} // namespace PipelineFormProp

// TQAPPreviewStatus.
enum class TPipelinePreviewStatus : int32_t { Unknown = 0, Loading = 1, Success = 2, Fail = 3, Message = 4 };

// The stage kind an operator makes (match, project, sort or a plain stage).
int32_t PipelineStageType(const QString& op);

class TPipelineFormService final : public TFormService, public TPipelineDiagramHost {
public:
  TPipelineFormService();
  ~TPipelineFormService() override;

  TDeverirHandle Pipeline() const { return FPipeline; }
  // The folder of collection files the pipeline reads: set by the host, or the one its data
  // source's connection names at the time of the read.
  void SetFolder(const QString& folder);
  QString Folder();
  // Binds the form to a pipeline node of a workspace's data source: the folder, collection and
  // stages of the node named are loaded; SaveToDataSource writes the collection and the enabled
  // stages back into it. With no node named it opens an empty pipeline over the data source's
  // folder (its connection's while the tree is empty), which AddToDataSource adds to the tree
  // under the name given: as the root of an empty tree, else attached by the join set with
  // SetNewNodeJoin (undone like any edit of the tree); the form is then bound to that node.
  bool PrepareDataSource(TDeverirHandle chartsForm, TDeverirHandle dataSource, const QString& node, QString& error);
  bool SaveToDataSource(QString& error);
  bool AddToDataSource(TDeverirHandle chartsForm, TDeverirHandle dataSource, const QString& name, QString& error);
  // The join that attaches the next added node to a tree that has nodes: an edit text of the
  // join diagram ({"left": node, "type": join kind, "conditions": [...]}); false when it does not
  // read.
  bool SetNewNodeJoin(const QByteArray& join, QString& error);
  // The collection names of the folder (its *.json files), sorted.
  QStringList Collections();
  // The fields of a collection of the folder as the builders offer them: the dotted paths met in
  // its first documents (through subdocuments and arrays of them), in the order first met; none
  // for a name that is no collection of the folder.
  QStringList CollectionFields(const QString& collection);
  // Those fields with the type of their values (a TGuessedValueType: a text, number, date or
  // object id where every value met that is not null has it, an array's items counted one by
  // one; GuessedUndefined where they differ or are of another kind).
  struct TCollectionField {
    QString Path;
    int32_t ValueType = 0;
  };
  std::vector<TCollectionField> CollectionFieldTypes(const QString& collection);
  // The form's pipeline takes over what another pipeline object holds: its collection, sample
  // options and stages (switched off ones too); its previews go. False, nothing changed, for a
  // handle that is no pipeline or while a preview runs.
  bool ReplacePipeline(TDeverirHandle source);
  // Replaces the collection and every stage; false (and the error) when a stage does not read.
  bool Load(const QString& collection, const QByteArray& stagesJson, QString& error);
  // The enabled stages as an Extended JSON array; empty and the error when a stage does not read.
  QByteArray StagesJson(QString& error);

  TDeverirHandle AddStage(const QString& op, const QString& mql, bool enabled);
  // A new stage at index (at the end for an index outside the stages); nil when it was not made.
  TDeverirHandle InsertStage(int32_t index, const QString& op, const QString& mql, bool enabled) override;
  bool DeleteStage(int32_t index);
  bool MoveStage(int32_t from, int32_t to) override;
  bool SetStageEnabled(int32_t index, bool enabled) override;
  bool UpdateStageOp(int32_t index, const QString& op);
  // Reads the stage's text again: its error (or none), its builder's rows and the pipeline's
  // script follow.
  bool UpdateStageFromText(int32_t index);
  // Writes the stage's text from its builder's rows; false, the text kept, when the rows are
  // stale or a row cannot be written (the reason is then the builder's write message).
  bool UpdateStageFromBuilder(int32_t index);
  QString Script();
  // The window's layout of the scripts the form hands out; a nil callback takes it away.
  void SetFormatScriptCallback(void* window, int64_t formID, TCCFormatScriptCallback callback);
  // The script laid out by the window's callback; as it is without one, or when it wrote nothing.
  QString FormattedScript(const QString& script);
  // Reads a script (source names it in errors); stageCount asks (with the number found) whether to insert (1) or replace
  // (0) the stages, or cancel (-1). False and the error when the script does not read; then
  // nothing changes.
  bool ImportScript(const QString& script, const QString& source, const std::function<int32_t(int32_t)>& ask, QString& error);
  // Replaces the collection and the stages by those of a script file; false and the error when
  // the file cannot be read or its script does not read, and then nothing changes.
  bool LoadScriptFile(const QString& path, QString& error);
  // The pipeline of a script file written again as a script; empty when it does not read.
  static QString ScriptOfFile(const QString& path);
  // Takes a script into the builder (a TCMAggregateBuilderAssignStatus): success when it reads as
  // a pipeline, which replaces the stages; find-detected for a find() query, which no stage list
  // stands for; failed for any other text; unknown for an empty one. Only success changes the
  // pipeline.
  int32_t AssignBuilderScript(const QString& script);
  // Forgets the previews from the stage of that index on (-1 the sample as well) and the
  // output's: those points show as not run until the next preview.
  void ResetPreviewsFrom(int32_t index);

  // Evaluates the sample (-1) and the stages up to upToStage (-2: all, then the output).
  void Preview(int32_t upToStage);
  void StopPreview();
  // Whether the running preview has still to reach the node of that code (-1 the source, -2 the
  // output, 0 and above a stage); false while no preview runs.
  bool PreviewPending(int32_t code) override;
  TDeverirHandle StagePreviewDataset(int32_t index);
  TDeverirHandle OutputPreviewDataset();
  int32_t StageCount();

  std::vector<TStageSummary> StageSummaries() override;
  QString CollectionName() override;
  // The diagram's selection (-1 the source, -2 the output, 0 and above a stage, -100 none);
  // notify posts the selection-changed notification.
  void SelectStage(int32_t code, bool notify) override;
  // Posts a notification about the form to the context, with the form object as subject, and
  // repaints the diagram.
  void Notify(const char* name, void* userInfo = nullptr);
  void PostDiagramNotification(const char* name, void* userInfo) override { Notify(name, userInfo); }

protected:
  void ReleaseKindItems() override;

private:
  struct TStageSpec {
    QString Op, Text;
    bool Enabled = true;
  };
  std::vector<TStageSpec> Specs();
  static std::vector<TStageSpec> SpecsOf(TDeverirHandle pipeline);
  // The collection and the enabled stages as a data source keeps them; false and why when a
  // stage does not read or no collection is chosen.
  bool PipelineToSave(QString& collection, QByteArray& stages, QString& error);
  TDeverirHandle StageAt(int32_t index);
  // Inserts without notifying; index becomes where the stage went.
  TDeverirHandle PutStage(int32_t& index, const QString& op, const QString& mql, bool enabled);
  // The stage's builder rows from its text (a stage without a builder is left alone).
  void FillBuilder(TDeverirHandle stage);
  // The stage's note on its conditions that compare a field of dates with a text.
  void NoteTypes(TDeverirHandle stage, const QString& op, const Docs::TDocument& argument);
  void RefreshScript();
  void DropPreviews();
  // The dataset handle replaces the one at that place; the old one goes.
  void KeepPreview(TDeverirHandle& place, TDeverirHandle dataset);

  const TDeverirHandle FPipeline;
  std::mutex FLock;
  QString FFolder;
  // The value types of the fields of the collection last sampled.
  QString FTypedCollection;
  QHash<QString, int32_t> FFieldTypes;
  TDeverirHandle FChartsForm = 0;
  TDeverirHandle FDataSource = 0;
  // The node the form is bound to; empty for a pipeline not yet in the tree.
  QString FNodeName;
  TDataSourceJoin FNewNodeJoin;
  TDeverirHandle FSourcePreview = 0;
  TDeverirHandle FOutputPreview = 0;
  std::vector<TDeverirHandle> FStagePreviews;
  std::atomic<bool> FCancel{false};
  // The running preview's points still to come: the codes from Next to Last, and the output.
  struct TPending {
    bool Running = false;
    int32_t Next = 0;
    int32_t Last = 0;
    bool Output = false;
  };
  TPending FPending;
  struct TFormatScript {
    void* Window = nullptr;
    int64_t FormID = 0;
    TCCFormatScriptCallback Callback = nullptr;
  };
  TFormatScript FFormatScript;
};

} // namespace Engine
