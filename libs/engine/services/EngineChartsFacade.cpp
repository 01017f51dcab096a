// The charts workspace entries the engine serves: those of the workspace's objects, edits, undo
// and chart data go to the charts-workspace form service (EngineChartsFormService.h); the time
// structure is plain memory. The rows of the charts family the engine does not serve answer
// "not available" from the stand-in (libs/abi/cc/charts*.tbl).
//
// Conventions, as at the entries: Booleans are one byte, nonzero for true; enumerations are their
// 32-bit values; a text handed out through char** is made with DuplicateText (EngineTexts.h) and
// left nil when there is none; a vector handed out through an out slot is new and belongs to the
// caller; a vector the caller passes in is only read, or filled where the entry says so. A handle
// that is no live object of the kind is refused: the function answers nil, false, 0 or no text,
// or does nothing.
//
// Threads: every function may be called from any thread; callbacks are called with no engine lock
// held.
#include "store/EngineCallbacks.h"
#include "services/EngineSavedServers.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsRelations.h"
#include "store/EngineContext.h"
#include "scene/EngineDashboard.h"
#include "services/EngineDashboardChartList.h"
#include "services/EngineDashboardRefresh.h"
#include "scene/EngineDiagramOutput.h"
#include "scene/EngineDiagrams.h"
#include "store/EngineNaming.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "services/EngineParameterEdits.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QCryptographicHash>

#include <algorithm>
#include <functional>

namespace Engine {

namespace {

// The size a chart is exported at: the designer tab's own size.
constexpr QSize ChartExportSize(960, 640);

// The non-nil items of a pointer vector.
TObjectList HandlesOf(TDeverirHandle vector)
{
  // Nil items are left out, so positions in the result need not match those in the vector: items
  // 5, 0, 7 give the two-item list 5, 7. The order is kept and a handle that stands twice in the
  // vector stands twice in the list. The result is the engine's own copy, so the callers may
  // filter it without touching the vector of the program.
  TObjectList handles;
  for (int64_t index = 0; index < PtrVectorCount(vector); ++index)
    if (const TDeverirHandle item = PtrVectorItem(vector, index))
      handles.push_back(item);
  return handles;
}

// Both a service that is not found and a list with nothing in it count as 0, so the answer alone
// does not tell them apart. The count and ObjectAt read the same Objects(list), and a loop from 0
// to count - 1 reaches the whole list as long as nothing changes it between the calls.
int32_t CountOf(TDeverirHandle context, TDeverirHandle service, int32_t list)
{
  const auto found = FindChartsWorkspaceService(context, service);
  return found ? int32_t(found->Objects(list).size()) : 0;
}

// The list is asked for anew on each call, so index is a position in the list as it stands at that
// moment and no lasting key of the object. A caller that deletes while it walks the list must
// allow for the later objects moving up.
TDeverirHandle ObjectAt(TDeverirHandle context, TDeverirHandle service, int32_t list, int32_t index)
{
  const auto found = FindChartsWorkspaceService(context, service);
  const TObjectList objects = found ? found->Objects(list) : TObjectList();
  // In a list of three, index 2 gives the last object; 3 fails the size test and -1 fails the sign
  // test, and both give 0. The sign is tested before the cast because size_t has no negative
  // values.
  return index >= 0 && size_t(index) < objects.size() ? objects[size_t(index)] : 0;
}

// The slot is written only when the object is in the list asked for. A dashboard's handle given to
// the entry for chart names therefore yields no text, even though the dashboard has a name. On
// refusal the slot keeps what it held, so the caller finds nil there only if it put nil there
// first.
void NameOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object, char** result)
{
  const auto found = FindChartsWorkspaceService(context, service);
  // The UTF-8 bytes are a temporary that lives to the end of this statement, which is why
  // DuplicateText makes the text that goes out; a pointer into the temporary would dangle as soon
  // as the function returned.
  if (result && found && found->Holds(list, object))
    *result = DuplicateText(ReadText(object, TopObjectProp::Name).toUtf8());
}

// Nothing is added to the list here: the name is handed out, and a later call to one of the add
// entries brings it back as an argument. Another object may have taken it by then, so the add
// entries have to cope with a refused name.
void NewNameOf(TDeverirHandle context, TDeverirHandle service, int32_t list, char** result)
{
  if (const auto found = FindChartsWorkspaceService(context, service); found && result)
    *result = DuplicateText(found->NewName(list).toUtf8());
}

// The tests run from left to right and the service is asked to rename only when all of them hold.
// A nil name is refused at once, because QString::fromUtf8 would turn it into an empty text and
// the service would see an empty name instead of no name. Holds keeps an object of another list
// from being renamed through the wrong entry.
uint8_t Rename(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object, const char* name)
{
  const auto found = FindChartsWorkspaceService(context, service);
  return found && name && found->Holds(list, object) && found->Rename(object, QString::fromUtf8(name));
}

// The answer speaks of the copy alone: it is true once the copy exists, whether or not opening was
// asked for. A handle that is not in the list gives no copy and so false, and nothing is opened.
uint8_t DuplicateOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle object,
                    uint8_t openAfterDuplicated)
{
  const auto found = FindChartsWorkspaceService(context, service);
  const TDeverirHandle copy = found && found->Holds(list, object) ? found->Duplicate(object) : 0;
  // A copy other than 0 can only come from a found service, so found needs no second test here.
  // Without the test of copy, a failed duplication would ask the window to open handle 0.
  if (copy && openAfterDuplicated)
    found->RequestOpen(copy);
  return copy != 0;
}

// Only the objects of the list are deleted; false when none was.
uint8_t DeleteOf(TDeverirHandle context, TDeverirHandle service, int32_t list, TDeverirHandle objectList)
{
  const auto found = FindChartsWorkspaceService(context, service);
  if (!found)
    return false;
  // The list is a copy of the vector's items, so dropping some of them below leaves the caller's
  // vector as it was.
  TObjectList objects = HandlesOf(objectList);
  // Handles of another kind are dropped before the service sees them. Called for the dashboards
  // with a vector of one dashboard and one chart, it deletes the dashboard and leaves the chart
  // alone. The rest goes to Delete in one call, and an empty rest does too, so the answer for
  // nothing to delete is the one Delete gives.
  std::erase_if(objects, [&](TDeverirHandle object) { return !found->Holds(list, object); });
  return found->Delete(objects);
}

// Shows the preview again after change has said which page, limit and use of the limit to show;
// false when the change refuses (answers false) or the service does.
uint8_t Preview(TDeverirHandle context, TDeverirHandle service, TDeverirHandle source,
                const std::function<bool(TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState&)>& change)
{
  // The paging entries at the end share this frame: it finds the service, checks that the handle
  // is a data source, and lets change alter page, limit and use of the limit. Each of those
  // entries then holds just its own rule for the new state.
  const auto found = FindChartsWorkspaceService(context, service);
  if (!found || !found->Holds(ChartsProp::DataSources, source))
    return false;
  // A copy of the preview's state. What change does to it has no effect until UpdatePreview is
  // given the three values, so a change that alters the copy and then refuses leaves the preview
  // at the page it showed.
  TChartsWorkspaceService::TPreviewState state = found->PreviewState(source);
  // The && makes change run first; the page and limit passed to UpdatePreview are read after it
  // and are thus the new ones. When change answers false, UpdatePreview is not called at all.
  return change(*found, state) && found->UpdatePreview(source, state.Page, state.UseLimit, state.Limit);
}

// The reading side of the preview: the three Obtain entries for page, limit and use of the limit
// take one field each from here. A refused handle gives page 0, no limit in use and limit 0; as
// the paging entries count pages from 1, a page of 0 stands for no preview.
TChartsWorkspaceService::TPreviewState PreviewStateOf(TDeverirHandle context, TDeverirHandle service,
                                                      TDeverirHandle source)
{
  const auto found = FindChartsWorkspaceService(context, service);
  return found && found->Holds(ChartsProp::DataSources, source) ? found->PreviewState(source)
                                                                : TChartsWorkspaceService::TPreviewState{0, false, 0};
}

} // namespace

// Workspace-level calls: callbacks, closing, diagrams, actions, printing, pending changes, refresh,
// designs, validity and messages, object relations, undo, servers and passwords, set-up, timer.
void ChartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TCCChartsAskPasswordCallback callback)
{
  // This callback comes without the uiForm and formID that the next four setters take, so the
  // service gets nothing here that would tie it to one form of the program.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetAskPasswordCallback(callback);
}
void ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             void* uiForm, int64_t formID,
                                                             TCCChartsChangeFilePathCallback callback)
{
  // uiForm and formID are handed on as they came: nothing here reads through uiForm or gives
  // formID a meaning. The same holds for the three server status setters that follow.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetChangeFilePathCallback(uiForm, formID, callback);
}
void ChartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            void* uiForm, int64_t formID,
                                                            TCCChartsServerStatusCallback callback)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetServerBeginConnectingCallback(uiForm, formID, callback);
}
void ChartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          void* uiForm, int64_t formID,
                                                          TCCChartsServerEndConnectingCallback callback)
{
  // The end of connecting has a callback type of its own, while the begin of connecting and the
  // closed status share TCCChartsServerStatusCallback. The three setters therefore cannot be
  // folded into one without minding the types.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetServerEndConnectingCallback(uiForm, formID, callback);
}
void ChartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               void* uiForm, int64_t formID,
                                                               TCCChartsServerStatusCallback callback)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetServerStatusBecomeClosedCallback(uiForm, formID, callback);
}
void ChartsWorkspaceFormPrepareClose(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t* needSave,
                                     uint8_t* canClose)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Both slots are needed. With one of them nil the service is not asked and the other slot is
  // left as it was, so a caller must not read an answer from it.
  if (!service || !needSave || !canClose)
    return;
  // The service fills bool references, while the slots are single bytes of the C interface. The
  // locals bridge the two, and assigning them gives exactly 0 or 1. Both start as false, which
  // means neither save nor close.
  bool save = false;
  bool close = false;
  service->PrepareClose(save, close);
  *needSave = save;
  *canClose = close;
}
void ChartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->PrepareSampleFileSource();
}
// The dashboard library's workspace of the service, made on first use.
TDeverirHandle ChartsWorkspaceObtainDVContext(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The found service is used only as proof that the handle is a live service of this context.
  // DashboardWorkspaceOf works on the handle itself, and the same pattern returns in the
  // dashboard, presentation and parameter entries further down.
  return FindChartsWorkspaceService(context, hCMFormService) ? DashboardWorkspaceOf(hCMFormService) : 0;
}
// A chart's diagram, made on the first ask; a dashboard's current page; the join diagram of a
// data source is not drawn in this build, so a data source gets nil.
TDeverirHandle ChartsWorkspaceFormObtainDiagram(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource)
{
  // Despite its parameter's name the handle may be of any kind. The definition of the object
  // decides the way: a dashboard is answered from its current page, anything else is put to
  // ChartDiagram.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // A dashboard of the workspace, or one that presents a chart.
  const auto definition = service->Definition(hChartsDataSource);
  // A handle without a definition takes this branch as well, so ChartDiagram has to give the
  // answer for handles that are no chart. The test for a missing definition must stay first,
  // because std::holds_alternative looks into the value.
  if (!definition || !std::holds_alternative<TDashboard>(*definition)) {
    const TDeverirHandle diagram = service->ChartDiagram(hChartsDataSource);
    // The service handle is set on the diagram each time it is asked for, not just when it is
    // made, and before the caller gets the diagram. Code that starts from the diagram can thus be
    // led back to its service.
    SetChartDiagramService(diagram, hCMFormService);
    return diagram;
  }
  // The dashboard library has to know the dashboard before its current page can be read.
  // DVDashboardOf is asked for that reason, and its handle is not what goes out: the caller wants
  // a page's diagram, not the dashboard.
  if (!DVDashboardOf(hCMFormService, hChartsDataSource))
    return 0;
  // The property holds the diagram as a plain 64-bit number and not as an object handle of the
  // store, hence ReadPlain and the cast. A property with no value gives 0, the same as no diagram.
  return TDeverirHandle(ReadPlain<int64_t>(hChartsDataSource, DashboardProp::CurrentDiagram).value_or(0));
}
void ChartsWorkspaceFormRunUIResponseAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hUIResponseAction)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->RunUIResponseAction(hUIResponseAction);
}
// The responses of this build ask no question whose answer a check box changes.
void ChartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hUIResponseAction, uint8_t)
{
  ChartsWorkspaceFormRunUIResponseAction(context, hCMFormService, hUIResponseAction);
}
// A chart prints once its diagram has data to draw; a dashboard once the dashboard library has
// built its pages.
uint8_t ChartsWorkspaceFormCanPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsObject)
{
  // The answer is worked out afresh on each call and may change from false to true as data
  // arrives. PrintObject puts the same question before it prints, so the two cannot disagree about
  // what printable means.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Dashboards are sorted out first. Any other handle goes on to ChartDiagram, which makes a
  // chart's diagram on the first ask, so merely asking whether a chart can print may bring its
  // diagram into being.
  if (service && service->Holds(ChartsProp::Dashboards, hChartsObject))
    return DVDashboardOf(hCMFormService, hChartsObject) != 0;
  const TDeverirHandle diagram = service ? service->ChartDiagram(hChartsObject) : 0;
  // The three steps of the return line depend on one another: the state may be missing, a state
  // may have no scene yet, and a scene may have nothing drawable. A chart whose data has not been
  // read ends at one of these with false.
  const auto state = diagram ? ViewDiagramState(diagram) : std::nullopt;
  return state && state->Scene && state->Scene->Drawable;
}
// The print types of the charts facade: 0 the printer (through the view library's print job on
// the diagram's context), 1 PDF, 2 PNG, 3 JPG, 4 SVG into filePath; a chart at ChartExportSize, a
// dashboard at its pages' sizes (every page in a PDF, the current page in a picture).
void ChartsWorkspaceFormPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                    int32_t fileType, const char* filePath)
{
  // A print job that could not even start is said; once started, the job tells its own end. A
  // file not written is the caller's to say, who knows its name.
  const auto printed = [fileType](bool started) {
    // Only a print job is spoken of here. With fileType 0 and started false the message appears;
    // with fileType 2 and started false this stays silent.
    if (!started && fileType == 0)
      PopUpError(
        LocaliseText(QStringLiteral("Printing could not start: there is nothing to print yet, or the print job was "
                                    "refused. Try again once the data shows, or use Export To to write a file.")));
  };
  // The question comes before the kind of output is looked at, so with nothing to draw neither the
  // printer nor a file is touched.
  if (!ChartsWorkspaceFormCanPrintObject(context, hCMFormService, hChartsObject)) {
    // For the printer this shows the message. For a file type it does nothing, and the call ends
    // without a sign, since this entry has no answer to give.
    printed(false);
    return;
  }
  // The table is read at fileType - 1, so its order must follow the numbers of the print types:
  // type 3 reads Kinds[2], which is JPG. A new file type needs its entry at the matching place
  // here and a wider range in toFile below.
  static constexpr TDiagramExportKind Kinds[] = {TDiagramExportKind::PDF, TDiagramExportKind::PNG,
                                                 TDiagramExportKind::JPG, TDiagramExportKind::SVG};
  // This bounds the index into Kinds to 0 to 3 and asks for a path with at least one character. A
  // fileType of 5, or a PDF with a nil or empty path, is neither the printer nor a file and so
  // does nothing.
  const bool toFile = fileType >= 1 && fileType <= 4 && filePath && *filePath;
  // A dashboard and a chart have separate print and export functions. The dashboard's take the
  // handle that DVDashboardOf gives, not the workspace's own handle of the dashboard.
  if (FindChartsWorkspaceService(context, hCMFormService)->Holds(ChartsProp::Dashboards, hChartsObject)) {
    const TDeverirHandle dashboard = DVDashboardOf(hCMFormService, hChartsObject);
    if (fileType == 0)
      printed(PrintDashboard(dashboard));
    else if (toFile)
      ExportDashboard(dashboard, Kinds[fileType - 1], QString::fromUtf8(filePath));
    // Ends the dashboard's branch for all file types, the unknown ones too. Without it a
    // dashboard's handle would go on to be asked for a chart diagram.
    return;
  }
  const TDeverirHandle diagram = FindChartsWorkspaceService(context, hCMFormService)->ChartDiagram(hChartsObject);
  // The answer of PrintDiagram goes through printed, so a job that does not start is told just as
  // for a dashboard. ExportDiagram is given a size because a chart, unlike a dashboard, brings no
  // page size with it.
  if (fileType == 0)
    printed(PrintDiagram(diagram));
  else if (toFile)
    ExportDiagram(diagram, Kinds[fileType - 1], QString::fromUtf8(filePath), ChartExportSize);
}
uint8_t ChartsWorkspaceFormCloseObjectDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The test of hChartsObject matters: CloseObjectDesigns reads 0 as all objects, as the next
  // entry shows. Without it a nil handle meant for one object would close every open design of the
  // workspace.
  return service && hChartsObject && service->CloseObjectDesigns(hChartsObject);
}
uint8_t ChartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // 0 in place of an object asks the service to close the designs of all objects.
  return service && service->CloseObjectDesigns(0);
}
uint8_t ChartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The handle is passed on even when it is nil, unlike in ChartsWorkspaceFormCloseObjectDesign.
  // Naming an object to be spared is a separate call of the service, so 0 does not take on the
  // meaning of all objects here.
  return service && service->CloseObjectDesignsExcept(hChartsObject);
}
uint8_t ChartsWorkspaceFormRefreshData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // This goes through RefreshDataOnRequest, while opening a dashboard's design and running a
  // presentation call RefreshData. The service keeps the two apart, so one should not be put in
  // place of the other without reading both.
  return service && service->RefreshDataOnRequest(hChartsObject);
}
// Pending changes are those of a data source's filters and sorts; other objects have none.
uint8_t ChartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->HasPendingChangesToApply(hChartsObject);
}
uint8_t ChartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsObject)
{
  // What can be applied can also be discarded, so both questions have one answer. A change to the
  // test for applying changes the one for discarding with it; if the two ever need to differ, this
  // entry needs a call of its own.
  return ChartsWorkspaceFormHasPendingChangesToApply(context, hCMFormService, hChartsObject);
}
uint8_t ChartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject, TDeverirHandle hSQLCriteriaObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A narrower question than ChartsWorkspaceFormHasPendingChangesToApply: it takes the criteria
  // object beside the object it belongs to and asks about that one alone. Both handles go to the
  // service as they are.
  return service && service->HasCriteriaPendingChanges(hChartsObject, hSQLCriteriaObject);
}
uint8_t ChartsWorkspaceFormDiscardPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Answers false when the service is not found as well as when the service itself says no, so
  // false does not prove that the object had no changes. ChartsWorkspaceFormApplyChanges answers
  // in the same way.
  return service && service->DiscardPendingChanges(hChartsObject);
}
uint8_t ChartsWorkspaceFormApplyChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->ApplyChanges(hChartsObject);
}
int32_t ChartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject)
{
  // Every object this engine reads is one it understands whole.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The && binds tighter than the ?:, so the answer is 0 for an object the service holds and 3 for
  // all else, a service that is not found included. HoldsAny is used because objects of all the
  // lists may be asked about, not those of one list.
  return service && service->HoldsAny(hChartsObject) ? 0 : 3;
}
uint8_t ChartsWorkspaceFormDeleteChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList, TDeverirHandle showingObjectList)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The vector may mix kinds: no list is named here, so there is no filter by list as in DeleteOf,
  // and the non-nil handles go to the service in one call. showingObjectList is not read.
  return service && service->Delete(HandlesOf(objectList));
}
void ChartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList)
{
  // The objects are duplicated one by one in the order of the vector. The copies are neither
  // counted nor opened, and an object that cannot be duplicated does not keep the following ones
  // from their turn. A handle that stands twice in the vector is duplicated twice.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    for (const TDeverirHandle object : HandlesOf(objectList))
      service->Duplicate(object);
}
uint8_t ChartsWorkspaceFormObtainIsValid(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hCMObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The service's answer has three forms: no value when it has nothing to say of the object, an
  // empty text when the object is valid, and a text that says what is wrong. Only the empty text
  // makes this entry true.
  const std::optional<QString> error = service ? service->InvalidObjectError(hCMObject) : std::nullopt;
  return error && error->isEmpty();
}
void ChartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hCMObject, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const std::optional<QString> error = service ? service->InvalidObjectError(hCMObject) : std::nullopt;
  // The same answer read the other way round: a text goes out only when there is something to say.
  // When the validity entry gives false and no text comes from here, the service gave no
  // judgement, for instance because it was not found.
  if (result && error && !error->isEmpty())
    *result = DuplicateText(error->toUtf8());
}
// The relation tree of an object, posted to its observers; with postRelated the trees of the
// objects it uses and of those that use it follow.
void ChartsWorkspaceFormFetchObjectRelation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hCMObject, uint8_t postRelated)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return;
  // The object's own tree is posted first and the related ones after it, so the observers hear of
  // the object that was asked about before its neighbours.
  service->PostObjectRelation(hCMObject);
  // The walk goes one step: the trees of the related objects are posted, but this loop does not
  // ask for the related objects of those in turn. That also keeps two objects that are related to
  // each other from sending the loop round without end.
  if (postRelated)
    for (const TDeverirHandle object : service->RelatedObjects(hCMObject))
      service->PostObjectRelation(object);
}
void ChartsWorkspaceFormLockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The lock lasts beyond this call and is taken off through
  // ChartsWorkspaceFormUnlockObjectRelations. Nothing here releases it when a caller leaves early,
  // so each path through the caller has to reach the unlock.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->LockObjectRelations();
}
void ChartsWorkspaceFormUnlockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->UnlockObjectRelations();
}
TDeverirHandle ChartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle)
{
  // This and the next two entries take no context and no service, because the relation handle
  // alone leads to its parts. They read a relation tree; asking for one is the work of
  // ChartsWorkspaceFormFetchObjectRelation.
  return RelationObject(objectRelationHandle);
}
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
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // False covers a missing service and a service that undid nothing alike. Redo answers in the
  // same way.
  return service && service->Undo();
}
uint8_t ChartsWorkspaceFormRedo(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->Redo();
}
void ChartsWorkspaceFormBeginUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // Begin and end are two separate calls with no token between them, so the service itself has to
  // keep the state of an open session. The caller must see to it that the end is reached on all of
  // its paths.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->BeginUndoSession();
}
void ChartsWorkspaceFormEndUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->EndUndoSession();
}
void ChartsWorkspaceFormNotifyActionBegin(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // Like the undo session this is a pair without a token: the end of the action is told by
  // ChartsWorkspaceFormNotifyActionDone, and nothing here checks that the one follows the other.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->NotifyActionBegin();
}
void ChartsWorkspaceFormNotifyActionDone(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->NotifyActionDone();
}
// The key under which the program keeps its settings of one workspace file: the SHA-1 of the
// file's absolute path in hexadecimal; nothing before a file was read.
void ChartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        char** result)
{
  const auto found = FindChartsWorkspaceService(context, hCMFormService);
  if (!found || !result)
    return;
  // The path is read from the service's dirty object. A workspace that was not read from a file
  // has an empty path, and then the slot stays untouched.
  const QString path = ReadText(found->DirtyObject(), WorkspaceProp::Path);
  // The hash is taken over the UTF-8 bytes of the path, and its 20 bytes become 40 lowercase
  // hexadecimal digits. The same file reached by another spelling of its path, such as other
  // letter case, gets another key. Changing the hash or the text that goes into it would cut the
  // program off from settings it has kept under the old keys.
  if (!path.isEmpty())
    *result = DuplicateText(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}
// The project a workspace belongs to: the project it works under, or the context's local project
// for one read from a file of its own or made without a holder, which this machine keeps.
TDeverirHandle ChartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // Three cases follow, from near to far: the holder is itself a project, the holder lies
  // somewhere below a project, or there is no project to be found from it. The last also takes in
  // a service with no holder.
  const TDeverirHandle holder = service->UsingHolder();
  // The type's description may be missing even for a holder that exists, so the pointer is tested
  // before its traits are read.
  const TObjectTypeInfo* type = holder ? ObjectTypeInfo(ObjectTypeOf(holder)) : nullptr;
  // The holder itself is looked at before its ancestors, so a workspace that works directly under
  // a project answers with that project and the search upwards is not started.
  if (type && type->Traits.Kind == TAncestorKind::Project)
    return holder;
  if (const TDeverirHandle project = holder ? AncestorOf(holder, TAncestorKind::Project) : 0)
    return project;
  // Reached without a holder and also with a holder that has no project above it. A found service
  // thus gets the context's local project as the last answer rather than a plain nil.
  return ContextLocalProjectOf(context);
}
// The dashboard's refresh setting is stored and its timer set (none for type None); a custom
// period that is no period is refused.
uint8_t ChartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartObject, int32_t intervalType,
                                                      int64_t customIntervalValue, int32_t customIntervalUnitType)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The type must lie between 0 and Custom, both included, before it is used to work out a period.
  // Custom is the upper bound, so a type added after it would be refused here until this test is
  // changed.
  if (!service || !service->Holds(ChartsProp::Dashboards, hChartObject) || intervalType < 0 ||
      intervalType > int32_t(TIntervalRefreshType::Custom))
    return 0;
  // The period is empty when the values make none. Working it out before anything is written means
  // that a refused call leaves both the stored setting and the running timer as they were.
  const auto period = IntervalRefreshPeriod(intervalType, customIntervalValue, customIntervalUnitType);
  // None is let through without a period, since having none is what it means. For the other types
  // an empty period is an error: a Custom type whose value and unit yield no period ends here with
  // 0.
  if (intervalType != int32_t(TIntervalRefreshType::None) && !period)
    return 0;
  // The setting is stored on a config object that belongs to the dashboard. A dashboard without
  // one gets nothing stored, yet its timer is still set further down and the call answers 1.
  if (const TDeverirHandle config = ReadHandle(hChartObject, DashboardProp::IntervalRefreshConfig)) {
    WriteValue(config, IntervalRefreshProp::IntervalType, intervalType);
    // The custom value and unit are written for the Custom type alone. When the user goes from
    // Custom to a fixed type and back, the last custom period is still in the store.
    if (intervalType == int32_t(TIntervalRefreshType::Custom)) {
      WriteValue(config, IntervalRefreshProp::CustomIntervalValue, customIntervalValue);
      WriteValue(config, IntervalRefreshProp::CustomIntervalUnitType, customIntervalUnitType);
    }
  }
  // The timer gets the period that was worked out above, not the one in the store. For None the
  // period is empty, and that is how a timer that was running is taken away.
  SetIntervalRefresh(hCMFormService, hChartObject, period);
  return 1;
}

// Data sources, their source servers, and connections and files imported into them.
uint8_t ChartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->OpenDataSourceDesign(hChartsDataSource);
}
int32_t ChartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     uint8_t includeIncompatible)
{
  // includeIncompatible is not read, and ChartsWorkspaceFormObtainDataSource does not read its own
  // either. The two must stay alike in this: if the count left objects out and the lookup did not,
  // an index would name the wrong data source.
  return CountOf(context, hCMFormService, ChartsProp::DataSources);
}
uint8_t ChartsWorkspaceFormDuplicateDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, uint8_t openAfterDuplicated)
{
  // The entries for data sources, charts and dashboards that copy, list, name, rename and delete
  // share the helpers at the top and differ in the list they pass. The list is also what the
  // helpers check the handle against, so a wrong one here makes the entry refuse its own objects.
  return DuplicateOf(context, hCMFormService, ChartsProp::DataSources, hChartsDataSource, openAfterDuplicated);
}
TDeverirHandle ChartsWorkspaceFormObtainDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index,
                                                   uint8_t includeIncompatible)
{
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
  return Rename(context, hCMFormService, ChartsProp::DataSources, hChartsDataSource, name);
}
uint8_t ChartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     const char* name)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // False is given for a taken name, for a nil name and for a service that is not found, so false
  // alone does not prove that another data source has the name. The name is compared within the
  // data sources; a chart of the same name is another list's concern.
  return service && name && service->IsNameAvailable(ChartsProp::DataSources, QString::fromUtf8(name));
}
uint8_t ChartsWorkspaceFormDeleteDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle objectList)
{
  return DeleteOf(context, hCMFormService, ChartsProp::DataSources, objectList);
}

namespace {

// A new data source over the servers; its handle goes out, with no diagram of its joins yet.
uint8_t AddDataSourceOver(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                          const TObjectList& servers, TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A nil name is refused before the service is asked. The servers go on unchecked by kind, and it
  // is for the callers to test them where the kind matters, as the entry for an import server
  // does.
  const TDeverirHandle source =
    service && name ? service->AddDataSourceWithServers(QString::fromUtf8(name), servers) : 0;
  // The slots are written on failure too, with 0, so the caller does not go on with a handle left
  // from an earlier call. Each slot may be nil when the caller has no use for it.
  if (hChartsDataSource)
    *hChartsDataSource = source;
  if (hDiagram)
    *hDiagram = 0;
  return source != 0;
}

} // namespace

// The start of importing a connection. The server handed out here can be prepared again from
// another one, checked, and then either goes into a new data source, goes into an existing one, or
// is cancelled. The entries that add it ask IsImportServer first, so they accept only a server the
// service knows as one being imported.
void ChartsWorkspaceFormPrepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t connType,
                                            int32_t serviceProvider, TDeverirHandle* hOutServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TDeverirHandle server = service ? service->PrepareImportServer(connType, serviceProvider) : 0;
  if (hOutServer)
    *hOutServer = server;
}

void ChartsWorkspaceFormReprepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hRefServer, TDeverirHandle hImportServer)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->ReprepareImportServer(hRefServer, hImportServer);
}

uint8_t ChartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle /*hChartsDataSource*/,
                                                             TDeverirHandle hImportServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // No identifier is written by this entry: it answers whether the service knows the server as one
  // being imported or as one being edited. Both must be accepted, because an import server that is
  // opened for editing is looked up separately from a new one. The data source is not read.
  return service && (service->IsImportServer(hImportServer) || service->IsEditedImportServer(hImportServer));
}

void ChartsWorkspaceFormCancelImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hServer)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->CancelImportServer(hServer);
}

uint8_t ChartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         const char* name, TDeverirHandle hImportServer,
                                                         TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A server that is not being imported is refused here, before a data source is made over it.
  // Linked servers have their own entry, which leaves this test out.
  if (!service || !service->IsImportServer(hImportServer)) {
    // The shared helper is not reached on this way out, so the slots are set to 0 here. That keeps
    // the rule the same for the caller: after a refusal both slots hold 0.
    if (hChartsDataSource)
      *hChartsDataSource = 0;
    if (hDiagram)
      *hDiagram = 0;
    return false;
  }
  // The braces make a list of one, so that one import server and several linked ones can take the
  // same path through AddDataSourceOver.
  return AddDataSourceOver(context, hCMFormService, name, {hImportServer}, hChartsDataSource, hDiagram);
}

uint8_t ChartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The kind is tested before the service adds anything, so a linked server given here by mistake
  // is refused with false and the data source stays unchanged.
  return service && service->IsImportServer(hServer) &&
         service->AddServersToDataSource(hChartsDataSource, TObjectList{hServer});
}

uint8_t ChartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        const char* name, TDeverirHandle objectList,
                                                        TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  // The servers are not tested with IsImportServer, as they are links to connections rather than
  // imported ones. Nil items fall out in HandlesOf, so the service may get fewer servers than the
  // vector has items, or none.
  return AddDataSourceOver(context, hCMFormService, name, HandlesOf(objectList), hChartsDataSource, hDiagram);
}

uint8_t ChartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle objectList)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->AddServersToDataSource(hChartsDataSource, HandlesOf(objectList));
}

uint8_t ChartsWorkspaceFormReplaceSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, TDeverirHandle hSourceServer,
                                               TDeverirHandle hNewServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // The service answers with a text: empty means done, anything else is the message for the user.
  // The other entries here that take a QString as the answer read it in the same way, so a new
  // refusal in the service needs a text, or it would count as success. A service that is not found
  // gives 0 with no message.
  const QString error = service->ReplaceSourceServer(hChartsDataSource, hSourceServer, hNewServer);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

void ChartsWorkspaceFormPrepareImportServerForEditing(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return;
  // The entry answers nothing, so the message is the sole sign the user gets that the server could
  // not be prepared. The calling program cannot tell success from failure here.
  if (const QString error = service->PrepareImportServerForEditing(hServer); !error.isEmpty())
    PopUpError(error);
}

uint8_t ChartsWorkspaceFormEditImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDataSource)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // No server is passed, unlike when the editing was prepared, so the service itself must know
  // which server of the data source is being edited.
  // ChartsWorkspaceFormPrepareImportServerForEditing therefore comes first.
  const QString error = service->EditImportServer(hChartsDataSource);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

uint8_t ChartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->ConvertLinkedServerToImportServer(hChartsDataSource, hServer);
}

uint32_t ChartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The count is unsigned while ChartsWorkspaceFormObtainSourceServer takes a signed index. Both
  // read the same SourceServers list of the service, so the positions 0 to count - 1 match as long
  // as the list does not change in between.
  return service ? uint32_t(service->SourceServers(hChartsDataSource).size()) : 0;
}

TDeverirHandle ChartsWorkspaceFormObtainSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource, int32_t index)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TObjectList servers = service ? service->SourceServers(hChartsDataSource) : TObjectList();
  // The same bounds as in ObjectAt: with two servers, 0 and 1 are answered and -1 and 2 give 0. A
  // service that is not found gives an empty list, in which no index is valid.
  return index >= 0 && size_t(index) < servers.size() ? servers[size_t(index)] : 0;
}

// Where a connection of the data source lives: in the workspace file itself (2), among the user's
// saved connections of the workspace's project when the workspace holds none of the name the data
// source names (0), or nowhere (1, not found); a connection that is none of the data source's
// gives -1.
int32_t ChartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  constexpr int32_t OwnershipProject = 0, OwnershipDangling = 1, OwnershipWorkspace = 2;
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A service that is not found leaves the list empty, so the search below fails and the call ends
  // with -1. That is why service can be used after it without a test of its own.
  const TObjectList servers = service ? service->SourceServers(hChartsDataSource) : TObjectList();
  if (!hServer || std::find(servers.begin(), servers.end(), hServer) == servers.end())
    return -1;
  // Dangling is asked before saved, so a connection the service calls dangling answers 1 whatever
  // the saved connections hold. In the other order some of these could be taken for connections of
  // the project.
  if (service->IsDanglingServer(hServer))
    return OwnershipDangling;
  // The workspace is what remains: a server of the data source that is neither dangling nor among
  // the saved connections. There is no direct test for it, so a further kind of home for
  // connections would show up as 2 until it is given its own test.
  return IsSavedServer(context, hServer) ? OwnershipProject : OwnershipWorkspace;
}

uint8_t ChartsWorkspaceFormPrepareImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsFileServer,
                                             TDeverirHandle* hChartsDataSourceImportFileSession)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The session stands for the file being imported. It goes on to a new data source, into an
  // existing one, or into the update of a file already there; ChartsWorkspaceFormCancelImportFile
  // is for the session the user gives up. A nil slot would lose the handle, though the answer
  // still tells whether a session was made.
  const TDeverirHandle session = service ? service->PrepareImportFile(hChartsFileServer) : 0;
  if (hChartsDataSourceImportFileSession)
    *hChartsDataSourceImportFileSession = session;
  return session != 0;
}

uint8_t ChartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       const char* name, TDeverirHandle hChartsDataSourceImportFileSession,
                                                       TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The name is tested here and the session is left to the service to judge. The result follows
  // AddDataSourceOver: both slots are written on success and failure alike, and the diagram is 0.
  const TDeverirHandle source =
    service && name ? service->AddDataSourceWithImportFile(QString::fromUtf8(name), hChartsDataSourceImportFileSession)
                    : 0;
  if (hChartsDataSource)
    *hChartsDataSource = source;
  if (hDiagram)
    *hDiagram = 0;
  return source != 0;
}

uint8_t ChartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle hChartsDataSourceImportFileSession)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->AddImportFileToDataSource(hChartsDataSource, hChartsDataSourceImportFileSession);
}

uint8_t ChartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource, TDeverirHandle hChartsFileServer,
                                                        TDeverirHandle hChartsDataSourceImportFileSession)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Three handles go on: the data source, the file server in it that is to change, and the session
  // that brings the new content. The session comes from ChartsWorkspaceFormPrepareImportFile, as
  // it does for adding a file.
  return service && service->UpdateImportFileInDataSource(hChartsDataSource, hChartsFileServer,
                                                          hChartsDataSourceImportFileSession);
}

void ChartsWorkspaceFormCancelImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsDataSourceImportFileSession)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->CancelImportFile(hChartsDataSourceImportFileSession);
}

uint8_t ChartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hChartsFileServer,
                                                const char* newFilePath)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // A nil path becomes an empty text and is put to the service, so the refusal, if there is one,
  // comes back as a message the user sees. This differs from the renaming entries, where a nil
  // name ends the call without a word.
  const QString error =
    service->ChangeLinkedFilePath(hChartsDataSource, hChartsFileServer, QString::fromUtf8(newFilePath ? newFilePath : ""));
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

uint8_t ChartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle /*hChartsDataSource*/, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // In use means open here: the question is whether the connection to the server is open, and the
  // data source is not read. Whether a data source still needs the server is the question of
  // ChartsWorkspaceFormDeleteDataSourceServerCheckInUse, so the two must not be mixed up.
  return service && service->IsSourceServerOpen(hServer);
}

uint8_t ChartsWorkspaceFormOpenServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                      TDeverirHandle hChartsDataSource, TDeverirHandle hServer,
                                      uint8_t /*needFetchServerInfo*/)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Opening names the data source as well as the server, while ChartsWorkspaceFormCloseServer
  // takes the server alone. The flag about fetching the server's information is not read, so both
  // of its values open in the same way.
  return service && service->OpenSourceServer(hChartsDataSource, hServer);
}

uint8_t ChartsWorkspaceFormCloseServer(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->CloseSourceServer(hServer);
}

uint8_t ChartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle /*hChartsDataSource*/, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->IsSourceServerEditable(hServer);
}

uint8_t ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle /*hChartsDataSource*/,
                                                                TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->IsSourceServerPasswordChangeable(hServer);
}

uint8_t ChartsWorkspaceFormChangeConnectionPassword(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->ChangeConnectionPassword(hServer);
}

void ChartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // This works on the service as a whole and takes no object: passwords and linked files are reset
  // together. To reset the passwords of one chart or dashboard, leaving the rest, there is the
  // next entry.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->ResetPasswordsAndLinkedFiles();
}

// The passwords of what a chart, or each chart on a dashboard, reads.
void ChartsWorkspaceFormResetServerPasswords(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return;
  // A chart is handed on as a list of one, and a dashboard as the charts that are on it, so the
  // service needs a single way to reset. Any other object, such as a data source, matches neither
  // list and nothing happens.
  if (service->Holds(ChartsProp::Charts, hChartsObject))
    service->ResetPasswordsOfCharts({hChartsObject});
  else if (service->Holds(ChartsProp::Dashboards, hChartsObject))
    service->ResetPasswordsOfCharts(ChartsOnDashboard(hCMFormService, hChartsObject));
}

uint8_t ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // Here both handles count, since the question is whether this data source uses the server. It is
  // asked before a removal; the removing entry itself does not call it.
  return service && service->IsSourceServerInUse(hChartsDataSource, hServer);
}

uint8_t ChartsWorkspaceFormRemoveSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  // The server is not tested for use at this place. Whether it may go is decided inside
  // RemoveSourceServer, whose text, if there is one, tells the user why it stayed.
  const QString error = service->RemoveSourceServer(hChartsDataSource, hServer);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

void ChartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hServer, TDeverirHandle* hOutServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The first of two steps: a server is prepared and handed out, and
  // ChartsWorkspaceFormFinishDuplicateServerToDeverir completes the work later. A slot holding 0
  // afterwards means that there is nothing to finish.
  const TDeverirHandle prepared = service ? service->PrepareDuplicateServerToProject(hServer) : 0;
  if (hOutServer)
    *hOutServer = prepared;
}

void ChartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hServer)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->FinishDuplicateServerToProject(hServer);
}

uint8_t ChartsWorkspaceFormCreateServerInDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  const QString error = service->CreateServerInProject(hChartsDataSource, hServer);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

// Charts: listing, naming, data source, field lists, type, colour series, filters and sorts,
// filter values and the time structure of range bounds.
uint8_t ChartsWorkspaceFormOpenChartDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->OpenChartDesign(hChartsChart);
}
int32_t ChartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return CountOf(context, hCMFormService, ChartsProp::Charts);
}
namespace {

using namespace Qt::StringLiterals;

// Why a new object of the list cannot take the name (empty or taken), through the program's
// error callback; nothing when it can.
void ReportRefusedName(TChartsWorkspaceService& service, int32_t list, const QString& name)
{
  // Any list other than the charts is called a dashboard in the message. AddAndOpen is used for
  // these two lists; using it for a third would need a word of its own here, or the user would
  // read about a dashboard.
  const QString kind = list == ChartsProp::Charts ? LocaliseText(u"chart"_s) : LocaliseText(u"dashboard"_s);
  QString reason;
  // The empty name is looked for first, with blanks trimmed, so a name of two spaces is answered
  // with the request for a name and not looked up. Both places of the second text are filled by
  // one arg call, which leaves a %1 inside the user's own name as it is; two chained calls would
  // replace it.
  if (name.trimmed().isEmpty())
    reason = LocaliseText(u"A %1 needs a name."_s).arg(kind);
  else if (!service.IsNameAvailable(list, name))
    reason = LocaliseText(u"A %1 named %2 exists already."_s).arg(kind, QuotedName(name));
  // The reason stays empty when the name is fine and the object was not made for some other cause,
  // and then nothing is told, since a message about the name would mislead. The text passed to the
  // callback is a temporary, so the receiver must copy what it wants to keep beyond the call.
  if (const auto popError = Callbacks().PopError; popError && !reason.isEmpty())
    popError(nullptr, 0, reason.toUtf8().constData());
}

// A new object of the list named name, made by add and opened in the window: its handle in
// *object, and no diagram of the view library stands for it yet. A refused name is told.
template <class TAdd>
uint8_t AddAndOpen(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t list, const char* name,
                   const TAdd& add, TDeverirHandle* object, TDeverirHandle* diagram)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // add runs only with a found service and a name that is not nil, so it may take both for
  // granted. Its answer of 0 is the one sign of failure it has.
  const TDeverirHandle made = service && name ? add(*service, QString::fromUtf8(name)) : 0;
  // The name is examined after the adding has failed, not before: the service is the judge, and
  // this merely explains its refusal. A nil name or a missing service gives false without a
  // message.
  if (service && name && !made)
    ReportRefusedName(*service, list, QString::fromUtf8(name));
  // made can only be other than 0 when the service was found, so this needs no second test. The
  // request also sets this path apart from adding a data source, which hands out the handle and
  // does not ask for it to be opened.
  if (made)
    service->RequestOpen(made);
  // As with data sources, the slots are written on failure too, so 0 replaces whatever the caller
  // had there.
  if (object)
    *object = made;
  if (diagram)
    *diagram = 0;
  return made != 0;
}

} // namespace

uint8_t ChartsWorkspaceFormAddChart(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                    TDeverirHandle hChartsDataSource, TDeverirHandle* hChartsChart,
                                    TDeverirHandle* hDiagram)
{
  // The window opens the new chart's design.
  return AddAndOpen(
    context, hCMFormService, ChartsProp::Charts, name,
    [hChartsDataSource](TChartsWorkspaceService& service, const QString& chart) {
      // The data source's handle goes to the service unchecked by this entry. When AddChart
      // refuses it although the name is good, the user gets no message, because only the name is
      // explained in ReportRefusedName.
      return service.AddChart(chart, hChartsDataSource);
    },
    hChartsChart, hDiagram);
}
uint8_t ChartsWorkspaceFormDuplicateChart(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsChart, uint8_t openAfterDuplicated)
{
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
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The property is read from the object directly, so Holds must first make sure that it is a
  // chart. The answer 0 covers an object that is no chart and a chart whose property names no data
  // source.
  return service && service->Holds(ChartsProp::Charts, hChartsChart) ? ReadHandle(hChartsChart, ChartProp::DataSource)
                                                                     : 0;
}
void ChartsWorkspaceFormRunRightClickAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hRightClickAction)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->RunRightClickAction(hRightClickAction);
}
void ChartsWorkspaceFormUpdateChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, int32_t chartType)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->UpdateChartType(hChartsChart, chartType);
}
// Every chart may take every type this build draws; the answer is a new 32-bit vector.
void ChartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, TDeverirHandle* vector)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // These tests come before the vector is made, so a refused call leaves the slot alone and no
  // vector comes into being that the caller would have to free.
  if (!vector || !service || !service->Holds(ChartsProp::Charts, hChartsChart))
    return;
  *vector = IntVectorCreate();
  // The types do not depend on the chart: SupportedChartTypes is asked of the class, not of this
  // service. The chart is looked at for the sake of refusing a handle that is none.
  for (const int32_t type : TChartsWorkspaceService::SupportedChartTypes())
    IntVectorAppend(*vector, type);
}
// The colour series a chart's colours are picked from: the program's own templates, each colour
// as 0xRRGGBB; an index past the last gives an empty series.
uint32_t ChartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The templates belong to the program and not to a workspace, so the service is looked up just
  // to refuse a handle that is none. A count of 0 then keeps the caller from asking for values.
  return FindChartsWorkspaceService(context, hCMFormService) ? ColourSeriesTemplateCount() : 0;
}
void ChartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle context, TDeverirHandle hCMFormService, uint32_t index,
                                               TDeverirHandle* vector)
{
  if (!vector || !FindChartsWorkspaceService(context, hCMFormService))
    return;
  *vector = IntVectorCreate();
  // A QRgb carries its alpha in the top eight bits, and the mask takes them off: 0xFF336699
  // becomes 0x336699. Without the mask an opaque colour would turn negative in the signed 32-bit
  // item. An index past the last leaves the loop without a turn and the new vector empty.
  for (const QRgb colour : ColourSeriesTemplate(index))
    IntVectorAppend(*vector, int32_t(colour & 0xFFFFFF));
}
STChartsTimeStructure* ChartsWorkspaceFormObtainNewSTChartsTimeStructure(TDeverirHandle context)
{
  // The braces value-initialise the structure, so plain fields without a default of their own
  // start at zero and not at whatever the memory held. The context is not read. The caller owns
  // the result and gives it back through the next entry.
  return new STChartsTimeStructure{};
}
void ChartsWorkspaceFormFreeSTChartsTimeStructure(TDeverirHandle context, STChartsTimeStructure* timeStructure)
{
  // The structure was made with new, so it has to be released with delete; a caller that frees it
  // by other means would mix two allocators. Passing nil does nothing, and passing the same
  // pointer twice is an error of the caller.
  delete timeStructure;
}

// Dashboards, presentations, the chart list of a dashboard, and the workspace's parameters.
// The dashboard's pages are laid out in the dashboard library, its charts' data is read, and the
// window is asked to open its designer.
uint8_t ChartsWorkspaceFormOpenDashboardDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDashboard)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The order counts: the handle must be a dashboard of this workspace before DVDashboardOf is
  // asked for its counterpart in the dashboard library. The charts' data is read only once that
  // counterpart is there.
  if (!service || !service->Holds(ChartsProp::Dashboards, hChartsDashboard) ||
      !DVDashboardOf(hCMFormService, hChartsDashboard))
    return 0;
  // The design tab is already there: its dashboard's charts read their data, and nothing asks
  // the window to open it again.
  service->RefreshData(hChartsDashboard);
  // The answer of RefreshData is not part of this one: 1 says that the dashboard stands in the
  // dashboard library, not that its charts have got their data.
  return 1;
}
int32_t ChartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return CountOf(context, hCMFormService, ChartsProp::Dashboards);
}
uint8_t ChartsWorkspaceFormAddDashboard(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                        TDeverirHandle* hChartsDashboard, TDeverirHandle* hDiagram)
{
  return AddAndOpen(
    context, hCMFormService, ChartsProp::Dashboards, name,
    [](TChartsWorkspaceService& service, const QString& dashboard) { return service.AddDashboard(dashboard); },
    hChartsDashboard, hDiagram);
}
uint8_t ChartsWorkspaceFormDuplicateDashboard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDashboard, uint8_t openAfterDuplicated)
{
  return DuplicateOf(context, hCMFormService, ChartsProp::Dashboards, hChartsDashboard, openAfterDuplicated);
}
// A parameter has no designer: its copy is only listed.
uint8_t ChartsWorkspaceFormDuplicateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle parameter)
{
  return DuplicateOf(context, hCMFormService, ChartsProp::Parameters, parameter, false);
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
  return DeleteOf(context, hCMFormService, ChartsProp::Dashboards, objectList);
}
void ChartsWorkspaceFormBeginPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDashboard, TDeverirHandle* hChartsPresentationDashboard)
{
  // Tested before anything is begun: without a slot the copy's handle could not reach the caller,
  // who then could not end the presentation.
  if (!hChartsPresentationDashboard)
    return;
  // A chart's handle is swapped for that of its presentation dashboard, and any other handle goes
  // on unchanged for BeginPresentationCopy to judge. What the caller gets is the copy, and the two
  // entries that follow expect that handle, not the one of the dashboard it was made from.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A chart is presented on the dashboard that holds it alone.
  const TDeverirHandle dashboard = service && service->Holds(ChartsProp::Charts, hChartsDashboard)
                                     ? service->PresentationDashboardOf(hChartsDashboard)
                                     : hChartsDashboard;
  *hChartsPresentationDashboard = service ? BeginPresentationCopy(hCMFormService, dashboard) : 0;
}
void ChartsWorkspaceFormEndPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsPresentationDashboard)
{
  if (FindChartsWorkspaceService(context, hCMFormService))
    EndPresentationCopy(hCMFormService, hChartsPresentationDashboard);
}
// The presented dashboard's charts read their data again.
uint8_t ChartsWorkspaceFormRunPresentationDataPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsPresentationDashboard)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The caller holds the handle of the copy, while the data is refreshed on the dashboard that
  // PresentedDashboard finds for it. A copy that is no longer presented should be expected to give
  // 0 and so the answer 0.
  const TDeverirHandle dashboard = service ? PresentedDashboard(hCMFormService, hChartsPresentationDashboard) : 0;
  // dashboard can only be other than 0 when the service was found, so testing it first also covers
  // the use of service behind the &&.
  return dashboard && service->RefreshData(dashboard) ? 1 : 0;
}
void ChartsWorkspaceFormObtainDashboardChartList(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDashboard,
                                                 const STChartsDashboardChartListFilterInfo* filterInfo,
                                                 TDeverirHandle charts, TDeverirHandle usedFlags)
{
  // All the arguments are tested before the first append, so the two vectors are either both
  // filled or both left as they were. They are the caller's own and are added to, not emptied
  // first.
  if (FindChartsWorkspaceService(context, hCMFormService) && filterInfo && charts && usedFlags)
    for (const auto& [chart, used] : DashboardChartList(hCMFormService, hChartsDashboard, *filterInfo)) {
      // The two vectors run in step: the flag at position 2 belongs to the chart at position 2.
      // This holds as long as both had the same length when they came in, so the two appends must
      // stay together in one turn of the loop.
      PtrVectorAppend(charts, chart);
      IntVectorAppend(usedFlags, used ? 1 : 0);
    }
}
void ChartsWorkspaceFormObtainUsedChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, TDeverirHandle chartTypes)
{
  // The types are appended to a vector the caller made, whereas
  // ChartsWorkspaceFormObtainSupportChartTypes makes a new one. Whatever the vector held before
  // stays in front of them.
  if (FindChartsWorkspaceService(context, hCMFormService) && chartTypes)
    for (const int32_t type : UsedChartTypes(hCMFormService, hChartsDashboard))
      IntVectorAppend(chartTypes, type);
}
void ChartsWorkspaceFormObtainParameters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         uint8_t includeDataSourceRetrievalParameter,
                                         uint8_t includeClientAttributeParameter, TDeverirHandle* vector)
{
  // The workspace's parameters are all of one level: none retrieves data or carries client
  // attributes, so the two flags leave none out.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A refused call leaves the slot untouched. A workspace without parameters is no refusal: it
  // gives a new vector with no items, which the caller has to free like any other.
  if (!service || !vector)
    return;
  *vector = PtrVectorCreate();
  for (const TDeverirHandle parameter : service->Objects(ChartsProp::Parameters))
    PtrVectorAppend(*vector, parameter);
}
// A dirty copy of the parameter (EngineParameterEdits.h); the program edits its current value.
TDeverirHandle ChartsWorkspaceFormEditParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle parameter)
{
  // Editing works on a copy so that the original keeps its value until the user agrees. The copy
  // is shown through its pane and then either committed with ChartsWorkspaceFormUpdateParameter or
  // dropped with ChartsWorkspaceFormCancelUpdateParameter; a copy from
  // ChartsWorkspaceFormAddParameter goes the same way.
  return FindChartsWorkspaceService(context, hCMFormService) ? BeginParameterEdit(hCMFormService, parameter) : 0;
}
// The pane of the copy: the root of its control tree, which the parameter dialog's control frame
// shows.
TDeverirHandle ChartsWorkspaceFormObtainParameterControlService(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle dirtyParameter,
                                                                TDeverirHandle origParameter, uint8_t forPresentation)
{
  (void)forPresentation; // only the current value is edited either way
  // The copy and the original both go on, the copy being the one whose value the pane edits. No
  // pane is made for a service that is not found.
  return FindChartsWorkspaceService(context, hCMFormService)
           ? ParameterEditPane(hCMFormService, dirtyParameter, origParameter)
           : 0;
}
// A dirty copy for a new parameter; committing it without an original adds it.
TDeverirHandle ChartsWorkspaceFormAddParameter(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return FindChartsWorkspaceService(context, hCMFormService) ? BeginParameterAdd(hCMFormService) : 0;
}
// Commits the copy's current value to the original, or adds the new parameter a copy without an
// original stands for; the charts that use the parameter compute again.
uint8_t ChartsWorkspaceFormUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle dirtyParameter, TDeverirHandle origParameter,
                                           uint8_t forPresentation)
{
  // forPresentation is not read here either, so a value changed during a presentation is committed
  // to the same original as one changed in the designer. The answer 0 covers a missing service and
  // a commit that was refused.
  return FindChartsWorkspaceService(context, hCMFormService) &&
             CommitParameterEdit(hCMFormService, dirtyParameter, origParameter)
           ? 1
           : 0;
}
uint8_t ChartsWorkspaceFormCancelUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle parameter)
{
  return FindChartsWorkspaceService(context, hCMFormService) && CancelParameterEdit(hCMFormService, parameter) ? 1 : 0;
}

// Inside one data source: the paged preview.
uint8_t ChartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // The use of the limit and the limit itself stay as they are in the copied
                   // state, so the first page is shown with the same number of rows as the page
                   // before.
                   state.Page = 1;
                   return true;
                 });
}
// The page that holds the last row. The rows are counted in the database on the caller's thread
// first: the program asks on a worker.
uint8_t ChartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource)
{
  // The lambda captures by reference because it needs the data source's handle for the count. That
  // holds here since Preview calls it before returning and does not keep it.
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService& service, TChartsWorkspaceService::TPreviewState& state) {
                   // Without a limit all rows are on one page and there is no last page to go to.
                   // The test of the limit also protects the division below from a limit of 0.
                   if (!state.UseLimit || state.Limit < 1)
                     return false;
                   const int64_t rows = service.CountPreviewRows(hChartsDataSource, false);
                   // A negative count means that the rows could not be counted. The change is
                   // refused then, and the page on view stays; a count of 0 is a proper answer and
                   // goes on.
                   if (rows < 0)
                     return false;
                   // The division rounds up. With a limit of 100, 250 rows give (250 + 99) / 100 =
                   // 3, and 200 rows give 299 / 100 = 2, so a full last page does not add an empty
                   // one. With 0 rows the division gives 0, and std::max lifts it to page 1. Its
                   // type is named because 1 and the 64-bit quotient differ in type.
                   state.Page = std::max<int64_t>(1, (rows + state.Limit - 1) / state.Limit);
                   return true;
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource)
{
  // Only while the page shown says more rows follow it.
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService& service, TChartsWorkspaceService::TPreviewState& state) {
                   // The rows on view decide, not a new count in the database, so going forward
                   // costs no extra query. A data source with no preview dataset yet finds nothing
                   // here, and the step is refused.
                   const auto shown = Find<TPreviewDatasetItem>(service.PreviewDataset(hChartsDataSource));
                   // Raising the page before the test does no harm: the state is Preview's copy,
                   // and it is dropped when the next line answers false.
                   ++state.Page;
                   // Without the limit the page on view holds all the rows, so no page can follow.
                   // shown is tested before its dataset is read.
                   return state.UseLimit && shown && shown->Dataset.HasMoreRows();
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource)
{
  // The page is lowered first and then tested: from page 2 it becomes 1 and is shown, from page 1
  // it becomes 0 and the change is refused. The lowered number is then lost with the copy, and
  // page 1 stays on view.
  return Preview(
    context, hCMFormService, hChartsDataSource,
    [](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) { return --state.Page >= 1; });
}
int64_t ChartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource)
{
  return PreviewStateOf(context, hCMFormService, hChartsDataSource).Page;
}
// Counted in the database on the caller's thread: the program asks on a worker, for the page it
// shows.
int64_t ChartsWorkspaceFormDataSourcePreviewCountRows(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle hPreviewDataset)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // -1 tells the caller that nothing was counted, because the service or the dataset is missing; 0
  // has to stay free for a result without rows. Unlike for the last page, the count is made for
  // the dataset the caller names.
  return service && hPreviewDataset ? service->CountPreviewRows(hChartsDataSource, true, hPreviewDataset) : -1;
}
int64_t ChartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource)
{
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
                   // The number is taken as the caller gives it, counted from 1 as in the other
                   // entries, and the limit and its use stay. With a limit of 100, page 3 stands
                   // for the rows 201 to 300.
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
                   // Any byte other than 0 turns the limit on, as the convention for Booleans
                   // asks, so a caller that passes 255 for true is understood.
                   state.UseLimit = useLimit != 0;
                   state.Limit = limit;
                   // A page number means other rows under another limit: page 3 starts at row 201
                   // with a limit of 100 and at row 1001 with a limit of 500, where there may be
                   // no rows at all. The preview therefore starts again at the first page.
                   state.Page = 1;
                   return true;
                 });
}
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, int32_t limit)
{
  return Preview(context, hCMFormService, hChartsDataSource,
                 [&](TChartsWorkspaceService&, TChartsWorkspaceService::TPreviewState& state) {
                   // Only the number changes. Whether the limit is used stays as it was, so giving
                   // a number while the limit is off does not turn it on; that takes
                   // ChartsWorkspaceFormDataSourcePreviewUpdateUseLimit.
                   state.Limit = limit;
                   // Back to the first page for the same reason as when the use of the limit
                   // changes: the old page number would point at other rows.
                   state.Page = 1;
                   return true;
                 });
}

} // namespace Engine
