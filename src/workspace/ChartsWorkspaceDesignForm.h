// The workspace window: the program's visible top-level window, one per open workspace or one
// showing the start page. It opens a workspace file on a worker through the core library's
// charts-workspace form service, lists the workspace's charts and dashboards, opens their design
// tabs, follows the core library's notifications and keeps each workspace's active tab across
// runs. Another instance knows a running one by its caption, which always ends with the
// application title.
//
// Threads: the window lives on the main thread. Its workers capture the handles they need and
// the window's form id; every step they hand back first asks IsFormIDAlive. Notification
// handlers run on the posting thread, copy what they need and queue their work.
#pragma once

#include "chart/ChartsChartRelations.h"
#include "forms/WindowBaseForm.h"
#include "model/NotificationHandlers.h"
#include "workspace/ChartsFormSessionInfo.h"
#include "workspace/ChartsObjectList.h"
#include "workspace/ChartsWorkspaceBottomBars.h"
#include "workspace/ChartsWorkspaceDesignerHost.h"
#include "workspace/CustomWDialogForm.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QTreeView;
class TCMChartsObject;
class TCMChartsWorkspace;
class TChartsChartDesignForm;
class TChartsDashboardDesignForm;
class TChartsDesignTabForm;
class TChartsObjectInfoFrame;
class TInfoPage;
class TInfoPageControlFrame;
class TNotificationBar;
class TDeverirRkSmartTabs;
class TEnableDisableBookmark;
class TStartupScreenFrame;

class TChartsWorkspaceDesignForm : public TWindowBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsWorkspaceDesignForm)
public:
  explicit TChartsWorkspaceDesignForm(QWidget* owner = nullptr);
  ~TChartsWorkspaceDesignForm() override;

  bool IsWorkspaceWindow() const override { return true; }

  // Routing of an open request (a window already showing the file comes to the front).
  void OpenWorkspaceFile(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample);
  // Routing of a workspace object (a window already showing it comes to the front).
  void OpenWorkspaceObject(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo);
  void PrepareShowLibCC(TDeverirHandle objectHandle, const QString& externalWorkspacePath, TDeverirHandle parentHandle,
                        TDeverirHandle hJumpFollowUpInfo, bool isOpenSample, bool closeFormIfFetchError);
  void ShowStartupPanel();
  void ShowWorkspacePanel();
  // Stored position, else a size that suits the screen; 20 right of and below the previous window.
  void PlaceWorkspaceWindow(QWidget* previousWindow);
  void CloseWorkspace();
  void ClearWorkspace();
  // Resets the window and prepares it again on the workspace object (after a cloud conflict).
  void ReopenWorkspace(TDeverirHandle objectHandle);

  // The path of the shown workspace when it is an external file; empty otherwise.
  QString ExternalFilePath() const;
  bool IsSampleWorkspace() const;
  bool IsPreparingWorkspace() const { return FPreparingWorkspace; }
  bool IsStartPageShown() const;
  TDeverirHandle GetContextObjectHandle() override;

  // The object list.
  void RefreshObjectList();
  const QList<TCMChartsObject*>& ObjectList() const { return FObjectList; }
  TChartsObjectListModel* ObjectListModel() const { return FListModel; }
  QTreeView* ListView() const { return lvMain; }
  void ViewSort();
  void SelectObjectByHandle(TDeverirHandle handle);
  TDeverirHandle ObtainSelectedObjectHandle() const;
  void OpenSelectedObject();
  void SetSearchText(const QString& text);
  void ShowListView(bool focus);
  void ShowGridView(bool focus);
  void ColumnClicked(TChartsListViewColumn column);
  TChartsListViewColumn SortColumn() const { return FColumnSort; }
  TSortOrder SortOrder() const { return FColumnSortOrder; }

  // The design tabs.
  TDeverirRkSmartTabs* Tabs() const { return DeverirRkSmartTabs; }
  int FindTabIndexOfObject(TDeverirHandle handle) const;
  void OpenChartObject(TDeverirHandle handle);
  void OpenDashboardObject(TDeverirHandle handle);
  void OpenDataSourceObject(TDeverirHandle handle);
  void CloseForm(int tabIndex);
  void SaveOpenedTabs();
  void RestoreOpenedTabs();
  bool ObtainWorkspaceRegistryKey(QString& key);
  QStringList ObtainDashboardList();

  // The window-wide action; nil for one this window does not have (acSaveToFile, acHelp, ...).
  QAction* Action(TWindowAction action) const;
  // The memory of the editor windows opened from this window.
  TChartsFormSessionInfoSaveLoadManager& ChartsFormSessionInfoSaveLoadManager()
  {
    return FChartsFormSessionInfoSaveLoadManager;
  }

  // A link found in the workspace (a dashboard's open-URL event): only web addresses (http,
  // https) go to the desktop; anything else opens nothing, so a workspace cannot start programs.
  // Answers whether it was handed on.
  bool OpenURL(const QString& url);

  // Notification handlers (the posting thread).
  void OnChartsChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnRecoveryCenterRecovered(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoInfoChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoBegin(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoEnd(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectClosed(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectListFetched(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectContentUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectSnapshotted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsWorkspaceCompatibleStateChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsDataSourceBeginOperation(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsUIResponseRequired(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsUIResponseCompleted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void*, void*);

  // The core library's UI responses: the icon and the way of showing each response type.
  enum class TUIResponsePresentation { ErrorBar, Overlay, Modeless, Modal };
  static int UIResponseIcon(int32_t responseType);
  static TUIResponsePresentation UIResponsePresentation(int32_t responseType);
  // The open UI-response dialog, at most one; nil when none.
  TCustomWDialogForm* CustomDialog() const { return FCustomDialog; }

  // The bars of the bottom area: the workspace changed where it is kept, the workspace holds
  // what this version can use only in part, and the settings cannot be saved.
  TNotificationBar* NotificationBarReload() const { return FBottomBars->ReloadBar(); }
  TNotificationBar* NotificationBarCompatible() const { return FBottomBars->CompatibleBar(); }
  TNotificationBar* NotificationBarSettings() const { return FBottomBars->SettingsBar(); }
  bool IsReloadBarShown() const { return FBottomBars->IsReloadBarShown(); }
  bool IsCompatibleBarShown() const { return FBottomBars->IsCompatibleBarShown(); }
  bool IsSettingsBarShown() const { return FBottomBars->IsSettingsBarShown(); }
  void ShowReloadBar() { FBottomBars->ShowReloadBar(); }
  void UpdateCompatibleStateBar();

  // Menus, computed when the user enters them.
  QMenuBar* MainMenuBar() const { return ActionMainMenuBar; }
  void ActionMainMenuBarEnterMenuLoop();
  QMenu* PopupMainMenu() const { return PopupMain; }
  void PopupMainPopup();
  // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous dashboard of an active dashboard tab.
  void NextDashboardPage();
  void PreviousDashboardPage();
  void UpdatePrintEntries(int activeTab);

  // Commands.
  void Undo(bool redo);
  void CopyObjects();
  void PasteObjects();
  const QList<TDeverirHandle>& CopiedObjects() const { return FCopiedObjects; }

  // The information pane: what is selected in the list.
  void ViewSelectItem();
  TInfoPageControlFrame* InfoPageControl() const { return plInfoPageControl; }
  TChartsObjectInfoFrame* ObjectInfoFrame() const { return FObjectInfoFrame; }
  TInfoPage* UsingInfoPane() const { return FVTUsingInfoPane; }
  TInfoPage* UsedByInfoPane() const { return FVTUsedByInfoPane; }
  QTreeView* UsedByTree() const { return FVTUsedBy; }
  QTreeView* UsingTree() const { return FVTUsing; }
  QMenu* DependencyTreeMenu() const { return FDependencyTreeRightClickMenu; }

  // The dependency trees shown as one flat list of every object (the default) or as trees.
  bool IsFlattenTree() const { return FIsFlattenTree; }
  void SetIsFlattenTree(bool value);
  void RebuildObjectRelationTrees();
  void DependencyTreePopup(QTreeView* tree);

protected:
  void BuildTitleCaption() override;
  void SetupControls() override;
  void ClearAskTexts() override;
  void AfterObjectRelatedProperties() override;
  int32_t ObjectTypeIndex() override;
  void PrepareShowCompleted() override;
  void ApplyTheme() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Escape must not close a top-level window that is a dialog underneath.
  void reject() override {}

private:
  void FormCreate();
  void CreateStartupScreen();
  // A window-wide action with its name, caption and shortcut, added to the window.
  QAction* NewWindowAction(TWindowAction id, const QString& caption, const QKeySequence& shortcut,
                           std::function<void()> execute);
  void CreateActions();
  // Remembers the open tabs, clears the workspace and lets its form service go.
  void ReleaseWorkspace();
  void CreateMenus();
  void CreateWorkspaceView();
  void CreateHeaderButtons();
  void SetLocalization();
  void UpdateWorkspaceActions();
  void ShowLoadingPanel();
  void HideLoadingPanel();
  void RegisterObservers(const QStringList& names, TDeverirHandle subject);
  void LockForPreparation();
  void UnlockAfterPreparation();
  void PreparationFailed(bool closeFormIfFetchError);
  void PreparationFetched();
  void PreparationFinished();
  void FormCloseQuery(QCloseEvent* event, bool closeAll);
  void ConfirmDiscardAndClose();
  void FreeObjectList();
  void RemoveObjectFromList(TDeverirHandle handle);
  void FilterButtonClick(QToolButton* button);
  TChartsListViewColumnTypeSet ObtainWorkspaceViewFilterMask() const;
  void RebuildListColumns();
  void FillViews();
  QAbstractItemView* VisibleView() const;
  void DockDesignForm(TChartsDesignTabForm* form);
  TChartsDesignTabForm* OpenDesignTab(int kind, TDeverirHandle handle);
  void CloseTabOfObject(TDeverirHandle handle);
  void CloseDesignTab(int index);
  void DesignFormControlChange();
  void TabChanged();
  void SaveWorkspaceSortSettings();
  void UpdateStatusBarText();
  void SearchTimer();
  void acOpenLocalWorkspaceExecute();
  void acOpenSampleWorkspaceExecute();
  // The what's-new feature tour, from its first card.
  void acWhatsNewExecute();
  void acCloseWorkspaceExecute();
  void acCloseExecute();
  void acShowRightPanelExecute();
  void acCloseAllTabsExecute();

  struct TUIResponseRecord {
    int32_t responseType = 0;
    QString title;
    QString msg;
    QString url;
    QString checkBoxMsg;
    bool checkBoxDefault = false;
    int32_t defaultActionIndex = -1;
    TDeverirHandle chartObj = 0;
    int iconName = 0;
    QList<QPair<QString, TDeverirHandle>> actions;
  };
  void ShowUIResponse(const TUIResponseRecord& record);
  void ShowUIResponseErrorBar(const TUIResponseRecord& record);
  void ShowUIResponseOverlay(const TUIResponseRecord& record);
  void ShowUIResponseDialog(const TUIResponseRecord& record);
  void CompleteUIResponse(TDeverirHandle object, int32_t flags);
  TChartsChartDesignForm* ChartDesignOfTab(int index) const;
  TChartsDashboardDesignForm* DashboardDesignOfTab(int index) const;
  void ReloadWorkspaceFromServer();
  void CreateInfoPane();
  void ObjectRelationFetched(TDeverirHandle relation, TDeverirHandle object);
  void FillDependencyTree(QTreeView* tree, TInfoPage* page, const TChartsObjectRelationNode& root, bool usingSide,
                          const QString& emptyText);
  void OpenDependencyRowObject(TDeverirHandle handle);
  void CreateMenuActions();
  void acClearAllPasswordsExecute();
  void acClearPasswordsExecute();
  void acOpenURIExecute();
  void acClearAllRecentsExecute();
  void acStartupScreenExecute();
  void acOpenRecentExecute(TDeverirHandle recent);

  // The queued main-thread step of a handler, run only while the window lives.
  void QueueIfAlive(std::function<void(TChartsWorkspaceDesignForm*)> step);

  // Controls.
  QMenuBar* ActionMainMenuBar = nullptr;
  QWidget* plLoading = nullptr;
  QLabel* laLoading = nullptr;
  QWidget* plStartup = nullptr;
  TStartupScreenFrame* FStartupScreenFrame = nullptr;
  QWidget* plMain = nullptr;
  TDeverirRkSmartTabs* DeverirRkSmartTabs = nullptr;
  QWidget* plDockHost = nullptr;
  QWidget* plWorkspace = nullptr;
  QWidget* plHeaderView = nullptr;
  QWidget* plRight = nullptr;
  QTreeView* lvMain = nullptr;
  QListView* FGridView = nullptr;
  QLabel* plGuideline = nullptr;
  QToolButton* FWorkspaceShowAllButton = nullptr;
  QToolButton* FWorkspaceShowDataSourceButton = nullptr;
  QToolButton* FWorkspaceShowChartButton = nullptr;
  QToolButton* FWorkspaceShowDashboardButton = nullptr;
  QToolButton* FWorkspaceShowParameterButton = nullptr;
  QToolButton* FWorkspaceRefreshAllButton = nullptr;
  QToolButton* btSearch = nullptr;
  QLineEdit* beSearch = nullptr;
  QStatusBar* TntStatusBar1 = nullptr;
  QLabel* laStatus = nullptr;
  QToolButton* btListView = nullptr;
  QToolButton* btGridView = nullptr;
  QToolButton* btRightPanel = nullptr;
  QMenu* PopupTab = nullptr;
  QMenu* PopupMain = nullptr;
  QMenu* FFileMenu = nullptr;
  QMenu* FOpenRecentMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  // The File menu's print entries, shown while a chart or dashboard tab is active.
  QAction* FPrintSeparator = nullptr;
  QAction* FPrintAsItem = nullptr;
  TChartsWorkspaceBottomBars* FBottomBars = nullptr;
  TInfoPageControlFrame* plInfoPageControl = nullptr;
  TChartsObjectInfoFrame* FObjectInfoFrame = nullptr;
  QTreeView* FVTUsing = nullptr;
  QTreeView* FVTUsedBy = nullptr;
  TInfoPage* FObjectInfoGeneralPane = nullptr;
  TInfoPage* FVTUsingInfoPane = nullptr;
  TInfoPage* FVTUsedByInfoPane = nullptr;
  TInfoPage* FOldActiveInfoPane = nullptr;
  QPointer<TCustomWDialogForm> FCustomDialog;
  QMenu* FDependencyTreeRightClickMenu = nullptr;
  bool FIsFlattenTree = true;
  std::optional<TChartsObjectRelationNode> FObjectRelationUsingNode;
  std::optional<TChartsObjectRelationNode> FObjectRelationUsedByNode;
  QList<TDeverirHandle> FCopiedObjects;
  bool FIsOpeningURIDialog = false;
  int FPreviousActiveTab = 0;
  QTimer tiSearch;
  QTimer FSavePosTimer;

  TChartsObjectListModel* FListModel = nullptr;
  QList<TChartsLvMainColumnItem> FLvMainColumnItems;
  QList<TCMChartsObject*> FObjectList;
  TChartsListViewColumn FColumnSort = lcNone;
  TSortOrder FColumnSortOrder = sortOrderNone;
  TDeverirHandle FChartsHandle = 0;
  TDeverirHandle FParameterCollectionHandle = 0;
  int32_t FUndoCount = 0;
  int32_t FRedoCount = 0;
  bool FUndoBegun = false;
  bool FRecovered = false;
  int FShowTabAtIndex = -1;
  bool FCanCloseNow = false;
  bool FFirstActive = true;
  bool FMaximizeNeeded = false;
  bool FPreparingWorkspace = false;
  bool FReopeningWorkspace = false;
  bool FCloseAll = false;
  std::unique_ptr<TEnableDisableBookmark> FPreparationBookmark;
  TChartsFormSessionInfoSaveLoadManager FChartsFormSessionInfoSaveLoadManager;
  // What the designers in the window's tabs may ask of it.
  TChartsWorkspaceDesignerHost FDesignerHost{*this};
};

// The current workspace window: the one created or activated last; nil when none lives.
TChartsWorkspaceDesignForm* CurrentWorkspaceForm();

// Creates, places and shows a new window; on the start page, or opening a file or the sample.
TChartsWorkspaceDesignForm* OpenNewWorkspaceForm(bool startUp, const QString& filePath, bool isOpenSample);
// A new window showing the start page; from then on the shell's open requests go to the current
// window (those made before are carried out now). Main thread.
void OpenStartupWorkspaceForm();
void OpenWorkspaceFileInNewForm(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample);
// The current window's OpenWorkspaceFile; nothing when there is no window.
void OpenWorkspaceFileInCurrentForm(const QString& filePath, TDeverirHandle hJumpFollowUpInfo);
