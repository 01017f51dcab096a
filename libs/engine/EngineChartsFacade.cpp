// The charts workspace entries. Those of the workspace's objects, edits, undo and chart data are
// served by the charts-workspace form service (EngineChartsFormService.h); the others answer
// "not available" (nil, false, 0, no text, nothing done) until the engine serves them; the time
// structure is plain memory and is real.
#include "EngineChartsFacade.h"

#include "EngineChartsFormService.h"
#include "EngineChartsRelations.h"
#include "EngineContext.h"
#include "EngineDashboard.h"
#include "EngineDashboardChartList.h"
#include "EngineDashboardRefresh.h"
#include "EngineDiagramOutput.h"
#include "EngineDiagrams.h"
#include "EngineParameterEdits.h"
#include "EngineTexts.h"
#include "EngineVectors.h"

#include <QCryptographicHash>

#include <functional>

namespace Engine {

namespace {

// The size a chart is exported at: the designer tab's own size.
constexpr QSize ChartExportSize(960, 640);

// The charts-workspace service behind a handle of the context; nil for anything else.
std::shared_ptr<TChartsWorkspaceService> ChartsService(TDeverirHandle context, TDeverirHandle service)
{
  // The context is looked up by itself before the service, so a handle that names no context ends
  // here with nil. Nearly every entry that does real work starts from this function and tests its
  // answer, which is why none of them checks the context handle again.
  if (!ContextObject(context))
    return nullptr;
  // FindFormService answers for form services of more than one kind, and the dynamic cast turns
  // any other kind into nil, just as it does a service that was not found. The shared pointer
  // keeps the service alive for as long as the calling entry holds it in a local, even if the call
  // itself leads to the form being closed.
  auto found = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(service));
  // A service belongs to one context. A valid service handle given together with another context's
  // handle is treated like an unknown one, so a caller that mixes up two contexts gets the "not
  // available" answer and does not reach the other context's workspace.
  return found && found->Context() == context ? found : nullptr;
}

// The non-nil items of a pointer vector.
TObjectList HandlesOf(TDeverirHandle vector)
{
  // The handles are copied out of the program's vector before anything is done with them. Callers
  // go on to delete or duplicate objects while they walk the list, and this copy does not change
  // under them if the vector does. Order is kept, and a handle that stands twice in the vector
  // stands twice in the copy.
  TObjectList handles;
  // Nil items are dropped here so that later steps need not test for them: a vector of A, 0, B
  // gives the two handles A and B. An empty vector gives an empty list, which is passed on like
  // any other.
  for (int64_t index = 0; index < PtrVectorCount(vector); ++index)
    if (const TDeverirHandle item = PtrVectorItem(vector, index))
      handles.push_back(item);
  // The list still holds handles of whatever kind the program put in. Whether they belong to the
  // workspace, or to one of its lists, is for the caller or the service to check.
  return handles;
}

// Number of objects in one list of the workspace, where list is one of the ChartsProp values such
// as DataSources, Charts or Dashboards. It pairs with ObjectAt: a caller walks index 0 to the
// count less one.
int32_t CountOf(TDeverirHandle context, TDeverirHandle service, int32_t list)
{
  const auto found = ChartsService(context, service);
  // Zero stands both for an empty list and for a service that was refused, so the count alone does
  // not tell the two apart.
  return found ? int32_t(found->Objects(list).size()) : 0;
}

// The object at a position of one list, in the order in which the service gives the list. The list
// is fetched anew on each call, so a position found earlier may name another object once something
// was added or deleted; callers that keep a reference should keep the handle and not the index.
TDeverirHandle ObjectAt(TDeverirHandle context, TDeverirHandle service, int32_t list, int32_t index)
{
  const auto found = ChartsService(context, service);
  const TObjectList objects = found ? found->Objects(list) : TObjectList();
  // The sign is tested before the cast to size_t, which would turn a negative index into a huge
  // number. With three objects, index 2 gives the last one, while 3 and -1 give 0. When the
  // service was refused the list is empty, so every index gives 0.
  return index >= 0 && size_t(index) < objects.size() ? objects[size_t(index)] : 0;
}

// Reads the name of an object of the given list. When the service is refused, result is nil or the
// object is not in the list, nothing is written to result, so the caller has to set it to a known
// value beforehand to recognise the missing answer.
void NameOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object, char** result)
{
  // The text is read from property 0 whichever list the object is in, so one function serves data
  // sources, charts and dashboards. Holds comes before the read, so that property 0 is not read
  // from a handle of some other kind.
  const auto found = ChartsService(context, service);
  if (result && found && found->Holds(list, object))
    *result = DuplicateText(ReadText(object, 0).toUtf8());
}

// Asks the service for a name that a new object of the list could take. No object is needed, just
// the list, since the proposal is made for one kind of object at a time.
void NewNameOf(TDeverirHandle context, TDeverirHandle service, int32_t list, char** result)
{
  // The result pointer is tested before the service is asked for a name, so no text is duplicated
  // that nobody could receive.
  if (const auto found = ChartsService(context, service); found && result)
    *result = DuplicateText(found->NewName(list).toUtf8());
}

// Renames an object of one list. The answer is true only when each test passes and the service
// itself accepts the new name, so a caller cannot tell from false whether the name, the object or
// the service was the reason.
uint8_t Rename(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object, const char* name)
{
  const auto found = ChartsService(context, service);
  // The tests run from left to right and stop at the first failure. A nil name never reaches the
  // UTF-8 conversion, and a chart's handle given to the dashboard entry is stopped by Holds before
  // the service could rename it. An empty name is not nil and is left to the service to judge.
  return found && name && found->Holds(list, object) && found->Rename(object, QString::fromUtf8(name));
}

// Copies an object of one list and, if asked, has the window open the copy. The object is checked
// against the list first, so each of the three public duplicate entries copies just its own kind.
uint8_t DuplicateOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object,
                    uint8_t openAfterDuplicated)
{
  const auto found = ChartsService(context, service);
  const TDeverirHandle copy = found && found->Holds(list, object) ? found->Duplicate(object) : 0;
  // A copy that is not nil can only have come from the service, so found needs no second test
  // here. The request to open concerns the copy and not the object it was made from.
  if (copy && openAfterDuplicated)
    found->RequestOpen(copy);
  // The answer tells whether a copy was made. It does not depend on whether the opening was asked
  // for or what became of it.
  return copy != 0;
}

// Only the objects of the list are deleted; false when none was.
uint8_t DeleteOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle objectList)
{
  // The service is tested on its own line because the filter below calls it once for each handle.
  const auto found = ChartsService(context, service);
  if (!found)
    return false;
  // HandlesOf makes a list of this function's own, so the filter on the next step removes handles
  // from the copy and leaves the program's vector as it was.
  TObjectList objects = HandlesOf(objectList);
  // Handles outside the list are dropped without failing the whole call. If the chart entry is
  // given chart A, dashboard B and a nil item, the nil is already gone, B is dropped here and only
  // A goes on to be deleted.
  std::erase_if(objects, [&](TDeverirHandle object) { return !found->Holds(list, object); });
  // The remaining handles go to the service in one call and not one by one, so it sees the
  // deletion as a whole. The list may be empty by now, and the service's answer is then passed
  // back as well.
  return found->Delete(objects);
}

// Shows the preview again after change has said which page, limit and use of the limit to show;
// false when the change refuses (answers false) or the service does.
uint8_t Preview(TDeverirHandle context, TDeverirHandle service, TDeverirHandle source,
                const std::function<bool(TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState&)>& change)
{
  // The shared path of the preview entries that change the page or the limit. It reads the present
  // state, lets the change edit it and hands the result to the service, so each entry states only
  // what differs: a page number, a limit, or a condition under which it refuses.
  const auto found = ChartsService(context, service);
  // The state is kept for data sources alone, so the list test comes before the state is read. A
  // chart or dashboard handle gives false here, and change is not called at all.
  if (!found || !found->Holds(ChartsProp::DataSources, source))
    return false;
  // This is a copy of the service's state. The change works on the copy, and the service learns of
  // it only through UpdatePreview, so a change that refuses may leave the copy half edited without
  // any effect on the preview shown.
  TChartsWorkspaceService::TPreviewState state = found->PreviewState(source);
  // The order of the two operands matters: change must run first, as it fills in the page and
  // limit that the second operand passes on. When it answers false, UpdatePreview is not called
  // and the page shown stays.
  return change(*found, state) && found->UpdatePreview(source, state.Page, state.UseLimit, state.Limit);
}

// The reading side of Preview, used by the entries that answer page, limit and use of the limit.
// It changes nothing.
TChartsWorkspaceService::TPreviewState PreviewStateOf(TDeverirHandle context, TDeverirHandle service,
                                                      TDeverirHandle source)
{
  const auto found = ChartsService(context, service);
  // Without a data source the answer is page 0, no limit in use and a limit of 0. Pages count from
  // 1, as the entries for the first and previous page show, so page 0 cannot be mistaken for a
  // real one.
  return found && found->Holds(ChartsProp::DataSources, source) ? found->PreviewState(source)
                                                                : TChartsWorkspaceService::TPreviewState{0, false, 0};
}

} // namespace

// Workspace-level calls: callbacks, closing, diagrams, actions, printing, pending changes, refresh,
// designs, validity and messages, object relations, undo, servers and passwords, set-up, timer.
void ChartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TCCChartsAskPasswordCallback callback)
{
  // The callback goes to the service as it is given, nil included. It is kept per service and not
  // per context, so a program with several workspaces open has to set it on each of them.
  if (const auto service = ChartsService(context, hCMFormService))
    service->SetAskPasswordCallback(callback);
}
// From here down to the file path callback, six entries accept a callback and keep nothing:
// neither the form pointer, the form number nor the function is stored. The program may set them
// freely and in any order, but must not wait for a call through them.
void ChartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             void* uiForm, int64_t formID,
                                                             TCCChartsServerStatusCallback callback)
{}
void ChartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           void* uiForm, int64_t formID,
                                                           TCCChartsServerEndConnectingCallback callback)
{}
void ChartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                void* uiForm, int64_t formID,
                                                                TCCChartsServerStatusCallback callback)
{}
void ChartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService, void* uiForm,
                                                   int64_t formID, void* callback)
{}
void ChartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService, void* uiForm,
                                              int64_t formID, void* callback)
{}
void ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             void* uiForm, int64_t formID,
                                                             TCCChartsChangeFilePathCallback callback)
{}
// Asks the service whether the workspace has to be saved and whether it may be closed. The two
// answers are separate, and it is the program that acts on them; this entry closes nothing itself.
void ChartsWorkspaceFormPrepareClose(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t* needSave,
                                     uint8_t* canClose)
{
  const auto service = ChartsService(context, hCMFormService);
  // Both answers are needed for a decision, so the service is not asked unless both pointers are
  // given. On this early return neither target is written, and the caller keeps the values it had
  // put there.
  if (!service || !needSave || !canClose)
    return;
  // The service writes to bool references while the program passes bytes, so the answers go
  // through locals and are converted afterwards. Both start as false, and the program's bytes end
  // up as 0 or 1.
  bool save = false;
  bool close = false;
  service->PrepareClose(save, close);
  *needSave = save;
  *canClose = close;
}
void ChartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // Passed on without an answer: the entry returns nothing, so a refused service looks the same to
  // the caller as one that did the work.
  if (const auto service = ChartsService(context, hCMFormService))
    service->PrepareSampleFileSource();
}
// The dashboard library's workspace of the service, made on first use.
TDeverirHandle ChartsWorkspaceObtainDVContext(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The service object is needed only as proof that the handle belongs to a charts workspace of
  // this context. The dashboard library is then asked by the handle itself, which is how the other
  // dashboard calls here name the service too.
  return ChartsService(context, hCMFormService) ? DashboardWorkspaceOf(hCMFormService) : 0;
}
// A chart's diagram, made on the first ask; a dashboard's current page; the join diagram of a
// data source is not drawn in this build, so a data source gets nil.
TDeverirHandle ChartsWorkspaceFormObtainDiagram(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource)
{
  // The parameter is named after a data source, yet any object of the workspace may come in. The
  // steps below sort out dashboards first and leave the rest to the service.
  const auto service = ChartsService(context, hCMFormService);
  if (!service)
    return 0;
  // Whatever is not a dashboard is asked for as a chart. ChartDiagram decides whether the handle
  // is one, so this line is also the way on which a data source gets its nil.
  if (!service->Holds(ChartsProp::Dashboards, hChartsDataSource))
    return service->ChartDiagram(hChartsDataSource);
  // The dashboard has to exist in the dashboard library before its current page means anything, so
  // that library is asked first. Its answer is only tested here; the page itself is read from the
  // dashboard's own property in the next step.
  if (!DVDashboardOf(hCMFormService, hChartsDataSource))
    return 0;
  // The page's handle is stored in the property as a plain 64-bit number and is turned back into a
  // handle here. A dashboard whose property holds no value gives 0, the same nil as the refusals
  // above.
  return TDeverirHandle(ReadPlain<int64_t>(hChartsDataSource, DashboardProp::CurrentDiagram).value_or(0));
}
// No text is written to result, so the caller's own starting value is what it reads afterwards.
// The same holds for the other entries of this group that take a char** and have an empty body.
void ChartsWorkspaceFormObtainSnapshotPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsObject, char** result)
{}
void ChartsWorkspaceFormRunRightClickAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hRightClickAction)
{}
void ChartsRunRightClickAction(TDeverirHandle context, TDeverirHandle hRightClickAction) {}
void ChartsWorkspaceFormRunUIResponseAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hUIResponseAction)
{
  // The action's handle goes to the service unchecked. This entry is also what the variant with a
  // result calls, so a change to how responses are run needs to be made here only.
  if (const auto service = ChartsService(context, hCMFormService))
    service->RunUIResponseAction(hUIResponseAction);
}
// The responses of this build ask no question whose answer a check box changes.
void ChartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hUIResponseAction, uint8_t)
{
  ChartsWorkspaceFormRunUIResponseAction(context, hCMFormService, hUIResponseAction);
}
// A chart prints once its diagram has data to draw; dashboards are not printed in this build.
uint8_t ChartsWorkspaceFormCanPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsObject)
{
  // The answer is worked out from the diagram at the moment of the call and may change from false
  // to true once data was read, so the program should ask again and not remember it.
  const auto service = ChartsService(context, hCMFormService);
  // Asking for the diagram makes it if the chart has none yet, so a question whether something can
  // be printed may have that lasting effect.
  const TDeverirHandle diagram = service ? service->ChartDiagram(hChartsObject) : 0;
  // Each step may come up empty: no diagram, no state for it, no scene in the state. The checks
  // follow in that order, and only a scene that exists and is marked as drawable gives true.
  const auto state = diagram ? ViewDiagramState(diagram) : std::nullopt;
  return state && state->Scene && state->Scene->Drawable;
}
// The print types of the charts facade: 0 the printer (through the view library's print job on
// the diagram's context), 1 PDF, 2 PNG, 3 JPG, 4 SVG into filePath at ChartExportSize.
void ChartsWorkspaceFormPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                    int32_t fileType, const char* filePath)
{
  // This test carries the ones that the following lines leave out. Once it passed, the service was
  // found and the chart has a diagram, so the next line uses both without looking again. Moving or
  // weakening it would leave those uses unguarded.
  if (!ChartsWorkspaceFormCanPrintObject(context, hCMFormService, hChartsObject))
    return;
  const TDeverirHandle diagram = ChartsService(context, hCMFormService)->ChartDiagram(hChartsObject);
  // The order of this table is tied to the file types by position: type 1 takes Kinds[0], the PDF,
  // and type 4 takes Kinds[3], the SVG. A new kind has to be added at the end, and the upper bound
  // of 4 in the branch below has to grow with it.
  static constexpr TDiagramExportKind Kinds[] = {TDiagramExportKind::PDF, TDiagramExportKind::PNG,
                                                 TDiagramExportKind::JPG, TDiagramExportKind::SVG};
  // Type 0 is the printer and does not look at filePath, which may therefore be nil. The other
  // types need a path that is neither nil nor empty. A type outside 0 to 4, say 5, fails the range
  // test before it is used as an index, and nothing happens.
  if (fileType == 0)
    PrintDiagram(diagram);
  else if (fileType >= 1 && fileType <= 4 && filePath && *filePath)
    ExportDiagram(diagram, Kinds[fileType - 1], QString::fromUtf8(filePath), ChartExportSize);
}
// This entry and the four after it answer 0 for whatever they are given, without looking at the
// handles. For the three questions that reads as "no pending changes"; for discarding and applying
// it reads as "nothing done".
uint8_t ChartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject, TDeverirHandle hSQLCriteriaObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDiscardPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormApplyChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRefreshData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hChartsObject)
{
  const auto service = ChartsService(context, hCMFormService);
  // No list test is made here, because data can be read again for more than one kind of object:
  // the dashboard entries further down hand a dashboard to the same RefreshData. The service
  // decides what the handle is.
  return service && service->RefreshData(hChartsObject);
}
// The three entries that close designs answer 0 and leave the open designs alone. Opening, in
// contrast, does work through the service, so the program closes its own designer windows.
uint8_t ChartsWorkspaceFormCloseObjectDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle context, TDeverirHandle hCMFormService) { return 0; }
uint8_t ChartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsObject)
{
  return 0;
}
int32_t ChartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject)
{
  // Every object this engine reads is one it understands whole.
  const auto service = ChartsService(context, hCMFormService);
  // An object of the workspace, of whatever kind, gives 0. The answer 3 covers both an object the
  // workspace does not hold and a service that was refused.
  return service && service->HoldsAny(hChartsObject) ? 0 : 3;
}
// Deletes objects of mixed kinds in one call. Unlike DeleteOf there is no filter by list, so
// charts, dashboards and data sources may stand side by side in objectList. The second list,
// showingObjectList, is not read.
uint8_t ChartsWorkspaceFormDeleteChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList, TDeverirHandle showingObjectList)
{
  const auto service = ChartsService(context, hCMFormService);
  return service && service->Delete(HandlesOf(objectList));
}
uint8_t ChartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle objectList)
{
  return 0;
}
void ChartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList)
{
  // The objects are copied in the order of the vector, and one that stands in it twice is
  // duplicated twice. The copies are not opened and their handles are not given back; a program
  // that needs them has to look them up in the workspace's lists.
  if (const auto service = ChartsService(context, hCMFormService))
    for (const TDeverirHandle object : HandlesOf(objectList))
      service->Duplicate(object);
}
void ChartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hCMObject, char** result)
{}
// Tells whether an object is valid. It shares its source, InvalidObjectError, with the entry that
// gives the error message further down, so the two agree as long as the object does not change
// between the calls.
uint8_t ChartsWorkspaceFormObtainIsValid(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hCMObject)
{
  const auto service = ChartsService(context, hCMFormService);
  // The service's answer has three cases: no value at all, an empty text, and a text that
  // describes the error. No value is also what a refused service is turned into.
  const std::optional<QString> error = service ? service->InvalidObjectError(hCMObject) : std::nullopt;
  // Only the empty text means valid. "No value" must not count as valid, so the optional is tested
  // before its text: an empty text gives 1, an error text gives 0, and no value gives 0.
  return error && error->isEmpty();
}
int32_t ChartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hCMObject)
{
  return 0;
}
void ChartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hCMObject, char** result)
{
  const auto service = ChartsService(context, hCMFormService);
  const std::optional<QString> error = service ? service->InvalidObjectError(hCMObject) : std::nullopt;
  // A message is written only for an object that is really in error. For a valid object, and for
  // one the service says nothing about, result stays untouched; ChartsWorkspaceFormObtainIsValid
  // tells those two apart, with 1 for the first and 0 for the second.
  if (result && error && !error->isEmpty())
    *result = DuplicateText(error->toUtf8());
}
uint8_t ChartsWorkspaceFormValidateWorkspace(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             uint8_t forceSilence)
{
  return 0;
}
// The relation tree of an object, posted to its observers; with postRelated the trees of the
// objects it uses and of those that use it follow.
void ChartsWorkspaceFormFetchObjectRelation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hCMObject, uint8_t postRelated)
{
  const auto service = ChartsService(context, hCMFormService);
  if (!service)
    return;
  // The object's own tree is posted before those of its relations, so observers hear of the object
  // that was asked for first. There is no return value: the trees reach the program through the
  // observers alone.
  service->PostObjectRelation(hCMObject);
  // The related objects are taken from the service once, for the object asked for. Their own
  // relations are not followed any further here, so objects that use each other in a circle do not
  // lead to an endless run.
  if (postRelated)
    for (const TDeverirHandle object : service->RelatedObjects(hCMObject))
      service->PostObjectRelation(object);
}
// The lock stays until ChartsWorkspaceFormUnlockObjectRelations is called. Nothing here releases
// it when the caller leaves early, so the program has to pair the two calls on every path.
void ChartsWorkspaceFormLockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->LockObjectRelations();
}
void ChartsWorkspaceFormUnlockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->UnlockObjectRelations();
}
// This accessor and the two below take a relation handle alone. A relation is what
// FetchObjectRelation posts, not an object of a workspace list, so there is no context or service
// to check, and the handle goes straight to the relation functions.
TDeverirHandle ChartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle)
{
  return RelationObject(objectRelationHandle);
}
// The using list and the used-by list are the two directions of one relation. They come from
// separate functions, and exchanging them would turn the tree around without any error to show for
// it.
TDeverirHandle ChartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle)
{
  return RelationUsingList(objectRelationHandle);
}
TDeverirHandle ChartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle)
{
  return RelationUsedByList(objectRelationHandle);
}
uint8_t ChartsWorkspaceFormUndo(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = ChartsService(context, hCMFormService);
  // False means either that the service undid nothing or that it was refused. The caller needs no
  // test of its own before calling, since a call that cannot do anything just answers 0.
  return service && service->Undo();
}
uint8_t ChartsWorkspaceFormRedo(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = ChartsService(context, hCMFormService);
  return service && service->Redo();
}
// Opens a session that ChartsWorkspaceFormEndUndoSession closes. Both calls only reach the
// service, and this code keeps no count of them, so the program has to match each begin with an
// end, on its error paths too.
void ChartsWorkspaceFormBeginUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->BeginUndoSession();
}
void ChartsWorkspaceFormEndUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->EndUndoSession();
}
// Begin and done are a pair like the undo session above, but they are separate calls to the
// service. Neither entry starts or ends an undo session here, so a program that wants both has to
// call both.
void ChartsWorkspaceFormNotifyActionBegin(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->NotifyActionBegin();
}
void ChartsWorkspaceFormNotifyActionDone(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = ChartsService(context, hCMFormService))
    service->NotifyActionDone();
}
void ChartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hCMObject, char** result)
{}
// The server and password entries from here on take the handles and do nothing with them. Those
// with an answer give 0, and hServer is not stored, so the caller keeps whatever claim on it it
// had before the call.
uint8_t ChartsWorkspaceFormOpenServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                      TDeverirHandle hChartsDataSource, TDeverirHandle hServer,
                                      uint8_t needFetchServerInfo)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCloseServer(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormChangeConnectionPassword(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hServer)
{
  return 0;
}
void ChartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle context, TDeverirHandle hCMFormService)
{}
void ChartsWorkspaceFormResetServerPasswords(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject)
{}
// The answer is nil for every workspace, so a caller has to be ready for a workspace without an
// owner.
TDeverirHandle ChartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return 0;
}
// The key under which the program keeps its settings of one workspace file: the SHA-1 of the
// file's absolute path in hexadecimal; nothing before a file was read.
void ChartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        char** result)
{
  // The result pointer is tested before the path is read, so that no key is worked out that could
  // not be handed over.
  const auto found = ChartsService(context, hCMFormService);
  if (!found || !result)
    return;
  // The path is read from the service's dirty object, so it is the one the workspace has now. The
  // text is hashed as it stands, without tidying it up: the same file under another spelling of
  // its path gets another key, and so does a file that was moved.
  const QString path = ReadText(found->DirtyObject(), WorkspaceProp::Path);
  // Without this test all workspaces that were not yet read from a file would share one key, that
  // of the empty text, and with it one set of settings. For a real path the key has 40 characters,
  // since SHA-1 gives 20 bytes and each byte becomes two hexadecimal digits.
  if (!path.isEmpty())
    *result = DuplicateText(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}
// The three set-up entries answer 0 and leave the workspace as it is, so a program that starts
// from a query or a data object ends up with the workspace it had before.
uint8_t ChartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hBase)
{
  return 0;
}
uint8_t ChartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hHolder, const char* sqlName, const char* sql)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle hHolder, const char* sql)
{
  return 0;
}
// The dashboard's refresh setting is stored and its timer set (none for type None); a custom
// period that is no period is refused.
uint8_t ChartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartObject, int32_t intervalType,
                                                      int64_t customIntervalValue, int32_t customIntervalUnitType)
{
  // All checks come before the first write. A refused call therefore leaves both the stored
  // setting and the running timer as they were.
  const auto service = ChartsService(context, hCMFormService);
  // The type arrives as a plain number and is held to the range from 0 to Custom. The upper test
  // relies on Custom being the largest value of TIntervalRefreshType; a type added after it would
  // be refused here until the bound is changed.
  if (!service || !service->Holds(ChartsProp::Dashboards, hChartObject) || intervalType < 0 ||
      intervalType > int32_t(TIntervalRefreshType::Custom))
    return 0;
  // The type, value and unit are turned into one optional period. An empty optional has two
  // readings, which the next test separates: no refresh wanted, or a custom value and unit that
  // make no period.
  const auto period = IntervalRefreshPeriod(intervalType, customIntervalValue, customIntervalUnitType);
  // Type None has no period by nature and goes on with the empty optional. Any other type without
  // a period is refused, so a custom refresh whose value and unit give no period is neither stored
  // nor started.
  if (intervalType != int32_t(TIntervalRefreshType::None) && !period)
    return 0;
  // The setting lives in a config object of its own that the dashboard points to. If the dashboard
  // has none, the storing is skipped, but the timer is still set below and the answer is still 1.
  if (const TDeverirHandle config = ReadHandle(hChartObject, DashboardProp::IntervalRefreshConfig)) {
    WriteValue(config, IntervalRefreshProp::IntervalType, intervalType);
    // The custom value and unit are written only together with the type Custom. After a change
    // from Custom to another type the old numbers stay in the config, so they can be shown again
    // when the user returns to Custom.
    if (intervalType == int32_t(TIntervalRefreshType::Custom)) {
      WriteValue(config, IntervalRefreshProp::CustomIntervalValue, customIntervalValue);
      WriteValue(config, IntervalRefreshProp::CustomIntervalUnitType, customIntervalUnitType);
    }
  }
  // This call is made for type None too: the period is then empty, and that is what takes a timer
  // set earlier away. Leaving the call out for None would let the old timer run on after the
  // setting was stored.
  SetIntervalRefresh(hCMFormService, hChartObject, period);
  return 1;
}

// Data sources, their source servers, and connections and files imported into them.
uint8_t ChartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource)
{
  const auto service = ChartsService(context, hCMFormService);
  // The handle is not checked against the list here; the service does that and answers for both
  // reasons, an unknown data source and one it could not open.
  return service && service->OpenDataSourceDesign(hChartsDataSource);
}
int32_t ChartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     uint8_t includeIncompatible)
{
  // The flag includeIncompatible is not used here or in ChartsWorkspaceFormObtainDataSource. The
  // two have to treat it alike: if one left out objects that the other counted, an index from the
  // count would name the wrong data source.
  return CountOf(context, hCMFormService, ChartsProp::DataSources);
}
// The two out handles are not written. This differs from ChartsWorkspaceFormAddChart and
// ChartsWorkspaceFormAddDashboard, which set theirs to 0 on failure, so a caller here has to look
// at the answer before it reads them.
uint8_t ChartsWorkspaceFormAddDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                         TDeverirHandle objectList, TDeverirHandle* hChartsDataSource,
                                         TDeverirHandle* hDiagram)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDuplicateDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, uint8_t openAfterDuplicated)
{
  return DuplicateOf(context, hCMFormService, ChartsProp::DataSources, hChartsDataSource, openAfterDuplicated);
}
TDeverirHandle ChartsWorkspaceFormObtainDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index,
                                                   uint8_t includeIncompatible)
{
  // The index counts within the data sources alone. Charts and dashboards have their own lists and
  // their own positions from 0, so the same index means a different object in each of the three
  // entries.
  return ObjectAt(context, hCMFormService, ChartsProp::DataSources, index);
}
void ChartsWorkspaceFormObtainDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, char** result)
{
  NameOf(context, hCMFormService, ChartsProp::DataSources, hChartsDataSource, result);
}
void ChartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result)
{
  NewNameOf(context, hCMFormService, ChartsProp::DataSources, result);
}
uint8_t ChartsWorkspaceFormSetDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, const char* name)
{
  // The name applies to the object in the workspace and goes through the service. Because of the
  // list given here, a handle of a chart or a dashboard is refused even though it belongs to the
  // same workspace.
  return Rename(context, hCMFormService, ChartsProp::DataSources, hChartsDataSource, name);
}
uint8_t ChartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     const char* name)
{
  const auto service = ChartsService(context, hCMFormService);
  // The name is checked for the data sources' list only. The answer 0 also comes from a nil name
  // or a refused service, so it does not prove that the name is taken.
  return service && name && service->IsNameAvailable(ChartsProp::DataSources, QString::fromUtf8(name));
}
uint8_t ChartsWorkspaceFormDeleteDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle objectList)
{
  // Handles in objectList that are not data sources are passed over without an error. The answer
  // is about the data sources among them, so a list that mixes kinds is better given to
  // ChartsWorkspaceFormDeleteChartsObjects.
  return DeleteOf(context, hCMFormService, ChartsProp::DataSources, objectList);
}
uint8_t ChartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource)
{
  return 0;
}
// The count of 0 and the nil of ChartsWorkspaceFormObtainSourceServer belong together: a caller
// that loops up to the count never asks for a server. If one of the two begins to answer, the
// other has to follow.
uint32_t ChartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormObtainSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource, int32_t index)
{
  return 0;
}
int32_t ChartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
// Adding source servers gives no answer, and the count above stays 0 afterwards. A caller that
// wants to know what a data source has must ask for it and cannot take the call itself as proof.
void ChartsWorkspaceFormAddSourceServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsDataSource, TDeverirHandle objectList)
{}
void ChartsWorkspaceFormAddSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{}
uint8_t ChartsWorkspaceFormRemoveSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        const char* name, TDeverirHandle objectList,
                                                        TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle objectList)
{
  return 0;
}
// No server is prepared and hOutServer is not written. The entries that edit, validate or cancel
// an import server take such a handle as input, so a caller must set its variable to 0 first and
// go no further when it is still 0.
void ChartsWorkspaceFormPrepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t connType,
                                            int32_t serviceProvider, TDeverirHandle* hOutServer)
{}
void ChartsWorkspaceFormPrepareImportServerForEditing(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hServer)
{}
void ChartsWorkspaceFormReprepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hRefServer, TDeverirHandle hImportServer)
{}
uint8_t ChartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             TDeverirHandle hImportServer)
{
  return 0;
}
void ChartsWorkspaceFormCancelImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hServer)
{}
// Takes an import server in place of a list of objects, but answers like the other ways of adding
// a data source: 0, with both out handles left alone and hImportServer still the caller's concern.
uint8_t ChartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         const char* name, TDeverirHandle hImportServer,
                                                         TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormEditImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDataSource)
{
  return 0;
}
uint8_t ChartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
// The three checks on a source server answer 0 without looking at the server. For the first and
// the third that means the program offers neither editing nor a change of password; for the
// second, that the server is reported as not in use.
uint8_t ChartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hServer)
{
  return 0;
}
void ChartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hServer, TDeverirHandle* hOutServer)
{}
void ChartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hServer)
{}
uint8_t ChartsWorkspaceFormCreateServerInDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormReplaceSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, TDeverirHandle hSourceServer,
                                               TDeverirHandle hNewServer)
{
  return 0;
}
// An import file session would be the link between this entry and the ones below that add, update
// or cancel. The handle is not written and the answer is 0, so a caller has to stop here and not
// pass its variable on.
uint8_t ChartsWorkspaceFormPrepareImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsFileServer,
                                             TDeverirHandle* hChartsDataSourceImportFileSession)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       const char* name,
                                                       TDeverirHandle hChartsDataSourceImportFileSession,
                                                       TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle hChartsDataSourceImportFileSession)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hChartsFileServer,
                                                        TDeverirHandle hChartsDataSourceImportFileSession)
{
  return 0;
}
void ChartsWorkspaceFormCancelImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsDataSourceImportFileSession)
{}
uint8_t ChartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hChartsFileServer,
                                                const char* newFilePath)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, uint8_t isArchiveMode)
{
  return 0;
}
// The three in-use checks for data sources answer 0 without looking. The entries that really
// delete do not call them either: they hand the objects to the service, whose answer is the one
// that counts.
uint8_t ChartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDeleteDataSourceTableCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, TDeverirHandle hNode)
{
  return 0;
}
// The answer is the same for each data source, and forceSilence has no effect because no message
// is shown. To learn the state of one particular object, ChartsWorkspaceFormObtainIsValid is the
// entry that asks the service.
uint8_t ChartsWorkspaceFormValidateDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, uint8_t forceSilence)
{
  return 0;
}

// Charts: listing, naming, data source, field lists, type, colour series, filters and sorts,
// filter values and the time structure of range bounds.
uint8_t ChartsWorkspaceFormOpenChartDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart)
{
  const auto service = ChartsService(context, hCMFormService);
  // The service checks the chart itself, so a handle of another kind gives the same 0 as a chart
  // that could not be opened. Dashboards take a longer way, since their pages are laid out first.
  return service && service->OpenChartDesign(hChartsChart);
}
int32_t ChartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return CountOf(context, hCMFormService, ChartsProp::Charts);
}
uint8_t ChartsWorkspaceFormAddChart(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                    TDeverirHandle hChartsDataSource, TDeverirHandle* hChartsChart,
                                    TDeverirHandle* hDiagram)
{
  // The new chart is made under the name given. A caller that has none can get a proposal from
  // ChartsWorkspaceFormObtainNewChartName before it calls here.
  const auto service = ChartsService(context, hCMFormService);
  // A nil name gives no chart. The data source is passed to the service as it comes in, without a
  // test against the data sources' list, so it is the service that decides what to do with a
  // handle it does not know.
  const TDeverirHandle chart = service && name ? service->AddChart(QString::fromUtf8(name), hChartsDataSource) : 0;
  // The out handle is written on failure as well, with 0, so the caller does not have to clear its
  // variable first. The pointer itself may be nil when only the answer matters.
  if (hChartsChart)
    *hChartsChart = chart;
  // No diagram of the view library stands for a chart yet.
  if (hDiagram)
    *hDiagram = 0;
  // The answer follows from the chart handle alone. The diagram is 0 on success too, so it must
  // not be used to judge whether the call worked; ChartsWorkspaceFormObtainDiagram is the way to a
  // chart's diagram.
  return chart != 0;
}
uint8_t ChartsWorkspaceFormDuplicateChart(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsChart, uint8_t openAfterDuplicated)
{
  // When the copy is to be opened, the request is for its designer window only. The new chart's
  // handle is not returned here and is found through the list of charts.
  return DuplicateOf(context, hCMFormService, ChartsProp::Charts, hChartsChart, openAfterDuplicated);
}
TDeverirHandle ChartsWorkspaceFormObtainChart(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index)
{
  return ObjectAt(context, hCMFormService, ChartsProp::Charts, index);
}
void ChartsWorkspaceFormObtainChartName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, char** result)
{
  NameOf(context, hCMFormService, ChartsProp::Charts, hChartsChart, result);
}
void ChartsWorkspaceFormObtainNewChartName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result)
{
  NewNameOf(context, hCMFormService, ChartsProp::Charts, result);
}
uint8_t ChartsWorkspaceFormSetChartName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, const char* name)
{
  return Rename(context, hCMFormService, ChartsProp::Charts, hChartsChart, name);
}
TDeverirHandle ChartsWorkspaceFormObtainChartDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart)
{
  const auto service = ChartsService(context, hCMFormService);
  // The property number has its meaning for charts only, so the handle is checked against the
  // charts' list before the property is read. A chart that has no data source and a handle that is
  // no chart both end in 0.
  return service && service->Holds(ChartsProp::Charts, hChartsChart) ? ReadHandle(hChartsChart, ChartProp::DataSource)
                                                                     : 0;
}
// This entry and the one after it leave the charts' data source as it was. A caller that shows the
// source should read it again with ChartsWorkspaceFormObtainChartDataSource and not assume that
// the new one was taken.
void ChartsWorkspaceFormSetChartDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart, TDeverirHandle hChartsDataSource)
{}
void ChartsWorkspaceFormSetChartsDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsCharts, TDeverirHandle hChartsDataSource)
{}
uint8_t ChartsWorkspaceFormFetchDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, int32_t fieldSortType,
                                                 TDeverirHandle* fieldList)
{
  return 0;
}
void ChartsWorkspaceFormRefreshDataSourcePropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource)
{}
// The five entries from here on that list fields create no vectors and write none of their out
// handles. A caller must not free or walk them unless it had put a vector of its own there.
void ChartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle* names,
                                                      TDeverirHandle* types)
{}
void ChartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                       TDeverirHandle* types)
{}
void ChartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                             TDeverirHandle* types)
{}
void ChartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                     TDeverirHandle* types, TDeverirHandle* subInfos)
{}
void ChartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                              TDeverirHandle* types, TDeverirHandle* subInfos)
{}
void ChartsWorkspaceFormObtainFilterHint(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsObject, const char* str, uint8_t obtainHintInValueList,
                                         char** result)
{}
void ChartsWorkspaceFormUpdateChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, int32_t chartType)
{
  // The number goes to the service without a range test, and there is no answer that would show a
  // refusal. A caller should take the type from ChartsWorkspaceFormObtainSupportChartTypes.
  if (const auto service = ChartsService(context, hCMFormService))
    service->UpdateChartType(hChartsChart, chartType);
}
// Every chart may take every type this build draws; the answer is a new 32-bit vector.
void ChartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, TDeverirHandle* vector)
{
  const auto service = ChartsService(context, hCMFormService);
  // All checks come before the vector is made. Creating it first would leave a vector without an
  // owner on a refused call; this way a refused call creates nothing and leaves the caller's
  // variable untouched.
  if (!vector || !service || !service->Holds(ChartsProp::Charts, hChartsChart))
    return;
  *vector = IntVectorCreate();
  // The types come from a static function and not from the chart, which serves only as the
  // condition for an answer. The new vector belongs to the caller, who has to free it.
  for (const int32_t type : TChartsWorkspaceService::SupportedChartTypes())
    IntVectorAppend(*vector, type);
}
void ChartsWorkspaceFormRefreshChartPropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart)
{}
// The count of 0 keeps a caller that loops over the templates from asking for one, so the 0 that
// the next entry gives for any index is not to be read as a template.
uint32_t ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(TDeverirHandle context,
                                                                           TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart)
{
  return 0;
}
int32_t ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(TDeverirHandle context,
                                                                         TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsChart, uint32_t index)
{
  return 0;
}
void ChartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t tmplateEnum)
{}
void ChartsWorkspaceFormResetChartsPropertiesColorSeriesValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart)
{}
// As with the templates of a chart, the count of 0 goes with an entry that writes no vector: a
// loop up to the count does not reach ChartsWorkspaceFormObtainColorSeriesValues.
uint32_t ChartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return 0;
}
void ChartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle context, TDeverirHandle hCMFormService, uint32_t index,
                                                TDeverirHandle* vector)
{}
void ChartsWorkspaceFormChartSaveFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart)
{}
void ChartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsChart)
{}
void ChartsWorkspaceFormChartSaveSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hChartsChart)
{}
uint8_t ChartsWorkspaceFormDeleteChartCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsChart)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDeleteChartDataSourceInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsChart, TDeverirHandle hChartsDataSource)
{
  return 0;
}
uint8_t ChartsWorkspaceFormValidateChart(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, uint8_t forceSilence)
{
  return 0;
}
// Neither direction of the conversion writes a text, so a caller that shows the result has to fall
// back on the text it passed in when its variable was not filled.
void ChartsWorkspaceFormConvertToRawData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                         const char* displayData, char** result)
{}
void ChartsWorkspaceFormConvertToDisplayData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                             const char* rawData, char** result)
{}
uint8_t ChartsWorkspaceFormIsValidDisplayData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                              const char* displayData, uint8_t isList)
{
  return 0;
}
STChartsTimeStructure* ChartsWorkspaceFormObtainNewSTChartsTimeStructure(TDeverirHandle context)
{
  // The braces give the members defined starting values in place of whatever the memory held
  // before, so a caller may read a structure it has not filled yet. Neither a service nor a valid
  // context is needed.
  return new STChartsTimeStructure{};
}
// The structure is not touched, so one that came fresh from
// ChartsWorkspaceFormObtainNewSTChartsTimeStructure still has its starting values after this call.
// The 0 tells the caller not to take them for a parsed time.
uint8_t ChartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(TDeverirHandle context,
                                                                     TDeverirHandle hCMFormService, int32_t fieldType,
                                                                     const char* isoDateTime,
                                                                     STChartsTimeStructure* timeStructure)
{
  return 0;
}
void ChartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t fieldType,
                                                                    int32_t aggregateType,
                                                                    STChartsTimeStructure* timeStructure, char** result)
{}
void ChartsWorkspaceFormFreeSTChartsTimeStructure(TDeverirHandle context, STChartsTimeStructure* timeStructure)
{
  // The counterpart of the entry that makes the structure. It was allocated with new in this
  // library and has to be released here as well, not with the program's own free or delete. Nil is
  // allowed, as delete ignores it; a structure must be given back only once.
  delete timeStructure;
}

// Dashboards, presentations, the chart list of a dashboard, and the workspace's parameters.
// The dashboard's pages are laid out in the dashboard library, its charts' data is read, and the
// window is asked to open its designer.
uint8_t ChartsWorkspaceFormOpenDashboardDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDashboard)
{
  const auto service = ChartsService(context, hCMFormService);
  // The order of the tests matters: the dashboard library is asked last, and only for a handle
  // that is a dashboard of this workspace, because asking it is what has the pages laid out. If it
  // gives no dashboard, the window is not asked to open anything.
  if (!service || !service->Holds(ChartsProp::Dashboards, hChartsDashboard) ||
      !DVDashboardOf(hCMFormService, hChartsDashboard))
    return 0;
  // The data is read before the window is asked to open, so the designer finds it there. The
  // answer is dropped on purpose of the flow: a dashboard whose charts could not read their data
  // is opened all the same.
  service->RefreshData(hChartsDashboard);
  service->RequestOpen(hChartsDashboard);
  // The answer means that the opening was requested. It says nothing of the data, which may have
  // failed to load.
  return 1;
}
int32_t ChartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return CountOf(context, hCMFormService, ChartsProp::Dashboards);
}
uint8_t ChartsWorkspaceFormAddDashboard(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                        TDeverirHandle* hChartsDashboard, TDeverirHandle* hDiagram)
{
  const auto service = ChartsService(context, hCMFormService);
  // Works like the adding of a chart, but without a data source: a dashboard has charts, and these
  // bring their own. A nil name or a refused service gives no dashboard.
  const TDeverirHandle dashboard = service && name ? service->AddDashboard(QString::fromUtf8(name)) : 0;
  // As with charts, the out handle is set to 0 on failure, and the pointer may be nil. The caller
  // can rely on either the answer or the handle, since both come from the same value.
  if (hChartsDashboard)
    *hChartsDashboard = dashboard;
  // No page diagram of the view library stands for a dashboard yet.
  if (hDiagram)
    *hDiagram = 0;
  return dashboard != 0;
}
uint8_t ChartsWorkspaceFormDuplicateDashboard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDashboard, uint8_t openAfterDuplicated)
{
  return DuplicateOf(context, hCMFormService, ChartsProp::Dashboards, hChartsDashboard, openAfterDuplicated);
}
TDeverirHandle ChartsWorkspaceFormObtainDashboard(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index)
{
  return ObjectAt(context, hCMFormService, ChartsProp::Dashboards, index);
}
void ChartsWorkspaceFormObtainDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, char** result)
{
  NameOf(context, hCMFormService, ChartsProp::Dashboards, hChartsDashboard, result);
}
void ChartsWorkspaceFormObtainNewDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result)
{
  NewNameOf(context, hCMFormService, ChartsProp::Dashboards, result);
}
uint8_t ChartsWorkspaceFormSetDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, const char* name)
{
  return Rename(context, hCMFormService, ChartsProp::Dashboards, hChartsDashboard, name);
}
uint8_t ChartsWorkspaceFormDeleteDashboards(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle objectList)
{
  // Only dashboards among the handles are deleted. A chart that is also in objectList is dropped
  // by the list test and stays in the workspace.
  return DeleteOf(context, hCMFormService, ChartsProp::Dashboards, objectList);
}
void ChartsWorkspaceFormRefreshDashboardPropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDashboard)
{}
void ChartsWorkspaceFormBeginPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDashboard, TDeverirHandle* hChartsPresentationDashboard)
{
  // The pointer is tested before the presentation begins, since a copy begun without a place for
  // its handle could never be ended by the caller.
  if (!hChartsPresentationDashboard)
    return;
  *hChartsPresentationDashboard =
    ChartsService(context, hCMFormService) ? BeginPresentationCopy(hCMFormService, hChartsDashboard) : 0;
}
void ChartsWorkspaceFormEndPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsPresentationDashboard)
{
  // Takes the handle that ChartsWorkspaceFormBeginPresentation gave, not that of the dashboard it
  // was made from. Each copy that was begun has to be ended here by the program.
  if (ChartsService(context, hCMFormService))
    EndPresentationCopy(hCMFormService, hChartsPresentationDashboard);
}
// The presented dashboard's charts read their data again.
uint8_t ChartsWorkspaceFormRunPresentationDataPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsPresentationDashboard)
{
  const auto service = ChartsService(context, hCMFormService);
  // The presentation has a handle of its own, so it is first led back to the dashboard that stands
  // behind it. A handle that belongs to no presentation gives 0 and ends the call with 0.
  const TDeverirHandle dashboard = service ? PresentedDashboard(hCMFormService, hChartsPresentationDashboard) : 0;
  // The service is used without a test because a dashboard other than 0 can only come from the
  // branch where the service was found. Changing the line above would need a test here.
  return dashboard && service->RefreshData(dashboard) ? 1 : 0;
}
void ChartsWorkspaceFormObtainDashboardChartList(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDashboard,
                                                 const STChartsDashboardChartListFilterInfo* filterInfo,
                                                 TDeverirHandle charts, TDeverirHandle usedFlags)
{
  // The filter is passed on by reference and so must not be nil. Both vectors belong to the caller
  // and must exist already; if one is missing, neither is filled, because the entries of one have
  // no use without those of the other.
  if (ChartsService(context, hCMFormService) && filterInfo && charts && usedFlags)
    for (const auto& [chart, used] : DashboardChartList(hCMFormService, hChartsDashboard, *filterInfo)) {
      // The two vectors run side by side: the flag at a position tells of the chart at the same
      // position. Three charts of which the second is used add the flags 0, 1, 0.
      PtrVectorAppend(charts, chart);
      // Entries are added at the end and nothing is cleared first. A caller that uses the vectors
      // again has to empty both, or the positions of the old and the new list run into each other.
      IntVectorAppend(usedFlags, used ? 1 : 0);
    }
}
void ChartsWorkspaceFormObtainUsedChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, TDeverirHandle chartTypes)
{}
uint8_t ChartsWorkspaceFormValidateDashboard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDashboard, uint8_t forceSilence)
{
  return 0;
}
// There is no object for the collection as a whole, so the answer is nil. The parameters
// themselves can still be had, one by one, through ChartsWorkspaceFormObtainParameters.
TDeverirHandle ChartsWorkspaceFormObtainParameterCollection(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return 0;
}
uint8_t ChartsWorkspaceFormOpenParameterCollectionDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle parameterCollection)
{
  return 0;
}
void ChartsWorkspaceFormObtainParameters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         uint8_t includeDataSourceRetrievalParameter,
                                         uint8_t includeClientAttributeParameter, TDeverirHandle* vector)
{
  // The workspace's parameters are all of one level: none retrieves data or carries client
  // attributes, so the two flags leave none out.
  const auto service = ChartsService(context, hCMFormService);
  // A refused call leaves the caller's variable untouched and makes no vector, so the caller
  // should set it to 0 before the call.
  if (!service || !vector)
    return;
  *vector = PtrVectorCreate();
  // The vector is made even when the workspace has no parameters; the caller then gets an empty
  // vector and not nil. The vector is the caller's to free, while the handles in it are those of
  // the workspace's own parameters.
  for (const TDeverirHandle parameter : service->Objects(ChartsProp::Parameters))
    PtrVectorAppend(*vector, parameter);
}
TDeverirHandle ChartsWorkspaceFormAddParameter(TDeverirHandle context, TDeverirHandle hCMFormService) { return 0; }
// A dirty copy of the parameter (EngineParameterEdits.h); the program edits its current value.
TDeverirHandle ChartsWorkspaceFormEditParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle parameter)
{
  // The handle returned is that of the copy, and changes made to it do not show in the workspace
  // yet. Each edit has to end in ChartsWorkspaceFormUpdateParameter, which commits it, or in
  // ChartsWorkspaceFormCancelUpdateParameter, which drops it.
  return ChartsService(context, hCMFormService) ? BeginParameterEdit(hCMFormService, parameter) : 0;
}
TDeverirHandle ChartsWorkspaceFormObtainParameterControlService(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle dirtyParameter,
                                                                TDeverirHandle origParameter, uint8_t forPresentation)
{
  return 0;
}
// Commits the copy's current value to the original (a new parameter is not available); the
// charts that use the parameter compute again.
uint8_t ChartsWorkspaceFormUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle dirtyParameter, TDeverirHandle origParameter,
                                           uint8_t forPresentation)
{
  // A nil original would mean a new parameter and is refused before the commit is tried. The copy
  // comes first and the original second; exchanging them would take the value from the wrong side.
  // The flag forPresentation makes no difference here.
  return ChartsService(context, hCMFormService) && origParameter &&
             CommitParameterEdit(hCMFormService, dirtyParameter, origParameter)
           ? 1
           : 0;
}
uint8_t ChartsWorkspaceFormCancelUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle parameter)
{
  // No original is passed along, as nothing is written back to it. The answer 0 means that the
  // service was refused or that the edit functions had nothing to cancel for this handle.
  return ChartsService(context, hCMFormService) && CancelParameterEdit(hCMFormService, parameter) ? 1 : 0;
}
uint8_t ChartsWorkspaceFormDuplicateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle parameter)
{
  return 0;
}
uint8_t ChartsWorkspaceFormSetParameterName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle parameter, const char* name)
{
  return 0;
}
void ChartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  const char* parameterName, char** result)
{}
uint8_t ChartsWorkspaceFormIsParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService, const char* str)
{
  return 0;
}
void ChartsWorkspaceFormObtainParameterSupportLevelsDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                int32_t levels, char** result)
{}

// Inside one data source: data-structure settings, join tree, custom fields, field lists and
// names, the paged preview, and saving filters, sorts and projections.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                                                 TDeverirHandle* hSetting)
{
  return 0;
}
// Leaves hSetting unwritten, like the entry above that starts from an object. The entries below
// that add fields, update or dismiss all need such a setting, so with the answer 0 a caller has no
// reason to go on to them.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(TDeverirHandle context,
                                                                       TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsDataSource,
                                                                       TDeverirHandle hNode, TDeverirHandle* hSetting)
{
  return 0;
}
void ChartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(
  TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
  const char* fieldName, TDeverirHandle* vector)
{}
uint8_t ChartsWorkspaceFormAddFieldToDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                          const char* fieldName)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRemoveFieldInDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                             const char* fieldName)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle hSetting)
{
  return 0;
}
// Gives no answer. As no setting is handed out by the two entries that prepare one, there is
// nothing that a caller would have to release here.
void ChartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, TDeverirHandle hSetting)
{}
// The entries for the join tree, from here to the count of its nodes, leave the data source
// unchanged and answer 0 or nil. They take their texts as UTF-8 pointers and keep none of them, so
// the caller may release its buffers right after the call.
uint8_t ChartsWorkspaceFormAddJoinTreeNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                           TDeverirHandle hSetting)
{
  return 0;
}
void ChartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsDataSource, int32_t nodeType,
                                                               char** result)
{}
uint8_t ChartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* displayName)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddJoinTreeQueryNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hHolder,
                                                const char* displayName, const char* sql)
{
  return 0;
}
uint8_t ChartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hSrcHolder, TDeverirHandle* hFile)
{
  return 0;
}
uint8_t ChartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hSrcNode, TDeverirHandle* hFile)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddJoinTreeAggregationPipelineNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, TDeverirHandle hForm,
                                                              TDeverirHandle hFile, const char* displayName)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hSrcNode, TDeverirHandle hForm,
                                                                 TDeverirHandle hFile)
{
  return 0;
}
void ChartsWorkspaceFormObtainFormattedAggregationPipelineScript(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, const char* script,
                                                                 char** result)
{}
uint8_t ChartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hNode)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hNode, TDeverirHandle hSetting)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                         const char* newDisplayName)
{
  return 0;
}
// Three out values belong to one answer here: the holder, the display name and the SQL text. None
// is written, so a caller has to test the answer before it uses or frees any of them.
uint8_t ChartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                  TDeverirHandle* hHolder, char** displayName, char** sql)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateJoinTreeQueryNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                   const char* newDisplayName, const char* newSQL)
{
  return 0;
}
uint8_t ChartsWorkspaceFormAddJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, TDeverirHandle hSourceNode,
                                               TDeverirHandle hTargetNode)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormObtainNewJoin(TDeverirHandle context) { return 0; }
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hOldJoin,
                                                  TDeverirHandle hNewJoin)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hJoin)
{
  return 0;
}
uint8_t ChartsWorkspaceFormClearJoinTree(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart)
{
  return 0;
}
// The count of 0 agrees with ChartsWorkspaceFormObtainDiagram, which gives a data source no join
// diagram: both tell the program that there is no tree to show.
uint32_t ChartsWorkspaceFormObtainJoinTreeNodeCount(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormObtainChartsChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const char* fieldFullDisplayName)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormObtainCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, const char* fieldUUID)
{
  return 0;
}
// The five entries that add a custom field, from here to the calculated field, answer nil. They
// differ in what they start from, mostly the UUID of a field and once a full display name, and
// nothing is added to the data source in any case.
TDeverirHandle ChartsWorkspaceFormAddCustomConcatField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID,
                                                       TDeverirHandle dependingFieldUUIDs)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormAddCustomMappedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormAddCustomChangeTypeField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldUUID)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormAddCustomSortedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormAddCustomCalculatedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldFullDisplayName,
                                                           TDeverirHandle dependingFields)
{
  return 0;
}
// Editing, updating and cancelling have the same shape as for parameters above, but no copy is
// made here: the answer is nil, so there is no edit that a caller would have to finish.
TDeverirHandle ChartsWorkspaceFormEditCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRemoveCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  return 0;
}
void ChartsWorkspaceFormVerifyCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{}
// Addressed by dataset, field and row and not through the service, so it takes no form handle.
// With the answer 0 errorMsg is not written and must not be freed.
uint8_t ChartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle context, TDeverirHandle dataset,
                                                       const char* fieldUUID, int64_t rowIndex, char** errorMsg)
{
  return 0;
}
void ChartsWorkspaceFormObtainCustomFieldAvailableValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle customField,
                                                         TDeverirHandle* vector)
{}
// No list is created, so fieldList keeps the caller's value. The answer 0 is the sign to show no
// fields and not an empty list that was really read.
uint8_t ChartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle currentCustomField, int32_t fieldSortType,
                                                     TDeverirHandle* fieldList)
{
  return 0;
}
void ChartsWorkspaceFormObtainChartFieldFullDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource, TDeverirHandle field,
                                                        char** result)
{}
void ChartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle field,
                                                   char** result)
{}
void ChartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService) {}
uint8_t ChartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(TDeverirHandle context,
                                                                        TDeverirHandle hCMFormService,
                                                                        const char* functionFullName, uint8_t star)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(TDeverirHandle context,
                                                                   TDeverirHandle hCMFormService)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // Pages count from 1. The limit and its use are left as the state had them, so
                   // going back to the start does not change how many rows a page holds.
                   state.Page = 1;
                   // The change itself never refuses; whether the page is shown is then up to the
                   // service alone. Asking for the first page while it is shown still goes to the
                   // service.
                   return true;
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource)
{
  // Only while the page shown says more rows follow it.
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService& service, TChartsWorkspaceService::TPreviewState& state) {
                   // The dataset shown now is looked up through the service that Preview has
                   // already checked. It is nil when this source has no preview dataset, in which
                   // case there is no page to go on from.
                   const auto shown = Find<TPreviewDatasetItem>(service.PreviewDataset(hChartsDataSource));
                   // The page is raised before the conditions are tested. That does no harm,
                   // because the state is a copy that is thrown away when the change answers
                   // false.
                   ++state.Page;
                   // Three things are needed: a limit in use, since without one there are no
                   // further pages; a dataset that is shown; and its word that more rows follow.
                   // From page 2 with more rows the service is asked for page 3; on the last page
                   // the answer is false and page 2 stays.
                   return state.UseLimit && shown && shown->Dataset.HasMoreRows();
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource)
{
  // The page is lowered first and then tested: from page 2 the value becomes 1 and is shown, from
  // page 1 it becomes 0 and the change refuses, so the preview does not go in front of the first
  // page. The dataset need not be asked, unlike for the next page.
  return Preview(
    context, hCMFormService, hChartsDataSource,
    [](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) { return --state.Page >= 1; });
}
int64_t ChartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource)
{
  // Page 0 tells the caller that the handle is not a data source of this workspace.
  return PreviewStateOf(context, hCMFormService, hChartsDataSource).Page;
}
int64_t ChartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource)
{
  // The number is given whether or not the limit is in use, so a caller that wants to know how
  // many rows a page holds has to ask ChartsWorkspaceFormDataSourcePreviewObtainUseLimit as well.
  return PreviewStateOf(context, hCMFormService, hChartsDataSource).Limit;
}
uint8_t ChartsWorkspaceFormDataSourcePreviewObtainUseLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource)
{
  return PreviewStateOf(context, hCMFormService, hChartsDataSource).UseLimit;
}
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdatePage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, int32_t page)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // The number is taken as it comes, without a test against 1 or against the rows
                   // that exist, unlike in the entries for the previous and the next page. What
                   // happens with a page out of range is decided by UpdatePreview.
                   state.Page = page;
                   return true;
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdateUseLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, uint8_t useLimit,
                                                           int32_t limit)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // Any byte other than 0 counts as true, so the program's flag need not be
                   // exactly 1.
                   state.UseLimit = useLimit != 0;
                   // The number is stored even when the limit is switched off, so the state keeps
                   // it beside the flag.
                   state.Limit = limit;
                   // A page number has meaning only together with a limit: with 100 rows a page,
                   // page 3 begins at row 201, with 500 rows at row 1001. The preview therefore
                   // starts over at page 1, where both begin with the first row.
                   state.Page = 1;
                   return true;
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, int32_t limit)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // Only the number changes here; whether the limit is in use stays as the state
                   // had it. To switch the limit on and set its number in one step, the entry
                   // above is the one to call.
                   state.Limit = limit;
                   // Back to the first page for the same reason as above: the old page number
                   // would point at other rows under the new limit.
                   state.Page = 1;
                   return true;
                 });
}
int64_t ChartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource)
{
  return 0;
}
// Filters, sorts and projections each have an entry of their own, and none gives an answer. The
// preview is not read again by them either, so a program that wants fresh rows has to ask for a
// page.
void ChartsWorkspaceFormDataSourceSaveFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource)
{}
void ChartsWorkspaceFormDataSourceSaveSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDataSource)
{}
void ChartsWorkspaceFormDataSourceSaveProjections(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource)
{}
void ChartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource)
{}
void ChartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, uint8_t isEdited)
{}

// Chart shelves: aggregations, quick filters and sorts, ranges (bins) and value operations (the
// shelves and their fields are served in EngineChartsShelves.cpp). A field is addressed by shelf
// index and position, both from 0.
uint8_t ChartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                         int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                          int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormDeleteMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  return 0;
}
// Takes the fields as a list of handles, where the entry above takes one field by shelf index and
// position. Positions shift when a field is removed, handles do not, which matters to a caller
// that has several fields to take away.
uint8_t ChartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsChart, TDeverirHandle objectList)
{
  return 0;
}
uint8_t ChartsWorkspaceFormClearMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRenameMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  const char* newName)
{
  return 0;
}
void ChartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                      int32_t fieldIndex, TDeverirHandle* vector)
{}
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, int32_t metricIndex,
                                                               int32_t fieldIndex, int32_t newAggregateType)
{
  return 0;
}
// Two answers come back from this entry: whether grouping is supported, by the return value, and
// whether it is on, through actedAsGroup. The second is not written, so it has to be ignored when
// the first is 0.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                  int32_t fieldIndex, uint8_t* actedAsGroup)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex)
{
  return 0;
}
// The sort type is not written when the answer is 0. This entry names the field by its handle,
// while the entries that set a sort name it by shelf index and position.
uint8_t ChartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle hChartsChartField,
                                                          int32_t* sortType)
{
  return 0;
}
uint8_t ChartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart,
                                                            TDeverirHandle hChartsChartField)
{
  return 0;
}
void ChartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart, int32_t metricIndex,
                                                    int32_t fieldIndex, int32_t criteria, const char* value)
{}
void ChartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex)
{}
void ChartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart)
{}
void ChartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                      int32_t fieldIndex, TDeverirHandle* vector)
{}
void ChartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  uint8_t sortAsc, int32_t sortCategory)
{}
void ChartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart)
{}
// The answer 0 keeps a program that asks first from opening the range editor. It fits the nil that
// the next entry gives in place of a range to edit.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex)
{
  return 0;
}
TDeverirHandle ChartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex)
{
  return 0;
}
// Cancel and update name the field by position and take no handle of the range being edited.
// Between the begin and the end of an edit a caller must therefore not move fields on the shelf.
uint8_t ChartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsChart, int32_t metricIndex,
                                                           int32_t fieldIndex)
{
  return 0;
}
void ChartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           int32_t fieldType, int32_t aggregateType,
                                                           const char* minValueStr, const char* maxValueStr,
                                                           TDeverirHandle* vector)
{}
// The formatted text is not written. A caller that labels a range has to test the answer and fall
// back on the ISO text that it passed in.
uint8_t ChartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t fieldType,
                                                                    int32_t aggregateType, const char* isoDateTime,
                                                                    char** formattedValue)
{
  return 0;
}
void ChartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t fieldType,
                                                            int32_t aggregateType, TDeverirHandle hChartFieldRangeInfo,
                                                            char** result)
{}
void ChartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex, char** result)
{}
uint8_t ChartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart, int32_t metricIndex,
                                                        int32_t fieldIndex)
{
  return 0;
}
uint8_t ChartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             TDeverirHandle hChartsChartField)
{
  return 0;
}
// No vector is made, so the caller has no operations to offer and nothing to free. The entry
// below, which sets an operation by its number, answers 0 in the same way.
void ChartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex, TDeverirHandle* vector)
{}
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                int32_t fieldIndex, int32_t newValueOperation)
{
  return 0;
}

} // namespace Engine
