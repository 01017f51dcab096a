/*
 * Carries a designer from opening through saving to closing. PrepareShowLibCC sets up the form
 * service that the other steps use, then a worker alternates engine calls with steps run in the
 * main thread; SaveObject works the same way. FThreadOpened marks such a run and makes
 * AskSaveBeforeClose refuse, FCanClose says that closing needs no question, and FCloseAfterSave
 * carries the wish to close across a save.
 */
#include "forms/DesignDockableBaseForm.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "forms/InputBox.h"
#include "forms/MainThreadSteps.h"
#include "forms/ObjectFolderPaths.h"
#include "forms/SaveDialogWithSQLPreviewForm.h"
#include "forms/WDialogs.h"
#include "model/CMBase.h"
#include "model/CMHolder.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TDesignDockableBaseForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDesignDockableBaseForm, OnCMDesignFormModified))

bool WaitHolderOpened(TDeverirHandle holderHandle)
{
  // A zero handle and an object that is not a holder both end as a null pointer here.
  auto* holder = dynamic_cast<TCMHolder*>(holderHandle ? ObtainCMBase(holderHandle, true) : nullptr);
  if (!holder)
    return false;
  if (holder->Status() == ssOpened)
    return true;
  // A wait that times out just starts the next one, so only the event ends the loop; the status is
  // read again afterwards because the event alone does not prove the holder open.
  while (!holder->StatusEvent().WaitFor(60000)) {
  }
  return holder->Status() == ssOpened;
}

TDesignDockableBaseForm::TDesignDockableBaseForm(QWidget* owner) : TDockableBaseForm(owner) { ClearAskTexts(); }

bool TDesignDockableBaseForm::GetIsNewDesignForm()
{
  // An object in a model counts as new whatever the base class says, so SaveObject saves it with
  // asNew set, while AskSaveName lets it through without a question.
  if (FDirtyObject && FDirtyObject->FCCHandle && FDirtyObject->GetIsStructureObjectInModel())
    return true;
  return TDockableBaseForm::GetIsNewDesignForm();
}

TDeverirHandle TDesignDockableBaseForm::GetContextObjectHandle()
{
  return CCDeverir->designFormGetContextObjectRef(FCSFormHandle);
}

void TDesignDockableBaseForm::PrepareShowLibCC(TCCConnType connType, TDeverirHandle objectHandle,
                                               TDeverirHandle parentHandle, bool isDuplicate,
                                               TDeverirHandle JumpFollowUpInfoHandle, TDesignerProc AProc)
{
  if (!parentHandle && objectHandle)
    parentHandle = TCCDeverir::getHolder(objectHandle);
  // Stays 0 for a new object, and the worker then does not wait for the holder to open.
  const TDeverirHandle projectHandle = objectHandle ? TCCDeverir::getProject(objectHandle) : 0;
  FCCConnType = connType;
  ReplaceDirtyObject();
  CreateFormService(parentHandle);
  // Must follow CreateFormService, since the subject to observe is looked up from the service's
  // handle.
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnCMDesignFormModified"_s, u"CMDesignFormModified"_s,
                                      CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle), nullptr);
  bool inModel = false;
  if (objectHandle) {
    if (TCMBase* wrapper = ObtainCMBase(objectHandle, true))
      inModel = wrapper->GetIsStructureObjectInModel();
    if (isDuplicate)
      CCDeverir->designFormPrepareDuplicateObject(FCSFormHandle, objectHandle);
    else
      CCDeverir->designFormPrepareExistingObject(FCSFormHandle, objectHandle);
  } else {
    CCDeverir->designFormPrepareNewObject(FCSFormHandle, parentHandle, ObjectTypeIndex());
  }
  ObtainProperties_General();
  PrepareShowHook(objectHandle, parentHandle, JumpFollowUpInfoHandle);
  // The controls are built once, even when the same form is prepared again.
  if (!FIsControlsSetup) {
    SetupControls();
    FIsControlsSetup = true;
  }
  BuildTitleCaption();
  FStatusCap = inModel ? QString() : PreparingStatusCap();
  RefreshCaption();
  // A call made while a preparation is pending stops here, so no second worker starts; the first
  // reads the service handle only after its wait.
  if (FIsPrepareShowLibCCWaitingForSingleObject)
    return;
  FIsPrepareShowLibCCWaitingForSingleObject = true;

  const uint32_t tmpFormID = FormID();
  // The worker holds its own share of the event, so it can go on waiting on it after the form is
  // destroyed.
  const std::shared_ptr<TDeverirEvent> tmpEvent = FPrepareShowEvent;
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  // Reset before the worker starts, or a signal left from an earlier showing would end its wait at
  // once.
  FPrepareShowEvent->ResetEvent();
  FThreadOpened = true;

  const auto errorStep = [this, tmpFormID, bookmark] {
    if (IsFormIDAlive(tmpFormID))
      EndPreparing(ErrorStatusCap());
  };
  DeverirThreadCenter->StartThread([=, this] {
    WaitForPrepareEvent(*tmpEvent);
    bool prepareShowCancelled = false;
    // AskSaveBeforeClose can also end the wait, setting FCloseAfterSave before the event; the
    // worker then leaves without opening the service.
    SynchronizeStepInMainThread([&] { prepareShowCancelled = !IsFormIDAlive(tmpFormID) || FCloseAfterSave; });
    if (prepareShowCancelled)
      return;
    TDeverirHandle tmpStakeHolderHandle = 0, tmpCSFormHandle = 0;
    TWorkerProc tmpMiscProc;
    // The form's members are read in a main-thread step and copied to locals for the worker. If
    // the form is gone the locals keep their values, so on the first call the service handle stays
    // 0 and the worker stops.
    const auto obtainHandles = [&] {
      SynchronizeStepInMainThread([&] {
        if (!IsFormIDAlive(tmpFormID))
          return;
        tmpStakeHolderHandle = GetDirtyObjectHandle();
        tmpCSFormHandle = FCSFormHandle;
        tmpMiscProc = ObtainWorkerProc(tmpStakeHolderHandle, tmpFormID);
      });
    };
    obtainHandles();
    if (!tmpCSFormHandle)
      return;
    CCDeverir->openFormService(tmpCSFormHandle);
    SynchronizeStepInMainThread([&] {
      if (IsFormIDAlive(tmpFormID))
        LoadShortCutSheet();
    });
    if (projectHandle && !WaitHolderOpened(parentHandle)) {
      SynchronizeStepInMainThread(errorStep);
      return;
    }
    bool cancelled = false;
    SynchronizeStepInMainThread([&] {
      if (!IsFormIDAlive(tmpFormID))
        return;
      cancelled = IsPrepareShowWizardCancelled();
      if (cancelled) {
        // Both flags are set before close(), since AskSaveBeforeClose would otherwise refuse
        // because of the running worker or ask about saving.
        FCanClose = true;
        FThreadOpened = false;
        close();
      }
    });
    if (cancelled)
      return;
    if (objectHandle) {
      if (!CCDeverir->designFormFetch(tmpCSFormHandle)) {
        SynchronizeStepInMainThread(errorStep);
        return;
      }
      // Read again because the first handles, and the procedure made from them, were taken before
      // the object was fetched.
      obtainHandles();
    }
    if (tmpMiscProc)
      tmpMiscProc();
    const TCCSet related = CCDeverir->designFormObtainProperties_ObjectRelated(tmpCSFormHandle, tmpStakeHolderHandle);
    SynchronizeStepInMainThread([&] {
      if (!IsFormIDAlive(tmpFormID))
        return;
      setEnabled(true);
      EnableUI(*bookmark);
      FPropertySet_ObjectRelated = related;
      AfterObjectRelatedProperties();
      EndPreparing(QString());
      PrepareShowCompleted();
      PrepareJumpInfo(JumpFollowUpInfoHandle);
      // Cleared before AProc runs, so a callback that prepares the form again is not turned away
      // by the check above.
      FIsPrepareShowLibCCWaitingForSingleObject = false;
      if (AProc)
        AProc(this);
    });
  });
  // Runs right after the worker is started, without waiting for it; a new object has no remembered
  // position to restore.
  if (objectHandle && !IsDesignFormUnderModel() && !IsFocusMode())
    if (const QString key = ObjectFormPositionKey(objectHandle); !key.isEmpty())
      RestoreFormPosition(key, this, true);
}

void TDesignDockableBaseForm::SaveObjectFormPosition()
{
  if (IsDesignFormUnderModel())
    return;
  if (const QString key = ObjectFormPositionKey(GetContextObjectHandle()); !key.isEmpty())
    SaveFormPosition(key, this);
}

void TDesignDockableBaseForm::OnCMDesignFormModified(void*, const QString&, TDeverirHandle, void*, void*)
{
  // The handler only queues its work, so the form may be gone when the step runs. Clearing
  // FCanClose makes the next close ask about saving.
  const uint32_t tmpFormID = FormID();
  QueueStepInMainThread([this, tmpFormID] {
    if (!IsFormIDAlive(tmpFormID))
      return;
    FCanClose = false;
    RefreshCaption();
  });
}

void TDesignDockableBaseForm::AskSaveBeforeClose(bool& CanClose)
{
  CanClose = true;
  if (FThreadOpened) {
    // A designer under a model wakes the preparing worker so that it can give up; this close is
    // still refused.
    if (IsDesignFormUnderModel()) {
      FCloseAfterSave = true;
      FPrepareShowEvent->SetEvent();
    }
    CanClose = false;
    return;
  }
  CanCloseHook(CanClose);
  if (!CanClose || FCanClose)
    return;
  BringWindowToFront(this);
  switch (WAskSaveChanges(FSaveCancelMessage)) {
  case mrCancel:
    CanClose = false;
    FCloseAfterSave = false;
    break;
  // The close is refused for now; the last step of SaveObject closes the form once the save has
  // succeeded.
  case mrYes:
    CanClose = false;
    FCloseAfterSave = true;
    SaveObject(false, true);
    break;
  case mrNo:
    CanClose = true;
    // Remembered so that a further close query does not ask again.
    FCanClose = true;
    break;
  default:
    break;
  }
}

bool TDesignDockableBaseForm::CloseQuery()
{
  bool canClose = true;
  AskSaveBeforeClose(canClose);
  return canClose;
}

// The dirty object takes the entered name only when the service reports it free; otherwise the
// user is warned and the caller asks again.
bool TDesignDockableBaseForm::NameAvailable()
{
  if (CCDeverir->designFormIsNameAvailable(FCSFormHandle, FEnteredObjectName)) {
    FDirtyObject->SetName(FEnteredObjectName);
    return true;
  }
  WShowWarning(FDuplicateNameMessage);
  return false;
}

bool TDesignDockableBaseForm::AskSaveName(bool asNew, bool askName)
{
  if (FDirtyObject->FCCHandle && FDirtyObject->GetIsStructureObjectInModel())
    return true;
  const bool needName = asNew && askName;
  if ((DeverirOptions.ShowSQLPreviewOnSave || FSQLReviewOnSave) && !FIsFileBaseObjectDesignForm) {
    const bool hasSQL = !CCDeverir->designFormObtainSQLForPreviewType(FCSFormHandle, 0).isEmpty();
    // Without statements to show and without a name to ask for, no dialog opens and the save goes
    // on.
    if (hasSQL || needName) {
      TSaveDialogWithSQLPreviewForm dialog(this);
      dialog.SetParentBaseForm(this);
      dialog.SetAskNameTitle(FAskNameTitle);
      dialog.SetAskNameMessage(FAskNameMessage);
      dialog.SetAsNew(needName);
      dialog.SetupControls();
      dialog.SetObjectName(FEnteredObjectName);
      // A taken name reopens the dialog with the name focused; only cancelling it stops the save.
      // When no name is needed, the first acceptance is enough.
      while (true) {
        if (dialog.exec() != QDialog::Accepted)
          return false;
        FEnteredObjectName = dialog.EnteredObjectName();
        if (!needName || NameAvailable())
          return true;
        dialog.FocusObjectName();
      }
    }
  }
  if (!needName)
    return true;
  while (true) {
    if (WInputSaveName(FAskNameTitle, FAskNameMessage, FEnteredObjectName) != mrOk)
      return false;
    if (NameAvailable())
      return true;
  }
}

void TDesignDockableBaseForm::SaveObject(bool asNew, bool askName)
{
  const uint32_t tmpFormID = FormID();
  PostPendingChanges();
  // Widened before AskSaveName, so a first save asks for a name even when the caller passed asNew
  // as false, provided askName is set.
  asNew = asNew || GetIsNewDesignForm();
  if (!AskSaveName(asNew, askName))
    return;
  // The form is disabled only after the naming step, so a cancelled dialog leaves it usable as
  // before.
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  setEnabled(false);
  FStatusCap = SavingStatusCap();
  RefreshCaption();
  FThreadOpened = true;
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle virtualGroup = VirtualGroup() ? VirtualGroup()->FCCHandle : 0;
  DeverirThreadCenter->StartThread([=, this] {
    const int32_t result = CCDeverir->designFormSave(service, asNew);
    JoinVirtualGroupAfterSave(this, tmpFormID, virtualGroup, asNew, result);
    SynchronizeStepInMainThread([&] {
      if (!IsFormIDAlive(tmpFormID))
        return;
      setEnabled(true);
      EnableUI(*bookmark);
      // Result 0 rereads the properties and allows closing, 2 skips the rereading, and any other
      // value rereads them but leaves FCanClose as it was.
      if (result != 2) {
        ObtainProperties_ObjectRelated();
        if (!FCloseAfterSave)
          AfterObjectRelatedProperties();
      }
      if (result == 0) {
        FCanClose = true;
        FSQLReviewOnSave = false;
        RefreshCaption();
      }
      BuildTitleCaption();
      FStatusCap.clear();
      RefreshCaption();
      SaveCompleted(result);
      // Must be cleared before close(), whose query refuses while a worker is marked as running.
      FThreadOpened = false;
      if (FCanClose && FCloseAfterSave)
        close();
    });
  });
}

// A null form gives 0 as well, since qobject_cast passes null through.
TCMFormType GetContinueFormType(const QObject* form)
{
  return qobject_cast<const TDesignDockableBaseForm*>(form) ? FormTypeDesignForm : 0;
}
