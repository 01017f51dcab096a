// Opening and closing the workspace window's workspace: the open requests (a window that already
// shows the file, the sample or the object comes to the front instead), the preparation of the
// window's form service and its fetch on a worker, reading the file again, handing a recent
// workspace to the core library, and the close, which asks the core library once whether the
// workspace holds changes. The controller owns the state of these steps and the File menu's open
// and close actions. The window's base keeps the form service: the controller asks its host to
// make and release it. What the window shows follows the controller's signals: the loading panel,
// the workspace, the start page, and the reset of the other controllers.
//
// Threads: the controller lives on the main thread with its window. The workers capture the form
// service and the window's form id; every step they hand back first asks IsFormIDAlive.
#pragma once

#include "DeverirAbi.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QCloseEvent;
class TCMChartsWorkspace;
class TEnableDisableBookmark;
class TWDialogForm;
class TWindowBaseForm;

// The core library's type of a charts workspace.
inline constexpr int32_t ChartsWorkspaceObjectType = 174;

// What the opening controller asks of its window.
class TChartsWorkspaceOpeningHost {
public:
  // A new form service under parent in place of the window's old one, whose workspace wrapper
  // goes first; its handle.
  virtual TDeverirHandle NewFormService(TDeverirHandle parent) = 0;
  // Gives the window's form service back and forgets the workspace's wrapper.
  virtual void ReleaseFormService() = 0;
  // The wrapper of the open workspace; nil while none is open.
  virtual TCMChartsWorkspace* OpenWorkspace() const = 0;
  // The caption's status word with its " - " ("Preparing - "), or none; the title is built anew.
  virtual void SetCaptionStatus(const QString& status) = 0;
  // No workspace shows: the start page or the loading panel is in its place.
  virtual bool IsStartPageShown() const = 0;
  // Lists the objects of the workspace just read; listed runs on the main thread once the list
  // shows them.
  virtual void ListFetchedWorkspace(std::function<void()> listed) = 0;
  // Before the workspace closes: designers with unsaved edits ask whether to save them; false
  // keeps the workspace open (Cancel, or a save that runs closeAgain once taken).
  virtual bool AskSaveDesignersBeforeClose(const std::function<void()>& closeAgain) = 0;
  // Brings the workspace's own tab, its object list, to the front.
  virtual void ShowWorkspaceTab() = 0;

protected:
  ~TChartsWorkspaceOpeningHost() = default;
};

class TChartsWorkspaceOpening : public QObject {
  Q_OBJECT
public:
  // window: whose form service, caption and workers these are; it owns the controller and the
  // Open, Close Workspace, Exit and Clear History actions made here.
  TChartsWorkspaceOpening(TWindowBaseForm* window, TChartsWorkspaceOpeningHost& host);
  ~TChartsWorkspaceOpening() override;

  // Routing of an open request: a window that already shows the file (or the sample) comes to the
  // front; else this window opens it from its start page, or a new window does.
  void OpenWorkspaceFile(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample);
  // The same for a workspace object of the core library.
  void OpenWorkspaceObject(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo);
  // Prepares the form service on the object, the external file, the sample or a new workspace and
  // fetches it on a worker; closeFormIfFetchError: a failed fetch closes the window.
  void PrepareShow(TDeverirHandle objectHandle, const QString& externalWorkspacePath, TDeverirHandle parentHandle,
                   TDeverirHandle hJumpFollowUpInfo, bool isOpenSample, bool closeFormIfFetchError);
  // Resets the window and prepares it again on the workspace object (after a cloud conflict).
  void Reopen(TDeverirHandle objectHandle);
  // Reads the workspace again in this window, once the user agreed to lose what is not saved: its
  // file (or the sample), or the cloud service's version of its workspace object.
  void Reload();
  // A recent workspace file opens as any workspace file does; one that is gone is named in a box.
  void OpenRecent(const QString& path);
  // The core library restored the workspace from its recovery record: it holds changes.
  void MarkRecovered();

  // The window is asked to close: refused while a worker runs (the user is told, and the close
  // goes ahead once the work ends unless taken back), and while the core library has not
  // yet said whether the workspace may go (it is asked then, once); an accepted close records the
  // open tabs and resets the window. True when the close goes ahead.
  bool QueryWindowClose(QCloseEvent* event);
  // Ends the workspace and shows the start page; the window closes instead when its own close
  // asked.
  void CloseWorkspace();

  bool IsPreparing() const { return FPreparingWorkspace; }
  // The path of the shown workspace when it is an external file; empty otherwise.
  QString ExternalFilePath() const;
  bool IsSampleWorkspace() const;
  // Whether the shown workspace was read from the file: an external file or the bundled sample.
  bool ShowsFile(const QString& filePath) const;
  // The charts handle of the workspace prepared last, whose notifications the window follows.
  TDeverirHandle ChartsHandle() const { return FChartsHandle; }

signals:
  // The form service was made: the loading panel shows.
  void PreparationStarted();
  // The form service is prepared on its workspace, whose charts handle is charts.
  void ServicePrepared(TDeverirHandle service, TDeverirHandle charts);
  // The workspace could not be read: the loading panel goes.
  void PreparationFailed();
  // The workspace was read.
  void WorkspaceFetched(TDeverirHandle service, TDeverirHandle charts);
  // The workspace shows; restoreTabs: its recorded tab opens again (not after a reload);
  // recovered: it holds changes restored from the recovery record.
  void WorkspaceOpened(bool restoreTabs, bool recovered);
  // The workspace is about to go: its open tabs can still be recorded.
  void WorkspaceClosing();
  // Everything the window showed of the workspace goes.
  void WorkspaceCleared();
  // The workspace went: the start page shows.
  void WorkspaceClosed();
  // The user agreed to read the workspace again.
  void ReloadConfirmed();
  // A new window is to open the file or the workspace object.
  void OpenFileInNewWindowRequested(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample);
  void OpenObjectInNewWindowRequested(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo);

private:
  void CreateActions();
  void LockForPreparation();
  void UnlockAfterPreparation();
  void FetchFailed(bool closeFormIfFetchError);
  void PreparationFetched();
  void PreparationFinished();
  void FormCloseQuery(QCloseEvent* event, bool closeAll);
  void ConfirmDiscardAndClose();
  void CloseWhenWorkEnds(bool closeAll);
  void ClearWorkspace();
  // The cloud service's version of the workspace object, read on a worker, then shown anew.
  void ReloadFromService(TDeverirHandle workspace);
  // Records the open tabs, clears the workspace and lets its form service go.
  void ReleaseWorkspace();
  void OpenLocalWorkspace();
  void CloseWorkspaceAsked();
  void ClearAllRecents();

  TWindowBaseForm* FWindow;
  TChartsWorkspaceOpeningHost& FHost;
  TDeverirHandle FChartsHandle = 0;
  TDeverirHandle FParameterCollectionHandle = 0;
  bool FPreparingWorkspace = false;
  bool FReopeningWorkspace = false;
  bool FRecovered = false;
  bool FCanCloseNow = false;
  bool FCloseAll = false;
  // The core library is being asked whether the workspace may close.
  bool FClosePreparing = false;
  // Says that a close waits for the window's work; nil while none waits.
  QPointer<TWDialogForm> FCloseWaitBox;
  std::unique_ptr<TEnableDisableBookmark> FPreparationBookmark;
};
