/*
 * Connects a design form to its form service in the library and runs the slow parts, preparing and
 * saving, on worker threads. PrepareShowLibcc_HolderDesign sets everything up on the main thread,
 * then its worker waits for DoShow before it opens the service, fetches and reads properties.
 * Workers carry copies of handles and the form ID; whatever touches the form goes back to the main
 * thread and first checks IsFormIDAlive, because the form may be destroyed meanwhile. The dirty
 * object's wrapper is held in an access bracket that SetDirtyObjectHandle alone opens and closes.
 */
#include "forms/LibccBaseForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/MainThreadSteps.h"
#include "forms/SQLPreviewTabSheet.h"
#include "forms/WindowBaseForm.h"
#include "model/CMBase.h"
#include "model/CMBaseCreation.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Reads the cached name without fetching, so it is empty when no wrapper is obtained for the
// handle.
QString NameOfRegistered(TDeverirHandle handle)
{
  TCMBase* wrapper = handle ? ObtainCMBase(handle, false) : nullptr;
  return wrapper ? wrapper->FName_Cache : QString();
}

// Unlike NameOfRegistered, fetches the properties first. The read access lasts until the name has
// been copied into the result.
QString FetchName(TDeverirHandle handle)
{
  TCMBase* wrapper = handle ? ObtainCMBase(handle, true) : nullptr;
  if (!wrapper)
    return {};
  TCMReadAccess access(*wrapper);
  wrapper->fetchProperties();
  return wrapper->FName_Cache;
}

} // namespace

QString PreparingStatusCap() { return Translate(u"Preparing"_s) + u" - "_s; }

QString SavingStatusCap() { return Translate(u"Saving"_s) + u" - "_s; }

QString ErrorStatusCap() { return Translate(u"Error"_s) + u" - "_s; }

// A timeout merely starts another wait of 60 seconds, so this returns only once the event is set,
// by DoShow or by the destructor.
void WaitForPrepareEvent(TDeverirEvent& event)
{
  while (!event.WaitFor(60000)) {
  }
}

TLibccBaseForm::TLibccBaseForm(QWidget* owner) : TBaseForm(owner), FDirtyObject(std::make_unique<TCMBase>())
{
  // The first row step of 26 in RepositionInRow brings this start to 10, before scaling. Labels
  // sit 2 lower than other controls, to line up with the text beside them.
  FCurrentRowPos_ForReposition = GetScaledValue(-16);
  FPosOffset_ForReposition = GetScaledValue(2);
}

TLibccBaseForm::~TLibccBaseForm()
{
  // A preparation worker still waiting for the first showing wakes and finds the form gone.
  RemoveFormID(FormID());
  FPrepareShowEvent->SetEvent();
  // The bracket is closed and the wrapper lets go of its handle before the service is closed.
  SetDirtyObjectHandle(0);
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  CloseDeleteFormServiceAsync(FCSFormHandle);
}

void TLibccBaseForm::DoShow()
{
  TBaseForm::DoShow();
  FPrepareShowEvent->SetEvent();
}

void TLibccBaseForm::CreateFormService(TDeverirHandle parentHandle)
{
  // The callback is registered before the object is prepared, so handle changes during preparation
  // reach DirtyObjectChange, which finds the form by this service handle.
  FCSFormHandle = CCDeverir->createFormService(FFormType);
  CCDeverir->setFormServiceUsingHolder(FCSFormHandle, parentHandle);
  CCDeverir->designFormSetDirtyObjectUpdatedCallback(FCSFormHandle, DirtyObjectChange);
}

void TLibccBaseForm::ReplaceDirtyObject()
{
  // The old wrapper's bracket must end before reset deletes it. A type without a wrapper of its
  // own gets a plain TCMBase, so FDirtyObject is never left null.
  SetDirtyObjectHandle(0);
  TCMBase* created = CreateCMBaseForObjectType(TCMObjectType(ObjectTypeIndex()));
  FDirtyObject.reset(created ? created : new TCMBase);
}

// The bracket holds the wrapper's own lock, so it is tracked here rather than guessed from
// the handle: an open bracket is always closed, and none is opened on nil.
void TLibccBaseForm::SetDirtyObjectHandle(TDeverirHandle handle)
{
  if (FDirtyObjectAccessOpen) {
    FDirtyObject->endAccess();
    FDirtyObjectAccessOpen = false;
  }
  FDirtyObject->setCCHandle(handle);
  if (handle) {
    FDirtyObject->beginUnsafeAccess();
    FDirtyObjectAccessOpen = true;
  }
}

// Must run before the form is shown: the event is reset here, so the signal of an earlier showing
// is lost and the worker would wait for the next one. A zero objectHandle prepares a new object
// under parentHandle; otherwise the existing object is prepared now and fetched by the worker.
void TLibccBaseForm::PrepareShowLibcc_HolderDesign(TCCConnType connType, TDeverirHandle objectHandle,
                                                   TDeverirHandle parentHandle)
{
  // An existing object can supply its own holder when the caller gives none.
  if (!parentHandle && objectHandle)
    parentHandle = TCCDeverir::getHolder(objectHandle);
  FCCConnType = connType;
  ReplaceDirtyObject();
  CreateFormService(parentHandle);
  if (objectHandle)
    CCDeverir->designFormPrepareExistingObject(FCSFormHandle, objectHandle);
  else
    CCDeverir->designFormPrepareNewObject(FCSFormHandle, parentHandle, ObjectTypeIndex());
  ObtainProperties_General();
  // The controls are built once, even if the form is prepared again, and after the general
  // properties they may depend on have been read.
  if (!FIsControlsSetup) {
    SetupControls();
    FIsControlsSetup = true;
  }
  BuildTitleCaption();
  FStatusCap = PreparingStatusCap();
  RefreshCaption();

  // Shared, because the worker's steps use the bookmark after this function has returned.
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  const uint32_t tmpFormID = FormID();
  auto tmpStakeHolderHandle = std::make_shared<TDeverirHandle>(GetDirtyObjectHandle());
  // The worker keeps its own share of the event, so waiting on it stays valid even after the form
  // is destroyed.
  const std::shared_ptr<TDeverirEvent> tmpEvent = FPrepareShowEvent;
  const TDeverirHandle tmpCSFormHandle = FCSFormHandle;
  FPrepareShowEvent->ResetEvent();

  const auto errorStep = [this, tmpFormID, bookmark] {
    if (IsFormIDAlive(tmpFormID))
      EndPreparing(ErrorStatusCap());
  };
  DeverirThreadCenter->StartThread([=, this] {
    WaitForPrepareEvent(*tmpEvent);
    CCDeverir->openFormService(tmpCSFormHandle);
    SynchronizeStepInMainThread([&] {
      if (IsFormIDAlive(tmpFormID))
        LoadShortCutSheet();
    });
    // A new object has nothing to fetch. A failed fetch ends the preparation here with the error
    // caption, and PrepareShowCompleted is not called.
    if (objectHandle) {
      if (!CCDeverir->designFormFetch(tmpCSFormHandle)) {
        SynchronizeStepInMainThread(errorStep);
        return;
      }
      // DirtyObjectChange may have given the form another handle since the first copy was taken,
      // so it is read again before the later steps use it.
      SynchronizeStepInMainThread([&] {
        if (IsFormIDAlive(tmpFormID))
          *tmpStakeHolderHandle = GetDirtyObjectHandle();
      });
    }
    // The derived form chooses the extra work on the main thread, where its members may be read;
    // the work itself then runs on the worker. An empty proc means there is none.
    TWorkerProc proc;
    SynchronizeStepInMainThread([&] {
      if (IsFormIDAlive(tmpFormID))
        proc = ObtainWorkerProc(*tmpStakeHolderHandle, tmpFormID);
    });
    if (proc)
      proc();
    // Queried through the copied handles instead of ObtainProperties_ObjectRelated, which would
    // read and write form members on the worker. The result is stored in the step below.
    const TCCSet related = CCDeverir->designFormObtainProperties_ObjectRelated(tmpCSFormHandle, *tmpStakeHolderHandle);
    SynchronizeStepInMainThread([&] {
      if (!IsFormIDAlive(tmpFormID))
        return;
      EnableUI(*bookmark);
      FPropertySet_ObjectRelated = related;
      AfterObjectRelatedProperties();
      EndPreparing(QString());
      setEnabled(true);
      PrepareShowCompleted();
    });
  });
}

void TLibccBaseForm::EndPreparing(const QString& statusCap)
{
  // Set before RefreshCaption, which shows the "* " mark while FCanClose is false.
  FCanClose = true;
  BuildTitleCaption();
  FStatusCap = statusCap;
  RefreshCaption();
  FThreadOpened = false;
}

TDeverirHandle TLibccBaseForm::GetUsingHolder()
{
  return FCSFormHandle ? CCDeverir->getFormServiceUsingHolder(FCSFormHandle) : 0;
}

void TLibccBaseForm::SetUsingHolder(TDeverirHandle UsingHolderHandle)
{
  // A zero handle is ignored and the current holder stays.
  if (UsingHolderHandle)
    CCDeverir->setFormServiceUsingHolder(FCSFormHandle, UsingHolderHandle);
}

TDeverirHandle TLibccBaseForm::GetDirtyObjectHandle() const { return FDirtyObject ? FDirtyObject->FCCHandle : 0; }

void TLibccBaseForm::ObtainProperties_General()
{
  FPropertySet_General = CCDeverir->designFormObtainProperties_General(FCSFormHandle, ObjectTypeIndex());
}

void TLibccBaseForm::ObtainProperties_ObjectRelated()
{
  FPropertySet_ObjectRelated =
    CCDeverir->designFormObtainProperties_ObjectRelated(FCSFormHandle, GetDirtyObjectHandle());
}

// Calls nest: after two disables it takes two enables to reach zero again. A surplus enable is
// ignored, so the count never goes negative.
void TLibccBaseForm::SetControlChangeEnabled(bool enable)
{
  if (!enable)
    ++FControlChangeDisabledCount;
  else if (FControlChangeDisabledCount > 0)
    --FControlChangeDisabledCount;
}

bool TLibccBaseForm::GetIsNewDesignForm() { return CCDeverir->designFormIsNew(FCSFormHandle); }

QByteArray TLibccBaseForm::ObtainSQLForPreviewType(int previewType)
{
  return CCDeverir->designFormObtainSQLForPreviewType(FCSFormHandle, previewType);
}

bool TLibccBaseForm::UseSimpleSQLPreview() { return false; }

void TLibccBaseForm::RefreshCaption()
{
  FSaveCap = FCanClose ? QString() : u"* "_s;
  setWindowTitle(FSaveCap + FStatusCap + FTitleCap);
}

// Rows must be placed in ascending order. The first visible control of a higher row advances the
// position, and later ones of the same row share it; hidden controls take no space. isVisibleTo
// also works before the form itself is shown.
void TLibccBaseForm::RepositionInRow(QWidget* control, int row)
{
  if (!control || !control->isVisibleTo(control->parentWidget()))
    return;
  if (row > FHandledRow_ForReposition) {
    // A normal row advances by 26. If the control that opened the previous row is a group box, the
    // advance becomes its height plus 13: a group 100 high gives 26 + 100 + 13 - 26 = 113, before
    // scaling.
    FCurrentRowPos_ForReposition += GetScaledValue(26);
    if (row != 0)
      if (auto* group = qobject_cast<QGroupBox*>(FHandledControl_ForReposition))
        FCurrentRowPos_ForReposition += group->height() + GetScaledValue(13) - GetScaledValue(26);
    FHandledControl_ForReposition = control;
    FHandledRow_ForReposition = row;
  }
  const int offset = qobject_cast<QLabel*>(control) ? FPosOffset_ForReposition : 0;
  control->move(control->x(), FCurrentRowPos_ForReposition + offset);
}

void TLibccBaseForm::RepositionBelow(QWidget* control, int row, QWidget* anchor)
{
  if (!anchor || !control || !anchor->isVisibleTo(anchor->parentWidget()) ||
      !control->isVisibleTo(control->parentWidget()))
    return;
  if (row > FHandledRow_ForReposition) {
    // The row starts 8 below the anchor's bottom edge, whatever position had been reached;
    // following rows continue from there.
    FCurrentRowPos_ForReposition = anchor->y() + anchor->height() + GetScaledValue(8);
    FHandledRow_ForReposition = row;
  }
  const int offset = qobject_cast<QLabel*>(control) ? FPosOffset_ForReposition : 0;
  control->move(control->x(), FCurrentRowPos_ForReposition + offset);
}

void TLibccBaseForm::SetTabOrders(const QList<QWidget*>& controls)
{
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    // A null entry is skipped without breaking the chain: A, null, C links A to C.
    if (!control)
      continue;
    if (previous)
      QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

// Composes name, location and form type. With a project, catalog db, schema dbo and server srv, an
// object t gives "t @db.dbo (srv) - " and the type name; a new object without a handle gives
// "Untitled @default - " and the type name.
void TLibccBaseForm::BuildTitleCaption()
{
  const TDeverirHandle dirty = GetDirtyObjectHandle();
  QString name = dirty ? FDirtyObject->GetName() : QString();
  if (name.isEmpty())
    name = Translate(u"Untitled"_s);
  QString location;
  // Within a project the names come from wrappers already at hand, without a fetch. If just one of
  // catalog and schema has a name, it stands without the dot.
  if (dirty && TCCDeverir::getProject(dirty)) {
    const QString catalog = NameOfRegistered(TCCDeverir::getCatalog(dirty));
    const QString schema = NameOfRegistered(TCCDeverir::getSchema(dirty));
    if (!catalog.isEmpty() && !schema.isEmpty())
      location = u" @"_s + catalog + u'.' + schema;
    else if (!catalog.isEmpty() || !schema.isEmpty())
      location = u" @"_s + catalog + schema;
    if (const TDeverirHandle server = TCCDeverir::getServer(dirty))
      location += u" ("_s + NameOfRegistered(server) + u')';
  } else {
    QString schema = dirty ? FetchName(TCCDeverir::getSchema(dirty)) : QString();
    if (schema.isEmpty())
      schema = u"default"_s;
    location = u" @"_s + schema;
  }
  FTitleCap = name + location + u" - "_s + FFormTypeName;
}

void TLibccBaseForm::ClearAskTexts()
{
  FSaveCancelMessage.clear();
  FAskNameTitle.clear();
  FAskNameMessage.clear();
  FDuplicateNameMessage.clear();
}

TWorkerProc TLibccBaseForm::ObtainWorkerProc(TDeverirHandle, uint32_t) { return {}; }

int32_t TLibccBaseForm::ObjectTypeIndex() { return 0; }

// Pending edits are posted before the controls are disabled and the service saves. The save runs
// on a worker, and the form is enabled again whatever the result, before SaveCompleted is told of
// it.
void TLibccBaseForm::SaveObject(bool asNew, bool)
{
  const uint32_t tmpFormID = FormID();
  PostPendingChanges();
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  FStatusCap = SavingStatusCap();
  RefreshCaption();
  // Clears the result of an earlier run, so that only this save's accept can report success.
  setResult(0);
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle virtualGroup = FVirtualGroup ? FVirtualGroup->FCCHandle : 0;
  DeverirThreadCenter->StartThread([=, this] {
    const int32_t result = CCDeverir->designFormSave(service, asNew);
    // Comes before the completion step, because accept may close the form and the join still has
    // to ask it for its context object.
    JoinVirtualGroupAfterSave(this, tmpFormID, virtualGroup, asNew, result);
    SynchronizeStepInMainThread([&] {
      if (!IsFormIDAlive(tmpFormID))
        return;
      FStatusCap.clear();
      RefreshCaption();
      EnableUI(*bookmark);
      SaveCompleted(result);
      // OK closes only a form shown modally; a form shown otherwise stays.
      if (result == CC_DESIGN_FORM_SAVE_OK && isModal())
        accept();
    });
  });
}

// Runs on the worker after a save as new, and answers true only if the object was added. The form
// pointer is used solely after the ID check on the main thread. The base GetContextObjectHandle
// returns 0, so a form that does not override it joins no group.
bool TLibccBaseForm::JoinVirtualGroupAfterSave(TLibccBaseForm* form, uint32_t formID, TDeverirHandle virtualGroup,
                                               bool asNew, int32_t saveResult)
{
  if (!virtualGroup || !asNew || (saveResult != 0 && saveResult != 1))
    return false;
  TDeverirHandle contextObject = 0;
  SynchronizeStepInMainThread([&] {
    if (IsFormIDAlive(formID))
      contextObject = form->GetContextObjectHandle();
  });
  return contextObject && CCDeverir->addObjectToVirtualGroup(contextObject, virtualGroup);
}

TSQLPreviewTabSheet* TLibccBaseForm::SQLPreviewTabSheet() const { return FSQLPreviewTabSheet; }

void TLibccBaseForm::AddSQLPreviewTabSheet(QTabWidget* pageControl)
{
  // A second call adds nothing, so the form keeps a single preview sheet on the first page control
  // given.
  if (FSQLPreviewTabSheet || !pageControl)
    return;
  FSQLPreviewTabSheet = new TSQLPreviewTabSheet(this);
  pageControl->addTab(FSQLPreviewTabSheet, FSQLPreviewTabSheet->Caption());
}

void TLibccBaseForm::SetupSQLPreviewTabSheet()
{
  if (FSQLPreviewTabSheet)
    FSQLPreviewTabSheet->SetupControls();
}

TDeverirHandle TLibccBaseForm::GetShortCutVariant() { return CCDeverir->designFormGetShortcutVariant(FCSFormHandle); }

void TLibccBaseForm::LoadShortCutSheet()
{
  if (ShouldShowShortCutOverlay())
    SetShortCutSheet(ReadShortCutSheet(GetShortCutVariant()));
}

// Walks a map with a Title and a list of Sections, each a map with its own Title and a list of
// Shortcuts holding Action and Key. A zero variant gives an empty sheet, and zero elements in
// either list are skipped.
TShortCutSheet ReadShortCutSheet(TDeverirHandle variant)
{
  TShortCutSheet sheet;
  if (!variant)
    return sheet;
  const TDeverirHandle map = CCDeverir->variantAsMap(variant);
  sheet.Title = CCDeverir->variantMapGetString(map, u"Title"_s);
  const TDeverirHandle sections = CCDeverir->variantAsList(CCDeverir->variantMapGet(map, u"Sections"_s));
  for (int64_t i = 0, n = CCDeverir->variantListSize(sections); i < n; ++i) {
    const TDeverirHandle element = CCDeverir->variantListGet(sections, i);
    if (!element)
      continue;
    const TDeverirHandle sectionMap = CCDeverir->variantAsMap(element);
    // The section is added before its shortcuts are read, since they are appended to the last
    // section. One without shortcuts still appears with its title.
    sheet.Sections.append({CCDeverir->variantMapGetString(sectionMap, u"Title"_s), {}});
    const TDeverirHandle items = CCDeverir->variantAsList(CCDeverir->variantMapGet(sectionMap, u"Shortcuts"_s));
    for (int64_t j = 0, m = CCDeverir->variantListSize(items); j < m; ++j) {
      const TDeverirHandle item = CCDeverir->variantListGet(items, j);
      if (!item)
        continue;
      const TDeverirHandle itemMap = CCDeverir->variantAsMap(item);
      sheet.Sections.last().second.append(
        {CCDeverir->variantMapGetString(itemMap, u"Action"_s), CCDeverir->variantMapGetString(itemMap, u"Key"_s)});
    }
  }
  return sheet;
}

TDeverirHandle TLibccBaseForm::GetContextObjectHandle() { return 0; }

// The library passes the form back as a raw pointer, so it is cast and read only after its ID
// proves alive. A form that is gone counts as unmodified.
uint8_t TLibccBaseForm::IsFormModifiedCallback(void* UIForm, int64_t FormID)
{
  bool modified = false;
  SynchronizeStepInMainThread([&] {
    if (IsFormIDAlive(uint32_t(FormID)))
      modified = !static_cast<TLibccBaseForm*>(UIForm)->FCanClose;
  });
  return modified ? 1 : 0;
}

void TLibccBaseForm::DirtyObjectChange(TDeverirHandle service, TDeverirHandle newHandle)
{
  const std::optional<TWindowFormRef> found = FindWindowFormOfService(service);
  if (!found)
    return;
  // Queued rather than waited for, so the library's calling thread is not held up. The form may be
  // destroyed before the step runs, hence the ID check inside it.
  QueueStepInMainThread([found = *found, newHandle] {
    if (!IsFormIDAlive(found.FormID))
      return;
    found.Form->SetDirtyObjectHandle(newHandle);
  });
}
