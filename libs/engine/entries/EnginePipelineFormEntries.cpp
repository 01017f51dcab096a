// The entries of the pipeline designer's form service. A handle that is not a live pipeline form
// service of the context is refused: the entry answers False, nil or does nothing.
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "scene/EnginePipelineDiagram.h"
#include "services/EnginePipelineForm.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The entries keep the returned pointer in a local for the whole call, so the service stays alive
// until the entry is done even if its handle is given up meanwhile.
std::shared_ptr<TPipelineFormService> PipelineForm(TDeverirHandle context, TDeverirHandle formService)
{
  // The cast gives an empty pointer both for an unknown handle and for a form service of another
  // kind, so one test below covers the two. The context is compared as well, because a live handle
  // may belong to another context.
  auto service = std::dynamic_pointer_cast<TPipelineFormService>(FindFormService(formService));
  return service && service->Context() == context ? service : nullptr;
}

// Here nil counts as an empty text and still reaches the form, so the form's methods must cope
// with an empty operator, script or path.
QString EntryText(const char* text) { return QString::fromUtf8(text ? text : ""); }

void SetError(char** slot, const QString& error)
{
  // The slot is written only when there is a reason. Otherwise it keeps what the caller put there,
  // so the caller should set it to nil before the call.
  if (slot && !error.isEmpty())
    *slot = DuplicateText(error.toUtf8());
}

} // namespace

TDeverirHandle AggregationPipelineFormAddStage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               const char* stageOp, const char* stageMQL, uint8_t stageEnabled)
{
  const auto form = PipelineForm(context, hCMFormService);
  // 0 stands for no stage. The caller decides whether an added stage is enabled; InsertStage below
  // gets a fixed true, as its entry takes no such flag.
  return form ? form->AddStage(EntryText(stageOp), EntryText(stageMQL), stageEnabled != 0) : 0;
}

// The caller selects the new stage itself (SelectDiagramStageAtIndex).
TDeverirHandle AggregationPipelineFormInsertStage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  int32_t stageIndex, const char* stageOp, const char* stageMQL)
{
  const auto form = PipelineForm(context, hCMFormService);
  return form ? form->InsertStage(stageIndex, EntryText(stageOp), EntryText(stageMQL), true) : 0;
}

TDeverirHandle AggregationPipelineFormGetQAPContext(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The lookup's result is passed on untested, so PipelineDiagramContext, and PipelineDiagram
  // below, must accept an empty pointer: that is how a refused handle reaches them.
  return PipelineDiagramContext(PipelineForm(context, hCMFormService));
}

TDeverirHandle AggregationPipelineFormGetQAPDiagram(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return PipelineDiagram(PipelineForm(context, hCMFormService));
}

// The program's own selection: the diagram shows it; no notification comes back.
void AggregationPipelineFormSelectDiagramStageAtIndex(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      int32_t stageIndex)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->SelectStage(stageIndex, false);
}

void AggregationPipelineFormSetDiagramDarkMode(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t isDarkMode)
{
  // The look is changed by a function that edits it in place, so each of these setters touches its
  // own field and leaves the others as they were. Replacing the whole look here would lose the
  // font and the preview control setting.
  if (const auto form = PipelineForm(context, hCMFormService))
    SetPipelineDiagramLook(form.get(), [isDarkMode](TPipelineDiagramLook& look) { look.DarkMode = isDarkMode != 0; });
}

void AggregationPipelineFormSetDiagramHasPreviewControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        uint8_t hasPreviewControl)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    SetPipelineDiagramLook(form.get(), [hasPreviewControl](TPipelineDiagramLook& look) {
      look.HasPreviewControl = hasPreviewControl != 0;
    });
}

// An empty name or a size below 1 goes back to the painter's default font.
void AggregationPipelineFormSetDiagramFontNameAndSize(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      const char* fontName, int32_t fontSize)
{
  const QString name = EntryText(fontName);
  // The function captures name by reference, which holds only as long as SetPipelineDiagramLook
  // runs it before returning. If it ever kept the function for later, name would have to be
  // captured by value.
  if (const auto form = PipelineForm(context, hCMFormService))
    SetPipelineDiagramLook(form.get(), [&name, fontSize](TPipelineDiagramLook& look) {
      // The name and the size stand or fall together: "Serif" with 12 gives that font, while
      // "Serif" with 0 and "" with 12 both give nullopt. The optional is spelled out because
      // std::nullopt and a bare QFont have no common type for the conditional.
      look.Font = name.isEmpty() || fontSize < 1 ? std::nullopt : std::optional<QFont>(QFont(name, fontSize));
    });
}

void AggregationPipelineFormStartDiagramPreviewStatusAnimationTimer(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService)
{
  // The animation gets a bare pointer, and this entry's hold on the service ends on return, so the
  // entry does not keep the service alive for a running animation.
  if (const auto form = PipelineForm(context, hCMFormService))
    StartPipelineDiagramAnimation(form.get());
}

void AggregationPipelineFormStopDiagramPreviewStatusAnimationTimer(TDeverirHandle context,
                                                                   TDeverirHandle hCMFormService)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    StopPipelineDiagramAnimation(form.get());
}

void AggregationPipelineFormDeleteStage(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t stageIndex)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->DeleteStage(stageIndex);
}

void AggregationPipelineFormReplaceCMAggregationPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle pipelineObject)
{
  // Only the form's handle is checked here; pipelineObject goes to the form as it came.
  if (const auto form = PipelineForm(context, hCMFormService))
    form->ReplacePipeline(pipelineObject);
}

void AggregationPipelineFormPreview(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t refreshSource,
                                    int32_t upToStage)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->Preview(upToStage);
}

void AggregationPipelineFormPreviewStop(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->StopPreview();
}

TDeverirHandle AggregationPipelineFormGetStagePreviewDataset(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             int32_t stageIndex)
{
  const auto form = PipelineForm(context, hCMFormService);
  return form ? form->StagePreviewDataset(stageIndex) : 0;
}

TDeverirHandle AggregationPipelineFormGetOutputPreviewDataset(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = PipelineForm(context, hCMFormService);
  return form ? form->OutputPreviewDataset() : 0;
}

void AggregationPipelineFormUpdateStageOp(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t stageIndex,
                                          const char* stageOp)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->UpdateStageOp(stageIndex, EntryText(stageOp));
}

void AggregationPipelineFormUpdateStageControlFromMQL(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      int32_t stageIndex)
{
  // This entry rebuilds the stage from its text and the next one from its builder. They are
  // opposite directions, so the caller has to pick the side that holds the current state.
  if (const auto form = PipelineForm(context, hCMFormService))
    form->UpdateStageFromText(stageIndex);
}

void AggregationPipelineFormUpdateStageMQLFromControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      int32_t stageIndex)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->UpdateStageFromBuilder(stageIndex);
}

void AggregationPipelineFormObtainMQL(TDeverirHandle context, TDeverirHandle hCMFormService, char** mql)
{
  const auto form = PipelineForm(context, hCMFormService);
  // Both must be there before anything is written: for a refused handle *mql keeps its old value
  // and is not set to nil, so the caller should clear it first.
  if (form && mql)
    *mql = DuplicateText(form->FormattedScript(form->Script()).toUtf8());
}

void AggregationPipelineFormSetFormatScriptCallback(TDeverirHandle context, TDeverirHandle hCMFormService, void* uiForm,
                                                    int64_t formID, void* formatScriptCallback)
{
  // The callback arrives as an untyped pointer and the cast checks nothing: it must point to a
  // function of exactly the type TCCFormatScriptCallback. uiForm and formID are handed to the form
  // along with it.
  if (const auto form = PipelineForm(context, hCMFormService))
    form->SetFormatScriptCallback(uiForm, formID, reinterpret_cast<TCCFormatScriptCallback>(formatScriptCallback));
}

uint8_t AggregationPipelineFormImportScript(TDeverirHandle context, TDeverirHandle hCMFormService, const char* script,
                                            const char* sourceName, TCCPipelineImportCallback callback, void* callbackContext, char** error)
{
  const auto form = PipelineForm(context, hCMFormService);
  if (!form) {
    SetError(error, LocaliseText(u"The pipeline designer is not open."_s));
    return 0;
  }
  QString failure;
  // The wrapper hands the stage count to the caller's callback together with its context and gives
  // the answer back to ImportScript. Without a callback the answer is 0.
  const bool read = form->ImportScript(
    EntryText(script), EntryText(sourceName),
    [callback, callbackContext](int32_t stageCount) { return callback ? callback(callbackContext, stageCount) : 0; },
    failure);
  // Failure starts empty, so this can run whatever the outcome. The return value alone decides
  // success: an import that fails without a reason answers 0 and leaves the slot untouched.
  SetError(error, failure);
  return read;
}

void AggregationPipelineFormResetStagesPreviewStatusStartingFromIndex(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService, int32_t stageIndex)
{
  if (const auto form = PipelineForm(context, hCMFormService))
    form->ResetPreviewsFrom(stageIndex);
}

int32_t AggregationPipelineFormAssignAggregateBuilderInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          const char* script)
{
  const auto form = PipelineForm(context, hCMFormService);
  // The form's number is passed through unchanged; a refused handle gives 0.
  return form ? form->AssignBuilderScript(EntryText(script)) : 0;
}

// The entry has no way to tell why a file did not load: nothing changes then.
void AggregationPipelineFormLoadFromExternalPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 const char* fullPath)
{
  QString error;
  if (const auto form = PipelineForm(context, hCMFormService))
    form->LoadScriptFile(EntryText(fullPath), error);
}

void AggregationPipelineFormReloadFromExternalPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   const char* fullPath)
{
  // No earlier path is remembered: reloading is loading again, and the caller names the file each
  // time.
  AggregationPipelineFormLoadFromExternalPath(context, hCMFormService, fullPath);
}

void AggregationPipelineFormObtainMQLFromExternalPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      const char* fullPath, char** mql)
{
  const auto form = PipelineForm(context, hCMFormService);
  // ScriptOfFile is static and knows no form, so reading the file cannot touch the stages of the
  // open pipeline; the form is needed only for formatting the text.
  if (form && mql)
    *mql = DuplicateText(form->FormattedScript(TPipelineFormService::ScriptOfFile(EntryText(fullPath))).toUtf8());
}

uint8_t AggregationPipelineFormMoveStage(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t fromIndex,
                                         int32_t toIndex)
{
  const auto form = PipelineForm(context, hCMFormService);
  // The form is asked only when the handle was accepted; a refused handle and a move the form
  // turns down both answer 0.
  return form && form->MoveStage(fromIndex, toIndex);
}

uint8_t AggregationPipelineFormSetStageEnabled(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               int32_t stageIndex, uint8_t enabled)
{
  const auto form = PipelineForm(context, hCMFormService);
  return form && form->SetStageEnabled(stageIndex, enabled != 0);
}

void AggregationPipelineFormObtainFields(TDeverirHandle context, TDeverirHandle hCMFormService, const char* collection,
                                         char** names)
{
  const auto form = PipelineForm(context, hCMFormService);
  if (!form || !names)
    return;
  // A line a field: its path, a tab and the type of its values.
  QStringList lines;
  // A field "a.b" of value type 2 becomes "a.b", a tab and "2". The number never contains a tab,
  // so the last tab of a line is the one that separates the two. The lines are joined without a
  // newline at the end.
  for (const TPipelineFormService::TCollectionField& field : form->CollectionFieldTypes(EntryText(collection)))
    lines.append(field.Path + u'\t' + QString::number(field.ValueType));
  *names = DuplicateText(lines.join(u'\n').toUtf8());
}

uint8_t AggregationPipelineFormPrepareDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsFormService, TDeverirHandle hChartsDataSource,
                                                 const char* node, char** error)
{
  const auto form = PipelineForm(context, hCMFormService);
  // The reason is set beforehand for the case where no form is found, since PrepareDataSource is
  // then skipped. When it does run and fails, it must put its own reason here, or the caller is
  // told that the designer is not open.
  QString failure = LocaliseText(u"The pipeline designer is not open."_s);
  const bool prepared =
    form && form->PrepareDataSource(hChartsFormService, hChartsDataSource, EntryText(node), failure);
  // The test is needed, unlike in the script import: after a success failure may still hold the
  // text set above, and it would be reported as an error.
  if (!prepared)
    SetError(error, failure);
  return prepared;
}

uint8_t AggregationPipelineFormSetNewNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService, const char* join,
                                              char** error)
{
  const auto form = PipelineForm(context, hCMFormService);
  QString failure = LocaliseText(u"The pipeline designer is not open."_s);
  // The join is passed on as raw bytes up to the terminating zero, without decoding; nil becomes
  // an empty array.
  const bool set = form && form->SetNewNodeJoin(join ? QByteArray(join) : QByteArray(), failure);
  if (!set)
    SetError(error, failure);
  return set;
}

uint8_t AggregationPipelineFormSaveDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, char** error)
{
  const auto form = PipelineForm(context, hCMFormService);
  QString failure = LocaliseText(u"The pipeline designer is not open."_s);
  // The caller names no target: where the pipeline is saved comes from the form's own state,
  // whereas PrepareDataSource is given the data source.
  const bool saved = form && form->SaveToDataSource(failure);
  if (!saved)
    SetError(error, failure);
  return saved;
}

uint8_t ChartsWorkspaceFormAddJoinTreeAggregationPipelineNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, TDeverirHandle hForm,
                                                              TDeverirHandle hFile, const char* displayName)
{
  // The pipeline form comes in hForm here, not in hCMFormService as in the other entries; that one
  // is handed on to AddToDataSource together with the data source.
  const auto form = PipelineForm(context, hForm);
  QString failure = LocaliseText(u"The pipeline designer is not open."_s);
  // The form is tested first because Pipeline() is called on it. A file other than the form's own
  // pipeline stops the chain before anything is added, and the preset reason is then the one
  // shown. A missing name goes on as a null QString, which isNull() can tell from an empty one.
  const bool added = form && hFile == form->Pipeline() &&
                     form->AddToDataSource(hCMFormService, hChartsDataSource,
                                           displayName ? QString::fromUtf8(displayName) : QString(), failure);
  // This entry has no error slot, so the reason is shown to the user directly and the caller gets
  // only the 0.
  if (!added)
    PopUpError(failure);
  return added;
}

} // namespace Engine
