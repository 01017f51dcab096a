#include "workspace/ChartsWorkspaceOpening.h"

#include "cloud/CloudProjectRights.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/EnableDisableBookmark.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "forms/WindowBaseForm.h"
#include "model/CMChartsWorkspace.h"
#include "model/DeverirRoutinesLibCC.h"
#include "platform/LibraryFolder.h"
#include "workspace/WorkspaceWindowActions.h"

#include "ProductInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The property of the workspace form that holds the charts.
constexpr int32_t ChartsPropertyOfWorkspaceForm = 0;

// The opening controller of a workspace window; nil for any other window.
TChartsWorkspaceOpening* OpeningOfWindow(TWindowBaseForm* window)
{
  if (!window->IsWorkspaceWindow())
    return nullptr;
  return window->findChild<TChartsWorkspaceOpening*>(QString(), Qt::FindDirectChildrenOnly);
}

// The bundled sample's file, where the core library reads it: beside the program's library folder.
QString SampleWorkspaceFile()
{
  return QDir::cleanPath(QDir(LibraryFolder()).filePath(SampleWorkspaceFromLibraryFolder.toString()));
}

} // namespace

TChartsWorkspaceOpening::TChartsWorkspaceOpening(TWindowBaseForm* window, TChartsWorkspaceOpeningHost& host)
    : QObject(window), FWindow(window), FHost(host)
{
  CreateActions();
}

TChartsWorkspaceOpening::~TChartsWorkspaceOpening() = default;

void TChartsWorkspaceOpening::CreateActions()
{
  NewWindowAction(FWindow, TWindowAction::acOpenLocalWorkspace, Translate(u"Workspace"_s) + u"..."_s, {}, this,
                  [this] { OpenLocalWorkspace(); });
  NewWindowAction(FWindow, TWindowAction::acOpenSampleWorkspace, Translate(u"Sample Workspace"_s) + u"..."_s, {}, this,
                  [this] { OpenWorkspaceFile(QString(), 0, true); });
  NewWindowAction(FWindow, TWindowAction::acCloseWorkspace, Translate(u"Close Workspace"_s), {}, this,
                  [this] { CloseWorkspaceAsked(); });
  NewWindowAction(FWindow, TWindowAction::acClose, Translate(u"Exit"_s), {}, this, [] {
    for (TWindowBaseForm* window : WindowFormList())
      if (window->IsWorkspaceWindow())
        window->close();
  });
  NewWindowAction(FWindow, TWindowAction::acClearAllRecents, Translate(u"Clear History"_s), {}, this,
                  [this] { ClearAllRecents(); });
}

// --- Opening ---------------------------------------------------------------------------------

void TChartsWorkspaceOpening::OpenWorkspaceFile(const QString& filePath, TDeverirHandle hJumpFollowUpInfo,
                                                bool isOpenSample)
{
  // A window already showing the file (the sample opened as a file too) comes to the front.
  // Its Workspace tab is brought forward too, so that choosing the open file shows it even in the
  // window it was chosen from.
  const QString file = isOpenSample ? SampleWorkspaceFile() : filePath;
  for (TWindowBaseForm* window : WindowFormList()) {
    TChartsWorkspaceOpening* opening = OpeningOfWindow(window);
    if (opening && ((isOpenSample && opening->IsSampleWorkspace()) || opening->ShowsFile(file))) {
      TWindowBaseForm::BringWindowToFront(window);
      opening->FHost.ShowWorkspaceTab();
      return;
    }
  }
  if (FHost.IsStartPageShown() && !FPreparingWorkspace)
    PrepareShow(0, filePath, 0, hJumpFollowUpInfo, isOpenSample, false);
  else
    emit OpenFileInNewWindowRequested(filePath, hJumpFollowUpInfo, isOpenSample);
}

void TChartsWorkspaceOpening::OpenWorkspaceObject(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo)
{
  if (!workspace)
    return;
  for (TWindowBaseForm* window : WindowFormList())
    if (OpeningOfWindow(window) && window->GetContextObjectHandle() == workspace) {
      TWindowBaseForm::BringWindowToFront(window);
      return;
    }
  if (FHost.IsStartPageShown() && !FPreparingWorkspace)
    PrepareShow(workspace, QString(), 0, hJumpFollowUpInfo, false, false);
  else
    emit OpenObjectInNewWindowRequested(workspace, hJumpFollowUpInfo);
}

void TChartsWorkspaceOpening::PrepareShow(TDeverirHandle objectHandle, const QString& externalWorkspacePath,
                                          TDeverirHandle parentHandle, TDeverirHandle, bool isOpenSample,
                                          bool closeFormIfFetchError)
{
  FPreparingWorkspace = true;
  if (!parentHandle && objectHandle)
    parentHandle = TCCDeverir::getHolder(objectHandle);
  const uint32_t formID = FWindow->FormID();
  const TDeverirHandle service = FHost.NewFormService(parentHandle);
  emit PreparationStarted();
  if (objectHandle)
    CCDeverir->designFormPrepareExistingObject(service, objectHandle);
  else if (!externalWorkspacePath.isEmpty())
    CCDeverir->designFormPrepareExternalFileSource(service, externalWorkspacePath, parentHandle);
  else if (isOpenSample)
    CCDeverir->chartsWorkspaceFormPrepareSampleFileSource(service);
  else
    CCDeverir->designFormPrepareNewObject(service, parentHandle, ChartsWorkspaceObjectType);

  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(service);
  const TDeverirHandle reader = CCDeverir->beginReadAccess(formRef);
  FChartsHandle = reader ? TCCDeverir::readObject(reader, ChartsPropertyOfWorkspaceForm, -1) : 0;
  if (reader)
    CCDeverir->endAccess(reader);
  emit ServicePrepared(service, FChartsHandle);
  FParameterCollectionHandle = CCDeverir->chartsWorkspaceFormObtainParameterCollection(service);

  FHost.SetCaptionStatus(PreparingStatusCap());
  LockForPreparation();
  BeginCriticalThreadOpen(FWindow);

  const bool needsFetch = objectHandle || !externalWorkspacePath.isEmpty() || isOpenSample;
  // The window shows its loading panel before the core library starts reading.
  FWindow->repaint();
  DeverirThreadCenter->StartThread([this, formID, service, needsFetch, closeFormIfFetchError] {
    CCDeverir->openFormService(service);
    // The mark is ended only for a window that still lives: a freed window is no QObject any more.
    const auto endCritical = [this, formID] {
      if (IsFormIDAlive(formID))
        EndCriticalThreadOpen(FWindow);
    };
    if (needsFetch && !CCDeverir->designFormFetch(service)) {
      DeverirThreadCenter->Synchronize([=, this] {
        endCritical();
        if (IsFormIDAlive(formID))
          FetchFailed(closeFormIfFetchError);
      });
    } else {
      // The window stays marked until its objects are listed: it is not closed meanwhile.
      DeverirThreadCenter->Synchronize([=, this] {
        if (!IsFormIDAlive(formID))
          return;
        PreparationFetched();
        FHost.ListFetchedWorkspace([this, endCritical] {
          endCritical();
          PreparationFinished();
        });
      });
    }
  });
}

void TChartsWorkspaceOpening::LockForPreparation()
{
  if (FReopeningWorkspace) {
    FWindow->setEnabled(false);
    return;
  }
  FPreparationBookmark = std::make_unique<TEnableDisableBookmark>();
  FWindow->DisableUI(*FPreparationBookmark);
}

void TChartsWorkspaceOpening::UnlockAfterPreparation()
{
  if (FPreparationBookmark) {
    FWindow->EnableUI(*FPreparationBookmark);
    FPreparationBookmark.reset();
  }
  FWindow->setEnabled(true);
}

void TChartsWorkspaceOpening::FetchFailed(bool closeFormIfFetchError)
{
  FWindow->SetCanClose(true);
  FPreparingWorkspace = false;
  FHost.SetCaptionStatus(QString());
  UnlockAfterPreparation();
  FReopeningWorkspace = false;
  ClearWorkspace();
  FHost.ReleaseFormService();
  emit PreparationFailed();
  if (closeFormIfFetchError) {
    FCloseAll = true;
    FWindow->close();
    return;
  }
  TWindowBaseForm::BringWindowToFront(FWindow);
}

void TChartsWorkspaceOpening::PreparationFetched()
{
  emit WorkspaceFetched(FWindow->CSFormHandle(), FChartsHandle);
  UnlockAfterPreparation();
  FWindow->SetCanClose(true);
  FHost.SetCaptionStatus(QString());
}

void TChartsWorkspaceOpening::PreparationFinished()
{
  FPreparingWorkspace = false;
  // A workspace restored from its recovery record holds changes the user has not seen yet.
  const bool recovered = std::exchange(FRecovered, false);
  if (recovered)
    FWindow->SetCanClose(false);
  emit WorkspaceOpened(!FReopeningWorkspace, recovered);
  FReopeningWorkspace = false;
}

void TChartsWorkspaceOpening::MarkRecovered()
{
  FRecovered = true;
  FWindow->SetCanClose(false);
}

void TChartsWorkspaceOpening::Reopen(TDeverirHandle objectHandle)
{
  FReopeningWorkspace = true;
  ClearWorkspace();
  if (FWindow->CSFormHandle())
    FHost.ReleaseFormService();
  PrepareShow(objectHandle, QString(), 0, 0, false, false);
}

// The workspace is read again where it is kept: an external file (or the sample) opens anew in
// this window; a workspace object of a cloud project takes the service's version first.
void TChartsWorkspaceOpening::Reload()
{
  if (IsCriticalThreadOpen(FWindow))
    return;
  if (!FWindow->CanClose() &&
      WConfirmWarning(Translate(u"Confirm Reload"_s), Translate(u"Reload"_s),
                      Translate(u"Are you sure to reload? Changes you made will not be saved."_s), true) != mrOk)
    return;
  emit ReloadConfirmed();
  const QString path = ExternalFilePath();
  const bool sample = IsSampleWorkspace();
  if (path.isEmpty() && !sample) {
    if (const TDeverirHandle workspace = FWindow->GetContextObjectHandle())
      ReloadFromService(workspace);
    return;
  }
  ReleaseWorkspace();
  FReopeningWorkspace = true;
  PrepareShow(0, sample ? QString() : path, 0, 0, sample, false);
}

// The window stays locked while the service's version is read; the workspace stays as it was when
// that fails, and the user is told why.
void TChartsWorkspaceOpening::ReloadFromService(TDeverirHandle workspace)
{
  const uint32_t formID = FWindow->FormID();
  FHost.SetCaptionStatus(PreparingStatusCap());
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  FWindow->DisableUI(*bookmark);
  BeginCriticalThreadOpen(FWindow);
  DeverirThreadCenter->StartThread([this, formID, workspace, bookmark] {
    const bool reloaded = CCDeverir->deverirSyncConflictReload(workspace, nullptr);
    const QString reason = reloaded ? QString() : TakeLastCloudError();
    DeverirThreadCenter->Synchronize([this, formID, workspace, bookmark, reloaded, reason] {
      if (!IsFormIDAlive(formID))
        return;
      EndCriticalThreadOpen(FWindow);
      FHost.SetCaptionStatus(QString());
      FWindow->EnableUI(*bookmark);
      if (reloaded)
        Reopen(workspace);
      else
        WShowMessage(Translate(u"The BI workspace could not be reloaded from the server: %1"_s).arg(reason),
                     StockIconWarning);
    });
  });
}

QString TChartsWorkspaceOpening::ExternalFilePath() const
{
  TCMChartsWorkspace* workspace = FHost.OpenWorkspace();
  if (!workspace || !workspace->IsExternalWorkspace())
    return {};
  return workspace->Path();
}

bool TChartsWorkspaceOpening::IsSampleWorkspace() const
{
  TCMChartsWorkspace* workspace = FHost.OpenWorkspace();
  return workspace && workspace->IsSample();
}

bool TChartsWorkspaceOpening::ShowsFile(const QString& filePath) const
{
  TCMChartsWorkspace* workspace = FHost.OpenWorkspace();
  if (filePath.isEmpty() || !workspace || !(workspace->IsExternalWorkspace() || workspace->IsSample()))
    return false;
  // The path as it was opened, letter for letter: another spelling of the same file (another
  // letter case on a file system that ignores it, a link) opens a window of its own.
  return workspace->Path() == filePath;
}

void TChartsWorkspaceOpening::OpenLocalWorkspace()
{
  const QString path = QFileDialog::getOpenFileName(
    FWindow, Translate(u"Open"_s), QString(),
    Translate(u"Deverir BI Workspace File"_s) + u" (*.qbi *.qcharts);;"_s + Translate(u"All files"_s) + u" (*)"_s);
  if (!path.isEmpty())
    OpenWorkspaceFile(path, 0, false);
}

// --- Recent workspaces -----------------------------------------------------------------------

void TChartsWorkspaceOpening::OpenRecent(const QString& path)
{
  if (path.isEmpty())
    return;
  // A file moved or deleted since it was opened is named, instead of a window that opens nothing,
  // and the user may take it off the list.
  if (!QFileInfo(path).isFile()) {
    if (WConfirmWarning(
          Translate(u"Workspace Not Found"_s), Translate(u"Remove from List"_s),
          Translate(u"The workspace file \"%1\" was not found. It may have been moved, renamed or deleted.\n\n"
                    u"Remove it from the recent workspaces?"_s)
            .arg(QDir::toNativeSeparators(path)),
          false) == mrOk)
      CCDeverir->removeRecentChartsWorkspace(path);
    return;
  }
  OpenWorkspaceFile(path, 0, false);
}

void TChartsWorkspaceOpening::ClearAllRecents()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeverirThreadCenter->StartThread([] {
    CCDeverir->removeAllRecents();
    DeverirThreadCenter->Synchronize([] { QApplication::restoreOverrideCursor(); });
  });
}

// --- Closing ---------------------------------------------------------------------------------

bool TChartsWorkspaceOpening::QueryWindowClose(QCloseEvent* event)
{
  FormCloseQuery(event, true);
  if (!event->isAccepted())
    return false;
  emit WorkspaceClosing();
  if (!FHost.IsStartPageShown())
    ClearWorkspace();
  return true;
}

void TChartsWorkspaceOpening::FormCloseQuery(QCloseEvent* event, bool closeAll)
{
  FCloseAll = closeAll;
  if (IsCriticalThreadOpen(FWindow)) {
    event->ignore();
    // The close asked of the core library is on its way already.
    if (!FClosePreparing)
      CloseWhenWorkEnds(closeAll);
    return;
  }
  const auto closeAgain = [this, closeAll] {
    if (closeAll)
      FWindow->close();
    else
      CloseWorkspaceAsked();
  };
  if (!FCanCloseNow && FWindow->CSFormHandle() && !FHost.AskSaveDesignersBeforeClose(closeAgain)) {
    event->ignore();
    return;
  }
  if (!FCanCloseNow && FWindow->CSFormHandle()) {
    TWindowBaseForm::BringWindowToFront(FWindow);
    BeginCriticalThreadOpen(FWindow);
    FClosePreparing = true;
    const uint32_t formID = FWindow->FormID();
    const TDeverirHandle service = FWindow->CSFormHandle();
    DeverirThreadCenter->StartThread([this, formID, service] {
      bool needSave = false;
      bool canClose = false;
      CCDeverir->chartsWorkspaceFormPrepareClose(service, needSave, canClose);
      DeverirThreadCenter->Queue([this, formID, needSave, canClose] {
        if (!IsFormIDAlive(formID))
          return;
        FClosePreparing = false;
        EndCriticalThreadOpen(FWindow);
        if (needSave) {
          ConfirmDiscardAndClose();
        } else if (canClose) {
          FWindow->SetCanClose(true);
          FCanCloseNow = true;
          CloseWorkspace();
        }
      });
    });
    event->ignore();
    return;
  }
  event->accept();
}

// A close asked while the window's work runs (reading the workspace, refreshing data) waits for
// it: the user is told so and may take the close back; once the work ended the close is asked
// again.
void TChartsWorkspaceOpening::CloseWhenWorkEnds(bool closeAll)
{
  if (FCloseWaitBox) {
    FCloseWaitBox->raise();
    return;
  }
  // The program's own box, shown without waiting for it: its one button takes the close back.
  auto* box = new TWDialogForm(FWindow);
  box->setObjectName(u"CloseWaitBox"_s);
  box->setWindowTitle(ApplicationTitle.toString());
  box->LoadStockIcon(StockIconInformation);
  box->SetMessage(Translate(u"The workspace cannot close while it is still reading or refreshing its data. It "
                            u"closes as soon as that work ends."_s));
  box->SetClientSize(std::max(200, box->MessageRight() + 16),
                     std::max(100, box->laMessage->height() + box->btOK->height() + 40));
  box->FitButton(box->btOK, Translate(u"Don't Close"_s));
  box->ShowLoneOKButton();
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  FCloseWaitBox = box;
  connect(&TCriticalWorkers::Instance(), &TCriticalWorkers::Ended, box, [this, box, closeAll](const QObject* owner) {
    if (owner != FWindow || IsCriticalThreadOpen(FWindow))
      return;
    box->done(QDialog::Accepted);
    // After the worker's own step is done with the window.
    QMetaObject::invokeMethod(
      this, [this, closeAll] { closeAll ? void(FWindow->close()) : CloseWorkspaceAsked(); }, Qt::QueuedConnection);
  });
  box->open();
}

// This program cannot save a workspace; a window with in-memory edits asks once whether to discard
// them, so that it can always be closed.
void TChartsWorkspaceOpening::ConfirmDiscardAndClose()
{
  const int answer = WConfirmWarning(ApplicationTitle.toString(), Translate(u"Discard"_s),
                                     Translate(u"This program cannot save the Workspace. Do you want to discard your "
                                               u"changes and close it?"_s),
                                     true);
  if (answer != mrOk)
    return;
  FWindow->SetCanClose(true);
  FCanCloseNow = true;
  CloseWorkspace();
}

void TChartsWorkspaceOpening::CloseWorkspace()
{
  if (FCloseAll) {
    FWindow->close();
    return;
  }
  if (FHost.IsStartPageShown())
    return;
  ReleaseWorkspace();
  FWindow->SetCanClose(true);
  emit WorkspaceClosed();
}

void TChartsWorkspaceOpening::CloseWorkspaceAsked()
{
  QCloseEvent event;
  FormCloseQuery(&event, false);
  if (event.isAccepted())
    CloseWorkspace();
}

void TChartsWorkspaceOpening::ReleaseWorkspace()
{
  emit WorkspaceClosing();
  ClearWorkspace();
  FHost.ReleaseFormService();
}

void TChartsWorkspaceOpening::ClearWorkspace()
{
  FCanCloseNow = false;
  emit WorkspaceCleared();
}
