// The workspace window: opening a workspace on a worker, and the close negotiation.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/CommandLineRoutines.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "forms/EnableDisableBookmark.h"
#include "forms/WDialogs.h"
#include "model/CMChartsWorkspace.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "shell/FeatureTourCatalogue.h"
#include "theme/ProgramTabStrip.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTreeView>
#include <QUrl>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

// --- Opening ---------------------------------------------------------------------------------

void TChartsWorkspaceDesignForm::OpenWorkspaceFile(const QString& filePath, TDeverirHandle hJumpFollowUpInfo,
                                                   bool isOpenSample)
{
  TChartsWorkspaceDesignForm* found = nullptr;
  const QList<TWindowBaseForm*> windows = WindowFormList();
  if (!filePath.isEmpty())
    for (TWindowBaseForm* window : windows)
      if (auto* workspace = qobject_cast<TChartsWorkspaceDesignForm*>(window); workspace && !found)
        if (workspace->ExternalFilePath() == filePath)
          found = workspace;
  if (isOpenSample) {
    found = nullptr;
    for (TWindowBaseForm* window : windows)
      if (auto* workspace = qobject_cast<TChartsWorkspaceDesignForm*>(window); workspace && !found)
        if (workspace->IsSampleWorkspace())
          found = workspace;
  }
  if (found) {
    BringWindowToFront(found);
    return;
  }
  if (IsStartPageShown() && !FPreparingWorkspace)
    PrepareShowLibCC(0, filePath, 0, hJumpFollowUpInfo, isOpenSample, false);
  else
    OpenWorkspaceFileInNewForm(filePath, hJumpFollowUpInfo, isOpenSample);
}

void TChartsWorkspaceDesignForm::OpenWorkspaceObject(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo)
{
  if (!workspace)
    return;
  for (TWindowBaseForm* window : WindowFormList())
    if (auto* form = qobject_cast<TChartsWorkspaceDesignForm*>(window);
        form && form->GetContextObjectHandle() == workspace) {
      BringWindowToFront(form);
      return;
    }
  if (IsStartPageShown() && !FPreparingWorkspace) {
    PrepareShowLibCC(workspace, QString(), 0, hJumpFollowUpInfo, false, false);
    return;
  }
  TChartsWorkspaceDesignForm* form = OpenNewWorkspaceForm(true, QString(), false);
  if (form)
    form->PrepareShowLibCC(workspace, QString(), 0, hJumpFollowUpInfo, false, true);
}

void TChartsWorkspaceDesignForm::PrepareShowLibCC(TDeverirHandle objectHandle, const QString& externalWorkspacePath,
                                                  TDeverirHandle parentHandle, TDeverirHandle hJumpFollowUpInfo,
                                                  bool isOpenSample, bool closeFormIfFetchError)
{
  FPreparingWorkspace = true;
  if (!parentHandle && objectHandle)
    parentHandle = LibCC::getHolder(objectHandle);
  const uint32_t formID = FormID();
  // The old wrapper's bracket ends before the wrapper goes.
  ReplaceDirtyObject();
  CreateFormService(parentHandle);
  const TDeverirHandle service = FCSFormHandle;
  ShowLoadingPanel();
  if (objectHandle)
    CCDeverir->designFormPrepareExistingObject(service, objectHandle);
  else if (!externalWorkspacePath.isEmpty())
    CCDeverir->designFormPrepareExternalFileSource(service, externalWorkspacePath, parentHandle);
  else if (isOpenSample)
    CCDeverir->chartsWorkspaceFormPrepareSampleFileSource(service);
  else
    CCDeverir->designFormPrepareNewObject(service, parentHandle, ChartsWorkspaceObjectType);
  SetupControls();

  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(service);
  const TDeverirHandle reader = CCDeverir->beginReadAccess(formRef);
  FChartsHandle = reader ? LibCC::readObject(reader, FormChartsProperty, -1) : 0;
  if (reader)
    CCDeverir->endAccess(reader);
  RegisterObservers({u"ChartsChanged"_s, u"ChartsObjectValidityChanged"_s}, FChartsHandle);
  RegisterObservers({u"RecoveryCenterRecovered"_s}, service);
  FParameterCollectionHandle = CCDeverir->chartsWorkspaceFormObtainParameterCollection(service);

  BuildTitleCaption();
  FStatusCap = PreparingStatusCap();
  RefreshCaption();
  LockForPreparation();
  BeginCriticalThreadOpen(this);

  const bool needsFetch = objectHandle || !externalWorkspacePath.isEmpty() || isOpenSample;
  DeverirThreadCenter->StartThread([this, formID, service, needsFetch, closeFormIfFetchError] {
    // Lets the window paint its loading panel before the core library starts reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CCDeverir->openFormService(service);
    // The mark is ended only for a window that still lives: a freed window is no QObject any more.
    const auto endCritical = [this, formID] {
      if (IsFormIDAlive(formID))
        EndCriticalThreadOpen(this);
    };
    if (needsFetch && !CCDeverir->designFormFetch(service)) {
      DeverirThreadCenter->Synchronize([=, this] {
        endCritical();
        if (IsFormIDAlive(formID))
          PreparationFailed(closeFormIfFetchError);
      });
    } else {
      DeverirThreadCenter->Synchronize([=, this] {
        if (IsFormIDAlive(formID))
          PreparationFetched();
        endCritical();
      });
      DeverirThreadCenter->Queue([this, formID] {
        if (IsFormIDAlive(formID))
          PreparationFinished();
      });
    }
  });
}

void TChartsWorkspaceDesignForm::RegisterObservers(const QStringList& names, TDeverirHandle subject)
{
  if (!CONotificationCenter)
    return;
  for (const QString& name : names)
    CONotificationCenter->addObserver(this, this, HandlerOf(name), name, subject, nullptr);
}

void TChartsWorkspaceDesignForm::LockForPreparation()
{
  if (FReopeningWorkspace) {
    setEnabled(false);
    return;
  }
  FPreparationBookmark = std::make_unique<TEnableDisableBookmark>();
  DisableUI(*FPreparationBookmark);
}

void TChartsWorkspaceDesignForm::UnlockAfterPreparation()
{
  if (FPreparationBookmark) {
    EnableUI(*FPreparationBookmark);
    FPreparationBookmark.reset();
  }
  setEnabled(true);
}

void TChartsWorkspaceDesignForm::PreparationFailed(bool closeFormIfFetchError)
{
  FCanClose = true;
  FPreparingWorkspace = false;
  BuildTitleCaption();
  FStatusCap.clear();
  RefreshCaption();
  UnlockAfterPreparation();
  FReopeningWorkspace = false;
  ClearWorkspace();
  CloseDeleteFormServiceAsync(FCSFormHandle);
  FCSFormHandle = 0;
  SetDirtyObjectHandle(0);
  HideLoadingPanel();
  if (closeFormIfFetchError) {
    FCloseAll = true;
    close();
    return;
  }
  BringWindowToFront(this);
}

void TChartsWorkspaceDesignForm::PreparationFetched()
{
  RegisterObservers(FetchedChartsObservers, FChartsHandle);
  RegisterObservers(FetchedAnyObservers, 0);
  RegisterObservers(FetchedFormObservers, CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
  UnlockAfterPreparation();
  FCanClose = true;
  BuildTitleCaption();
  FStatusCap.clear();
  RefreshCaption();
}

void TChartsWorkspaceDesignForm::PreparationFinished()
{
  AfterObjectRelatedProperties();
  HideLoadingPanel();
  PrepareShowCompleted();
  FReopeningWorkspace = false;
}

void TChartsWorkspaceDesignForm::AfterObjectRelatedProperties() { RefreshObjectList(); }

void TChartsWorkspaceDesignForm::PrepareShowCompleted()
{
  ShowWorkspacePanel();
  UpdateCompatibleStateBar();
  FPreparingWorkspace = false;
  if (!FReopeningWorkspace)
    RestoreOpenedTabs();
  if (FRecovered) {
    FRecovered = false;
    FCanClose = false;
    DesignFormControlChange();
  }
  if (Tabs()->ActiveTab() == 0 && ListView()->isVisible())
    ListView()->setFocus();
  SelectObjectByHandle(0);
}

// --- Closing ---------------------------------------------------------------------------------

void TChartsWorkspaceDesignForm::closeEvent(QCloseEvent* event)
{
  FormCloseQuery(event, true);
  if (!event->isAccepted())
    return;
  SaveOpenedTabs();
  if (!plMain->isHidden())
    ClearWorkspace();
  // Not the dialog's own handling, which would reject instead of closing.
  QWidget::closeEvent(event);
}

void TChartsWorkspaceDesignForm::FormCloseQuery(QCloseEvent* event, bool closeAll)
{
  FCloseAll = closeAll;
  const auto refuse = [event] {
    if (event)
      event->ignore();
  };
  if (IsCriticalThreadOpen(this)) {
    refuse();
    return;
  }
  if (!FCanCloseNow && FCSFormHandle) {
    BringWindowToFront(this);
    BeginCriticalThreadOpen(this);
    const uint32_t formID = FormID();
    const TDeverirHandle service = FCSFormHandle;
    DeverirThreadCenter->StartThread([this, formID, service] {
      bool needSave = false;
      bool canClose = false;
      CCDeverir->chartsWorkspaceFormPrepareClose(service, needSave, canClose);
      DeverirThreadCenter->Queue([this, formID, needSave, canClose] {
        if (!IsFormIDAlive(formID))
          return;
        EndCriticalThreadOpen(this);
        if (needSave) {
          ConfirmDiscardAndClose();
        } else if (canClose) {
          FCanClose = true;
          FCanCloseNow = true;
          CloseWorkspace();
        }
      });
    });
    refuse();
    return;
  }
  if (event)
    event->accept();
}

// This program cannot save a workspace; a window with in-memory edits asks once whether to discard
// them, so that it can always be closed.
void TChartsWorkspaceDesignForm::ConfirmDiscardAndClose()
{
  const int answer = WConfirmWarning(ApplicationTitleText(), Translate(u"Discard"_s),
                                     Translate(u"This program cannot save the Workspace. Do you want to discard your "
                                               u"changes and close it?"_s),
                                     true);
  if (answer != mrOk)
    return;
  FCanClose = true;
  FCanCloseNow = true;
  CloseWorkspace();
}

void TChartsWorkspaceDesignForm::CloseWorkspace()
{
  if (FCloseAll) {
    close();
    return;
  }
  if (plMain->isHidden())
    return;
  ReleaseWorkspace();
  FCanClose = true;
  FStatusCap.clear();
  ShowStartupPanel();
}

void TChartsWorkspaceDesignForm::ReleaseWorkspace()
{
  SaveOpenedTabs();
  ClearWorkspace();
  CloseDeleteFormServiceAsync(FCSFormHandle);
  FCSFormHandle = 0;
  SetDirtyObjectHandle(0);
}

void TChartsWorkspaceDesignForm::ClearWorkspace()
{
  FTabs->Clear();
  if (CONotificationCenter)
    for (const QString& name :
         QStringList{u"ChartsChanged"_s, u"ChartsObjectValidityChanged"_s, u"RecoveryCenterRecovered"_s} +
           FetchedChartsObservers + FetchedAnyObservers + FetchedFormObservers)
      CONotificationCenter->removeAllObserver(this, name);
  FObjects->Clear();
  FUndoCount = 0;
  FRedoCount = 0;
  FUndoBegun = false;
  FCanCloseNow = false;
  FInfoPane->Clear();
  delete FCustomDialog.data();
}

void TChartsWorkspaceDesignForm::acCloseWorkspaceExecute()
{
  QCloseEvent event;
  FormCloseQuery(&event, false);
  if (event.isAccepted())
    CloseWorkspace();
}

void TChartsWorkspaceDesignForm::acCloseExecute()
{
  for (TWindowBaseForm* window : WindowFormList())
    if (qobject_cast<TChartsWorkspaceDesignForm*>(window))
      window->close();
}

void TChartsWorkspaceDesignForm::acOpenLocalWorkspaceExecute()
{
  const QString path = QFileDialog::getOpenFileName(
    this, Translate(u"Open"_s), QString(),
    Translate(u"Deverir BI Workspace File"_s) + u" (*.qbi *.qcharts);;"_s + Translate(u"All files"_s) + u" (*)"_s);
  if (!path.isEmpty())
    OpenWorkspaceFile(path, 0, false);
}

void TChartsWorkspaceDesignForm::acOpenSampleWorkspaceExecute() { OpenWorkspaceFile(QString(), 0, true); }

void TChartsWorkspaceDesignForm::acWhatsNewExecute()
{
  TFeatureTour* tour = CreateFeatureTour(this, this, FeatureTourTypeBIAll);
  UpdateFeatureTourAICards(tour);
  tour->PrepareShow(true, true);
  ShowHelpFeatureTour(tour);
}

void TChartsWorkspaceDesignForm::acShowRightPanelExecute()
{
  plRight->setVisible(Action(TWindowAction::acShowRightPanel)->isChecked());
}

bool TChartsWorkspaceDesignForm::OpenURL(const QString& url)
{
  if (!IsShellOpenableUri(url))
    return false;
  return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

// --- Reload and compatibility bars ----------------------------------------------------------

void TChartsWorkspaceDesignForm::OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->ShowReloadBar(); });
}

// The workspace is read again from its file; this build keeps no workspace on a server, so the
// reload opens the external file anew in this window.
void TChartsWorkspaceDesignForm::ReloadWorkspaceFromServer()
{
  if (IsCriticalThreadOpen(this))
    return;
  if (!FCanClose &&
      WConfirmWarning(Translate(u"Confirm Reload"_s), Translate(u"Reload"_s),
                      Translate(u"Are you sure to reload? Changes you made will not be saved."_s), true) != mrOk)
    return;
  FBottomBars->HideReloadBar();
  const QString path = ExternalFilePath();
  const bool sample = IsSampleWorkspace();
  if (path.isEmpty() && !sample)
    return;
  ReleaseWorkspace();
  FReopeningWorkspace = true;
  PrepareShowLibCC(0, sample ? QString() : path, 0, 0, sample, false);
}

void TChartsWorkspaceDesignForm::UpdateCompatibleStateBar()
{
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(FDirtyObject.get());
  if (!workspace || !FCSFormHandle || !workspace->CCHandle())
    return;
  workspace->FCompatibleState_Cache =
    CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(FCSFormHandle, workspace->CCHandle());
  workspace->FIncompatibleError_Cache =
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCSFormHandle, workspace->CCHandle());
  FBottomBars->ShowCompatibleState(workspace->FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible,
                                   workspace->FIncompatibleError_Cache);
}
