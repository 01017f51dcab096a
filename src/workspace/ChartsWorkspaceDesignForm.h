// The workspace window: the program's visible top-level window, one per open workspace or one
// showing the start page. Its controllers open and close the workspace on a worker through the
// core library's charts-workspace form service (TChartsWorkspaceOpening), follow the core
// library's notifications (TChartsWorkspaceNotifications), list the workspace's charts and
// dashboards (TChartsWorkspaceObjectList), describe the selected one (TChartsWorkspaceInfoPane),
// open the design tabs and keep each workspace's active tab across runs (TChartsWorkspaceTabs),
// show the UI responses (TChartsWorkspaceUIResponses), undo, copy and paste
// (TChartsWorkspaceEditing), fill the menus (TChartsWorkspaceMenus), print and export
// (TChartsWorkspacePrinting) and show the bottom bars (TChartsWorkspaceBottomBars). The window
// lays them out and wires their signals. Another instance knows a running one by its caption,
// which always ends with the application title.
//
// Threads: the window lives on the main thread. Its controllers' workers capture the handles they
// need and the window's form id; every step they hand back first asks IsFormIDAlive.
#pragma once

#include "forms/WindowBaseForm.h"
#include "shell/ConnectionDialogs.h"
#include "forms/ChartsFormSessionInfo.h"
#include "workspace/ChartsObjectList.h"
#include "workspace/ChartsWorkspaceBottomBars.h"
#include "workspace/ChartsWorkspaceCloudConflict.h"
#include "workspace/ChartsWorkspaceDesignerHost.h"
#include "workspace/ChartsWorkspaceEditing.h"
#include "workspace/ChartsWorkspaceInfoPane.h"
#include "workspace/ChartsWorkspaceMenus.h"
#include "workspace/ChartsWorkspaceNotifications.h"
#include "workspace/ChartsWorkspaceObjectList.h"
#include "workspace/ChartsWorkspaceOpening.h"
#include "workspace/ChartsWorkspaceTabs.h"
#include "workspace/ChartsWorkspaceUIResponses.h"
#include "workspace/CustomWDialogForm.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QTreeView;
class TCMChartsObject;
class TCMChartsWorkspace;
class TChartsChartDesignForm;
class TChartsDashboardDesignForm;
class TChartsCloudAccountArea;
class TChartsNarrowSplitter;
class TChartsDesignTabForm;
class TChartsObjectInfoFrame;
class TChartsWorkspacePrinting;
class TChartsWorkspaceHelp;
class TInfoPage;
class TInfoPageControlFrame;
class TNotificationBar;
class TReadOnlyNote;
class TDeverirRkSmartTabs;
class TStartupScreenFrame;

class TChartsWorkspaceDesignForm : public TWindowBaseForm, private TChartsWorkspaceOpeningHost {
  Q_OBJECT
public:
  explicit TChartsWorkspaceDesignForm(QWidget* owner = nullptr);
  ~TChartsWorkspaceDesignForm() override;

  bool IsWorkspaceWindow() const override { return true; }

  // Opening and closing the workspace.
  TChartsWorkspaceOpening* Opening() const { return FOpening; }
  void OpenWorkspaceFile(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample)
  {
    FOpening->OpenWorkspaceFile(filePath, hJumpFollowUpInfo, isOpenSample);
  }
  void OpenWorkspaceObject(TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo)
  {
    FOpening->OpenWorkspaceObject(workspace, hJumpFollowUpInfo);
  }
  QString ExternalFilePath() const { return FOpening->ExternalFilePath(); }
  bool IsSampleWorkspace() const { return FOpening->IsSampleWorkspace(); }
  bool IsPreparingWorkspace() const { return FOpening->IsPreparing(); }
  // The panel shown while a workspace loads.
  QWidget* LoadingPanel() const { return plLoading; }
  void ShowStartupPanel();
  void ShowWorkspacePanel();
  // Stored position, else a size that suits the screen of the previous window (of the window in
  // front without one; with neither, the size stays), centred; 20 right of and below the previous
  // window.
  void PlaceWorkspaceWindow(QWidget* previousWindow);
  // The size at 96 dpi of a window with no stored position on a monitor of that size; none when
  // the monitor is too small for it and the window opens maximised.
  static std::optional<QSize> DefaultWindowSize(QSize monitor);
  // Whether the window maximises at its first activation.
  bool MaximizeNeeded() const { return FMaximizeNeeded; }
  // The right pane's width, kept for every workspace when the window closes and given back when a
  // workspace is prepared; a stored width below the pane's least is raised to it.
  int RightPaneWidth() const;
  void SaveWorkspaceRightPaneSize() const;
  void LoadWorkspaceRightPaneSize();
  QWidget* RightPane() const { return plRight; }
  bool IsStartPageShown() const override;
  TDeverirHandle GetContextObjectHandle() override;
  // The start page; nil before the window made it.
  TStartupScreenFrame* StartPage() const { return FStartupScreenFrame; }

  // The object list.
  TChartsWorkspaceObjectList* Objects() const { return FObjects; }
  void RefreshObjectList() { FObjects->Refresh(); }
  const QList<TCMChartsObject*>& ObjectList() const { return FObjects->Objects(); }
  TChartsObjectListModel* ObjectListModel() const { return FObjects->Model(); }
  QTreeView* ListView() const { return FObjects->ListView(); }
  void SelectObjectByHandle(TDeverirHandle handle) { FObjects->SelectObjectByHandle(handle); }
  TDeverirHandle ObtainSelectedObjectHandle() const { return FObjects->SelectedHandle(); }
  void OpenSelectedObject() { FObjects->OpenSelectedObject(); }
  void SetSearchText(const QString& text) { FObjects->SetSearchText(text); }
  void ShowListView(bool focus) { FObjects->ShowListView(focus); }
  void ShowGridView(bool focus) { FObjects->ShowGridView(focus); }
  void ColumnClicked(TChartsListViewColumn column) { FObjects->ColumnClicked(column); }
  TChartsListViewColumn SortColumn() const { return FObjects->SortColumn(); }
  TSortOrder SortOrder() const { return FObjects->SortOrder(); }

  // The design tabs.
  TChartsWorkspaceTabs* DesignTabs() const { return FTabs; }
  TDeverirRkSmartTabs* Tabs() const { return FTabs->Strip(); }
  int FindTabIndexOfObject(TDeverirHandle handle) const { return FTabs->FindTabIndexOfObject(handle); }
  void OpenChartObject(TDeverirHandle handle);
  void OpenDashboardObject(TDeverirHandle handle);
  void OpenDataSourceObject(TDeverirHandle handle);
  void CloseForm(int tabIndex) { FTabs->CloseForm(tabIndex); }
  void SaveOpenedTabs();
  void RestoreOpenedTabs();
  bool ObtainWorkspaceRegistryKey(QString& key);
  QStringList ObtainDashboardList() const { return TChartsWorkspaceTabs::ObtainDashboardList(FObjects->Objects()); }

  // The window-wide action; nil for one this window does not have (acSaveToFile, acHelp, ...).
  QAction* Action(TWindowAction action) const;
  // New Data Source (its File menu entry is hidden in this program): the add-data-source wizard
  // over the open workspace, modal; nothing on the start page.
  void NewDataSource();
  // New Workspace (its File menu entry is hidden in this program): a new empty workspace of the
  // local project with its getting-started panel, in this window while it shows its start page and
  // is not opening a workspace, else in a new window.
  void acNewWorkspaceExecute();
  // The same wizard adding connections to a data source, those it has shown checked; false when
  // no workspace is open.
  bool AddConnectionsToDataSource(QWidget* owner, TDeverirHandle dataSource, const QList<TDeverirHandle>& checked);
  // The same wizard on its connection page editing one of the data source's connections in place;
  // edited: the data source took the saved settings. False when no workspace is open.
  bool EditDataSourceConnection(QWidget* owner, TDeverirHandle dataSource, TDeverirHandle server,
                                const QList<TDeverirHandle>& checked, bool& edited);
  // The picker of a connection to replace server with: the connections the workspace's data
  // sources use and the saved ones; chosen is nil when cancelled. False when no workspace is open.
  bool PickAnotherConnection(QWidget* owner, TDeverirHandle server, TDeverirHandle& chosen);
  // The commands whose menu entries this program hides. The creation dialogs, modal, nothing on
  // the start page; a new chart is proposed the data source of the data source or chart tab in
  // front.
  void acNewChartExecute();
  void acNewDashboardExecute();
  void acNewParameterExecute();
  // The object of the tab under the tab menu: renamed (a data source keeps its name), or
  // duplicated with its copy opened.
  void acRenameTabExecute();
  void acDuplicateTabExecute();
  // Asks the new name, starting from name; a name the core library refuses is asked again.
  void RenameChartsObjectForTab(TDeverirHandle object, const QString& name);
  // Duplicates the object and opens its copy (a parameter's copy, which has no designer, is only
  // listed); 0: the one selected row's object, not opened.
  void DuplicateObject(TDeverirHandle object);
  // The parameter dialog over one parameter (0: a new one), modal; forPresentation: a presentation
  // asks for the parameter's current value. Nothing while no workspace is open.
  void EditParameterObject(TDeverirHandle parameter, bool forPresentation);
  // The memory of the editor windows opened from this window.
  TChartsFormSessionInfoSaveLoadManager& ChartsFormSessionInfoSaveLoadManager()
  {
    return FChartsFormSessionInfoSaveLoadManager;
  }

  // A link found in the workspace (a dashboard's open-URL event): only web addresses (http,
  // https) go to the desktop; anything else opens nothing, so a workspace cannot start programs.
  // Answers whether it was handed on.
  bool OpenURL(const QString& url);

  // The core library's notifications about the workspace.
  TChartsWorkspaceNotifications* Notifications() const { return FNotifications; }
  TChartsWorkspaceCloudConflict* CloudConflict() const { return FCloudConflict; }

  // The core library's UI responses, and the open UI-response dialog (at most one; nil when none).
  TChartsWorkspaceUIResponses* UIResponses() const { return FUIResponses; }
  TCustomWDialogForm* CustomDialog() const { return FUIResponses->Dialog(); }

  // The bars of the bottom area: the workspace changed where it is kept, its file is gone, the
  // workspace holds what this version can use only in part, and the settings cannot be saved.
  TNotificationBar* NotificationBarReload() const { return FBottomBars->ReloadBar(); }
  TNotificationBar* NotificationBarFileGone() const { return FBottomBars->FileGoneBar(); }
  TNotificationBar* NotificationBarCompatible() const { return FBottomBars->CompatibleBar(); }
  TNotificationBar* NotificationBarSettings() const { return FBottomBars->SettingsBar(); }
  bool IsReloadBarShown() const { return FBottomBars->IsReloadBarShown(); }
  bool IsFileGoneBarShown() const { return FBottomBars->IsFileGoneBarShown(); }
  bool IsCompatibleBarShown() const { return FBottomBars->IsCompatibleBarShown(); }
  bool IsSettingsBarShown() const { return FBottomBars->IsSettingsBarShown(); }
  void ShowReloadBar() { FBottomBars->ShowReloadBar(); }
  void UpdateCompatibleStateBar();

  // Menus, computed when the user enters them.
  TChartsWorkspaceMenus* Menus() const { return FMenus; }
  QMenuBar* MainMenuBar() const { return FMenus->MenuBar(); }
  void ActionMainMenuBarEnterMenuLoop() { FMenus->EnterMenuLoop(); }
  QMenu* PopupMainMenu() const { return FMenus->ListMenu(); }
  void PopupMainPopup() { FMenus->FillListMenu(); }
  // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous dashboard of an active dashboard tab.
  void NextDashboardPage();
  void PreviousDashboardPage();
  // Printing and export of the active chart or dashboard tab.
  TChartsWorkspacePrinting* Printing() const { return FPrinting; }

  // Undo, redo, copy and paste.
  TChartsWorkspaceEditing* Editing() const { return FEditing; }
  const QList<TDeverirHandle>& CopiedObjects() const { return FEditing->CopiedObjects(); }

  // The information pane: what is selected in the list.
  TChartsWorkspaceInfoPane* InfoPane() const { return FInfoPane; }
  void ViewSelectItem();
  TInfoPageControlFrame* InfoPageControl() const { return FInfoPane->PageControl(); }
  TChartsObjectInfoFrame* ObjectInfoFrame() const { return FInfoPane->ObjectInfoFrame(); }
  TInfoPage* UsingInfoPane() const { return FInfoPane->UsingInfoPane(); }
  TInfoPage* UsedByInfoPane() const { return FInfoPane->UsedByInfoPane(); }
  QTreeView* UsedByTree() const { return FInfoPane->UsedByTree(); }
  QTreeView* UsingTree() const { return FInfoPane->UsingTree(); }
  QMenu* DependencyTreeMenu() const { return FInfoPane->DependencyTreeMenu(); }
  bool IsFlattenTree() const { return FInfoPane->IsFlattenTree(); }
  void SetIsFlattenTree(bool value) { FInfoPane->SetIsFlattenTree(value); }
  void DependencyTreePopup(QTreeView* tree) { FInfoPane->DependencyTreePopup(tree); }

signals:
  // The add-data-source wizard made a data source of the open workspace.
  void DataSourceAdded(TDeverirHandle dataSource);

protected:
  void BuildTitleCaption() override;
  // This window's title alone, without the other windows'.
  void BuildOwnTitleCaption();
  // The open workspace's name, or "Untitled"; the file it was read from, empty for none.
  QString TitleName() const;
  QString TitleFilePath() const;
  QString TitleProjectSuffix() const;
  QList<TChartsWorkspaceDesignForm*> OtherWorkspaceWindows() const;
  void SetupControls() override;
  void ClearAskTexts() override;
  int32_t ObjectTypeIndex() override;
  void ApplyTheme() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The pictures of Save and Switch Theme, for the theme.
  void UpdateActionImages();
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Escape must not close a top-level window that is a dialog underneath.
  void reject() override {}

private:
  void FormCreate();
  void ShowMaximizedFromTheStart();
  // What the opening controller asks of the window.
  TDeverirHandle NewFormService(TDeverirHandle parent) override;
  void ReleaseFormService() override;
  bool AskSaveDesignersBeforeClose(const std::function<void()>& closeAgain) override;
  void ShowWorkspaceTab() override;
  TCMChartsWorkspace* OpenWorkspace() const override;
  void SetCaptionStatus(const QString& status) override;
  void ListFetchedWorkspace(std::function<void()> listed) override;
  void ConnectOpening();
  // The workspace shows after it was read.
  void WorkspaceOpened(bool restoreTabs, bool recovered);
  // Everything the window's controllers show of the workspace goes.
  void ClearWorkspace();
  void CreateStartupScreen();
  // A window-wide action of the window itself.
  QAction* NewWindowAction(TWindowAction id, const QString& caption, const QKeySequence& shortcut,
                           std::function<void()> execute);
  void CreateActions();
  void CreateWorkspaceView();
  void SetLocalization();
  void UpdateWorkspaceActions();
  void ShowLoadingPanel();
  void HideLoadingPanel();
  static QWidget* ReferenceWindow();
  // The notifications go to the controllers that own what changed.
  void ConnectNotifications();
  // While an undo or redo runs, the menus, the tabs and the status bar take no input.
  void SetUndoRunning(bool running);
  // The designer of an object whose content was made or restored comes to the front.
  // An undo's page of a dashboard turns in the dashboard's tab.
  void ShowObjectContent(TDeverirHandle object, int kind, TDeverirHandle page);
  // The data source's tab comes to the front and applies its query editor's text.
  void ApplyDataSourceQuery(TDeverirHandle dataSource);
  void DesignFormControlChange();
  // The list's tab shows the right pane and gives the list the focus; a design tab hides the pane.
  void ActiveTabChanged(int active);
  void UpdateListStatusBar();
  void ApplyStoredRightPaneWidth();
  // The what's-new feature tour, from its first card.
  void acWhatsNewExecute();
  // The Switch Theme dialog on the workspace's dashboard workspace: on OK its charts and dashboards
  // take the theme chosen; the program's own theme stays.
  void acSwitchThemeExecute();
  void acShowRightPanelExecute();

  TChartsChartDesignForm* ChartDesignOfTab(int index) const { return FTabs->ChartDesignOfTab(index); }
  TChartsDashboardDesignForm* DashboardDesignOfTab(int index) const { return FTabs->DashboardDesignOfTab(index); }
  void CreateInfoPane();
  void OpenDependencyRowObject(TDeverirHandle handle);
  // The data source, chart or dashboard of the design tab; 0 for none.
  TDeverirHandle ObjectOfTab(int index) const;
  // A window on its start page comes to the front, else a new one opens.
  void acStartupScreenExecute();
  // The project whose saved connections the wizard offers to link: the workspace's owner, none
  // for a new workspace of the local project.
  TDeverirHandle ObtainWorkspaceOwner() const;

  // Controls.
  QWidget* plLoading = nullptr;
  QLabel* laLoading = nullptr;
  QWidget* plStartup = nullptr;
  TStartupScreenFrame* FStartupScreenFrame = nullptr;
  TChartsCloudAccountArea* FCloudAccountArea = nullptr;
  QWidget* plMain = nullptr;
  TChartsWorkspaceTabs* FTabs = nullptr;
  QWidget* plWorkspace = nullptr;
  QWidget* plRight = nullptr;
  TChartsNarrowSplitter* spRight = nullptr;
  // The right pane's stored width, until the workspace view is laid out to take it.
  std::optional<int> FStoredRightPaneWidth;
  // The width the user last gave the right pane (dragged, or restored), kept while it is hidden.
  int FRightPaneWidth = 0;
  TChartsWorkspaceObjectList* FObjects = nullptr;
  QStatusBar* TntStatusBar1 = nullptr;
  QLabel* laStatus = nullptr;
  // Says that the workspace's changes are not saved.
  TReadOnlyNote* laReadOnly = nullptr;
  QToolButton* btListView = nullptr;
  QToolButton* btGridView = nullptr;
  QToolButton* btRightPanel = nullptr;
  TChartsWorkspaceMenus* FMenus = nullptr;
  TChartsWorkspaceOpening* FOpening = nullptr;
  TChartsWorkspaceEditing* FEditing = nullptr;
  TChartsWorkspaceNotifications* FNotifications = nullptr;
  TChartsWorkspaceCloudConflict* FCloudConflict = nullptr;
  TChartsWorkspacePrinting* FPrinting = nullptr;
  TChartsWorkspaceHelp* FHelp = nullptr;
  TChartsWorkspaceBottomBars* FBottomBars = nullptr;
  TChartsWorkspaceInfoPane* FInfoPane = nullptr;
  TChartsWorkspaceUIResponses* FUIResponses = nullptr;
  QTimer FSavePosTimer;

  bool FFirstActive = true;
  bool FMaximizeNeeded = false;
  // The size the window wanted before the screen's free area capped it and the size it was
  // capped to, kept for its first activation, when its real frame is known; a window resized
  // since keeps its new size (Wanted invalid: nothing was capped).
  struct {
    QSize Wanted;
    QSize Capped;
  } FFit;
  TChartsFormSessionInfoSaveLoadManager FChartsFormSessionInfoSaveLoadManager;
  // What the designers in the window's tabs may ask of it.
  TChartsWorkspaceDesignerHost FDesignerHost{*this};
  // The connection dialog that the add-data-source wizard embeds.
  TConnectionDialogEditorFactory FConnectionEditors;
};

// The current workspace window: the one created or activated last; nil when none lives.
TChartsWorkspaceDesignForm* CurrentWorkspaceForm();

// Creates, places and shows a new window; on the start page, or opening a file or the sample.
TChartsWorkspaceDesignForm* OpenNewWorkspaceForm(bool startUp, const QString& filePath, bool isOpenSample);
// A new window showing the start page; from then on the shell's open requests go to the current
// window (those made before are carried out now). Main thread.
TChartsWorkspaceDesignForm* OpenStartupWorkspaceForm();
void OpenWorkspaceFileInNewForm(const QString& filePath, TDeverirHandle hJumpFollowUpInfo, bool isOpenSample);
// The current window's OpenWorkspaceFile; nothing when there is no window.
void OpenWorkspaceFileInCurrentForm(const QString& filePath, TDeverirHandle hJumpFollowUpInfo);
