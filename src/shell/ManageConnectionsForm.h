// The manage-connections window: the tree of the user's saved connections with their groups (and,
// when asked, the signed-in clouds with their projects and the projects' connections) on the left, the details of what is selected on the right, and New and Close below. The tree's
// menu, keys and drag and drop create, edit, duplicate, delete, group, regroup and rename; the
// tree follows the store, so a change made anywhere shows without a reopen.
//
// The connection dialogs and the questions are the host's (TManageConnectionsHost); the window
// changes the store through the facade and shows what the store tells it afterwards.
//
// Threads: the main thread. The store's notifications arrive on any thread and only queue a
// refresh of the tree onto the window. The cloud commands talk to the service on a worker; their
// outcome comes back to the window while it lives.
#pragma once

#include "forms/BaseForm.h"

#include <QPersistentModelIndex>
#include "model/NotificationHandlers.h"

#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTimer;
class QTreeView;
class TCMBase;
class TCMCloud;
class TCMContext;
class TCMProject;
class TConnectionTreeModel;
class TManageConnectionsHost;

class TManageConnectionsForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TManageConnectionsForm)
public:
  // project: the local project whose connections the window manages.
  TManageConnectionsForm(TManageConnectionsHost& host, TDeverirHandle project, QWidget* owner = nullptr);
  ~TManageConnectionsForm() override;

  // Fills the tree and selects the object of handleToSelect (nil or not shown: the first row).
  // With dblClickApply a double-click on a connection closes the window with OK, so that a
  // caller can pick one; with editSelectedServerAfterShow the connection dialog opens on the
  // selected connection once the window shows.
  void PrepareShow(TDeverirHandle handleToSelect, bool dblClickApply, bool editSelectedServerAfterShow);
  // Before PrepareShow: the tree holds the context's signed-in clouds with their projects beside
  // the local project, and the cloud commands are offered.
  void ShowClouds(TCMContext* context);
  // The selected connection; nil when the selection is none or no connection.
  TDeverirHandle SelectedServerHandle() const;
  void ApplyTheme() override;

  void OnProjectObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);

  TConnectionTreeModel* Model() const { return FModel; }
  QTreeView* Tree() const { return vtConns; }
  // The right-click menu as it stands for the selection (items shown and enabled).
  QMenu* PreparedRightClickMenu();
  QMenu* PreparedNewMenu();
  // The value shown in the information pane's row of that caption (without ":"); empty when the
  // visible pane has no such row.
  QString InformationValue(const QString& caption) const;
  QString VisiblePaneTitle() const;

  void SelectNodeByHandle(TDeverirHandle handle);

  // The rows whose work runs on a worker show a turning spinner instead of their icon until it
  // is over; the frame of the spinner they show (from 0), -1 when the row shows its own icon.
  void StartLoadingAnimation(TDeverirHandle handle);
  void StopLoadingAnimation(TDeverirHandle handle);
  int LoadingFrameOf(TDeverirHandle handle) const;
  bool IsAnimating() const;

  QAction* acNewConnection;
  QAction* acEditConnection;
  QAction* acDeleteConnection;
  QAction* acDuplicateConnection;
  QAction* acRefreshConnections;
  QAction* acNewVirtualGroup;
  QAction* acDeleteVirtualGroup;
  QAction* acRenameVirtualGroup;
  QAction* acExcludeFromVirtualGroup;
  QAction* acNewProject;
  QAction* acDeleteProject;
  QAction* acQuitProject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void DoShow() override;

private:
  struct TInfoPane;

  void BuildLayout();
  void BuildActions();
  void BuildMenus();
  TInfoPane& AddInfoPane(const QString& title, const QStringList& captions);
  void SetLocalization();

  void ReloadTree();
  void ResolvePendingSelection();
  TCMBase* SelectedObject() const;
  template <class T>
  T* Selected() const;
  // The project and the group that the selection stands in or is (the window's project when the
  // selection stands in none), and the cloud above it.
  TDeverirHandle SelectedProjectHandle() const;
  TDeverirHandle SelectedGroupHandle() const;
  TCMCloud* SelectedCloud() const;
  TCMProject* ProjectOfHandle(TDeverirHandle handle) const;
  void UpdateInformationPanes();
  void ClearInformationPanes();
  void ShowPane(TInfoPane& pane, const QStringList& values, const QList<bool>& rowsShown = {});

  void NewConnection();
  void EditConnection();
  void DuplicateConnection();
  void DeleteConnection();
  void NewVirtualGroup();
  void DeleteVirtualGroup();
  void RenameVirtualGroup();
  void ExcludeFromVirtualGroup();
  // Into a group or out of it within the connection's project; a copy into another project.
  void MoveConnection(TDeverirHandle server, TDeverirHandle place);
  void CopyServer(TDeverirHandle server, TDeverirHandle place);
  void NewProject();
  void DeleteProject(bool quit);
  void SyncCloudConnections();
  // Runs call on a worker and then, on the window while it lives, done with its outcome and, for a
  // failure, the core library's words for it.
  // The call runs on a worker while the row of spinning (nil: none) shows the spinner; done runs
  // afterwards on this thread while the window lives.
  void RunOnWorker(std::function<bool()> call, std::function<void(bool ok, const QString& message)> done,
                   TDeverirHandle spinning = 0);
  void RepaintRowOf(TDeverirHandle handle);
  // The cloud's lists read again from its service, on a worker; its failure told when report (a
  // refresh the user asked for; the one after a command only brings the tree up to date, and a
  // command that follows may have changed the lists while it read them).
  void ResyncCloud(TDeverirHandle cloud, bool report);
  void RenameObject(TDeverirHandle object, const QString& name);
  void UpdateRightClickMenu();
  void UpdateNewMenu();
  // The delete question about an object; true when confirmed.
  bool AskDelete(const TCMBase& object);
  // Deletes the selected object of that kind once the user confirmed; failure names it by %1.
  template <class T>
  void DeleteSelected(const QString& failure);
  void ReportFailure(const QString& message);

  TManageConnectionsHost& FHost;
  TDeverirHandle FProject;
  TCMContext* FContext = nullptr;
  TConnectionTreeModel* FModel;
  QSortFilterProxyModel* FFilter;
  bool FDblClickApply = false;
  bool FEditSelectedServerAfterShow = false;
  // Objects the store has not shown yet: selected (or, for a group, edited) once it does.
  TDeverirHandle FServerHandleToFocus = 0;
  TDeverirHandle FVGroupHandleToRename = 0;
  // The spinner: the rows that show it, each as often as work of it runs, and the ticks so far.
  QList<TDeverirHandle> FLoadingAnimationNodes;
  QTimer* tiRefreshAnimate = nullptr;
  int FAnimateTicks = 0;
  // A drag held over a collapsed row: that row, and the wait after which it opens.
  QPersistentModelIndex FNodeWaitingExpand;
  QTimer* FExpandWait = nullptr;
  void DragHeldOver(const QPoint& point);

  QWidget* plMain;
  QSplitter* Splitter1;
  QLineEdit* beTextFilter;
  QTreeView* vtConns;
  QStackedWidget* plConnectionRight;
  std::vector<std::unique_ptr<TInfoPane>> FPanes;
  TInfoPane* plConnInfo = nullptr;
  TInfoPane* plProjectInfo = nullptr;
  TInfoPane* plVGroupInfo = nullptr;
  TInfoPane* plCloudInfo = nullptr;
  QWidget* plBottom;
  QWidget* PanelSeparator;
  QToolButton* btNew;
  QLabel* laNewConnectionMessage;
  QPushButton* btClose;
  QMenu* PopupRightClick;
  QMenu* PopupNew;
  QMenu* miManageGroup;
  QMenu* miMoveTo;
  QAction* miSubNewVirtualGroup;
  QAction* miPopupNewNewConnection;
  QAction* miPopupNewNewVirtualGroup;
  QAction* miPopupNewNewProject;
};
