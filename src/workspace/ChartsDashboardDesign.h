// The dashboard designer: a tab of the workspace window that shows one dashboard: the page
// thumbnails on the left, the current page drawn by the dashboard library in a view in the
// middle (with the text editor laid over it while a text object is edited), the add tools and the
// chart list above it, the information pane on the right and the status bar below. The data
// refresh and its interval timer run in the core library; the page and object commands go to the
// dashboard library. The core library's notifications about the dashboard's charts come back on
// other threads and are handed to the main thread, where the page is redrawn.
//
// Main thread only, except the notification handlers, which capture what they need and queue.
#pragma once

#include "chart/ChartsChartRelations.h"
#include "forms/DockableBaseForm.h"
#include "model/NotificationHandlers.h"
#include "widgets/ChartsDesignerHost.h"

#include "engine/CCDeverirConventions.h"
#include "engine/CMChartsTypes.h"
#include "workspace/CustomIntervalRefreshPopupEditForm.h"

#include "DeverirAbi.h"
#include "dv.h"

#include <QDateTime>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TUIResponseErrorBar;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class TChartsHeaderInfoPanel;
class TInfoPage;
class TInfoPageControlFrame;
class TOrvantaGeneralInfoFrame;
class TChartsNarrowSplitter;
class TChartsVTreeSmoothScroll;
class TControlFrame;
class TDashboardChartListPane;
class TDashboardChartListView;
class TDVWorkspace;
class THintPopoverInfo;
class THintPopoverManager;
class TNotificationBar;
class TPageContainer;
class TToolStripOverflow;
class TSelectItemForm;
class TVFView;

// The image file dialog's filter: every format a page's image takes, then the common ones alone.
QString DashboardImageFileFilter();

class TChartsDashboardDesignForm : public TDockableBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsDashboardDesignForm)
public:
  // Asked before pages are deleted; true goes ahead.
  using TConfirmDeletePages = std::function<bool(QWidget* parent, int count)>;
  // Asks for the image files that the image mode places; none cancels.
  using TAskImageFiles = std::function<QStringList(QWidget* parent)>;

  // host: what the tab may ask of the window that holds it, which outlives the tab.
  TChartsDashboardDesignForm(QWidget* owner, TChartsDesignerHost& host);
  ~TChartsDashboardDesignForm() override;

  // Lays the dashboard out in the library (through the core library), shows its first page and
  // starts listening to its charts' data. The rest of the preparation (opening the dashboard's
  // design, which reads its charts' data, its relations and the auto-refresh lists) runs on a
  // worker: meanwhile the caption starts with "Preparing - " and the design controls are disabled.
  void PrepareShow(TDVWorkspace* DVWorkspace, TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle DashboardHandle);
  bool IsPreparing() const { return !FStatusCap.isEmpty(); }
  // The caption: the status ("Preparing - ") and the dashboard's name; the tab shows it.
  void BuildTitleCaption();

  TDeverirHandle DVDashboardHandle() const { return FDVDashboardHandle; }
  TDeverirHandle DashboardHandle() const { return FDashboardHandle; }
  TVFView* VFView() const { return FVFView; }
  QListWidget* PageList() const { return FPageListFrame; }
  // The thumbnail of each page, in page order.
  QList<TPageContainer*> PageContainers() const;
  int CurrentPageIndex() const { return FCurrentPageIndex; }
  TDeverirHandle CurrentPage() const;
  QString PageInfoText() const;
  QString RefreshTimeText() const;
  QString RefreshButtonCaption() const;
  QString ZoomButtonCaption() const;
  bool IsZoomFit() const { return acZoomFit->isChecked(); }
  TCMChartsIntervalRefreshType IntervalType() const { return FIntervalType; }
  int64_t CustomIntervalValue() const { return FCustomIntervalValue; }
  TCMChartsIntervalRefreshTimeUnit CustomIntervalUnitType() const { return FCustomIntervalUnitType; }
  TConfirmDeletePages ConfirmDeletePages;
  TAskImageFiles AskImageFiles;

  // Shows the page at index (clamped) in the view and the list.
  void SetCurrentPage(int index);
  // Shows the page with that diagram handle (none: hides the view), leaving the view as it is for a
  // page the dashboard does not hold, and tells the host the designer changed (ControlChange).
  void SetActivePage(TDeverirHandle page);
  // The page list's keys: Home, End, previous (Page Up, Left, Up, Shift+Tab), next (Page Down,
  // Right, Down, Tab). Always handled.
  bool SelectPageByKey(int key, Qt::KeyboardModifiers shift);
  void MovePage(int sourceItemIndex, int targetItemIndex);
  // Thumbnails draw only while the page pane is shown.
  void SetShowLeftPanel(bool show);
  void SetShowRightPanel(bool show);

  // Zoom: 1 (100 %) shows the page at its own size in logical pixels; Fit (checked) keeps the
  // whole page in the view as the view changes. Choosing a step or 100 % turns Fit off, and so
  // does a zoom by hand (wheel, keys); the choice is kept in the settings for the next designer.
  double ObtainZoomPercent() const;
  void SetZoomPercent(int ZoomPercent);
  void ZoomFit();
  void ZoomReset();
  // The zoom steps, one step in or out from the current zoom.
  void ZoomStep(bool in);
  static const std::vector<int>& ZoomSteps();

  void NewPage();
  void DuplicatePage();
  // Asks first; removes the selected pages, never all of them, never with an empty list.
  void DeletePage();
  // Reads the dashboard's data again on a worker, only when it has data sources to read (the
  // refresh button is shown); the design controls are disabled meanwhile.
  void RefreshData();
  bool DesignControlsEnabled() const;
  void StartPresentation();
  void PresentFromFirstPage();
  // The entries the workspace window's View menu shows for this tab, brought up to date: the two
  // panes, Refresh Data (while there is something to read again), Present, and Focus Mode (F11),
  // kept hidden with its separator and checked while the tab is in focus mode.
  QList<QAction*> ObtainViewActionClients();
  void PresentFromCurrentPage();

  // Auto refresh: the menu of the interval types, the choice, and the caption of the refresh
  // button. Custom opens the interval popup under the refresh button.
  void ApplyIntervalRefreshChoice(TCMChartsIntervalRefreshType type);
  void LoadIntervalRefreshConfig();
  void UpdateRefreshButtonCaption();
  TCustomIntervalRefreshPopupEditForm* CustomIntervalPopup() const { return FCustomIntervalPopup; }
  static QString IntervalRefreshText(TCMChartsIntervalRefreshType type, int64_t value,
                                     TCMChartsIntervalRefreshTimeUnit unit);

  // Insertion modes (0 select, 32 text, 33 image, 34 to 50 shapes, 52 tile layer) and the add
  // tools of the tool strip.
  void SetDiagramMode(int32_t mode);
  void DiagramModeStart(int32_t mode);
  void DiagramModeEnd(int32_t mode, void* VFPoint);
  void SelectItemCallback(int tag);
  int32_t LastMode() const { return FLastMode; }
  void ToggleAddChart();
  void ToggleAddLabel(bool down);
  void ToggleAddTileLayer(bool down);
  void AddImage();
  TSelectItemForm* ShowShapePicker();
  QToolButton* AddLabelButton() const { return ToggleAddLabelButton; }
  QToolButton* AddImageButton() const { return ToggleAddImageButton; }
  QToolButton* AddShapeButton() const { return ToggleAddShapeButton; }
  QToolButton* AddTileLayerButton() const { return ToggleAddTileLayerButton; }
  QToolButton* AddChartButton() const { return ToggleAddChartButton; }

  // In-place text editing that the dashboard library asks for (through the workspace events).
  void ShowEditorCallback(const TDVEditObjectPropertyInfo& info);
  void EndShowEditor();
  // Commits the text when commit is true, else cancels; nothing while no edit runs.
  void EndTextEdit(bool commit);
  QPlainTextEdit* TextEditor() const { return FMemo; }

  // The chart list above the page: the workspace's charts with a tick on those the dashboard
  // shows; the selected ones are added to the current page. Ticking a chart adds it to the current
  // page, taking its tick off takes it off every page of the dashboard.
  void ShowChartList();
  void HideChartList();
  bool ChartListVisible() const;
  TDashboardChartListView* ChartList() const { return FChartListFrame; }
  TDashboardChartListPane* ChartListPane() const { return FChartListPane; }
  void RefreshChartList();
  void AddSelectedChartsToDashboard();
  void EditSelectedChart();

  // The refresh button's hint: "Data Refresh Time: " and how long ago the data sources were
  // last read (updateTime in Unix seconds, UTC; below 1 for never).
  static QString RefreshTimeHint(int64_t updateTime, const QDateTime& now);
  // The page list's menu as it opens over the item at row (-1: the blank area).
  QMenu* PageListMenu(int row);

  TDeverirHandle GetShortCutVariant() override;
  void ApplyTheme() override;
  // The dashboard's tour type; the designer itself never shows a tour.
  TFeatureTourType GetFeatureTourType() override;
  void ShowFeatureTour(bool skipFinished, bool restart) override;
  // On a screen of another density the chart list's pictures are drawn again for it.
  void ScaleForPPI(int NewPPI) override;
  // An edit still in a box of the property panel goes to the dashboard.
  void PostPendingChanges() override;
  // Charts dragged from the chart list onto the page land at the drop point (view coordinates).
  bool DropChartsOnDiagram(const QPoint& at);
  bool ShouldShowShortCutOverlay() override { return true; }

  // View settings of the designer, kept under the charts settings key.
  void SetViewSetting(const QString& name, bool on);
  bool ViewSetting(const QString& name) const;
  // The hidden command of a setting, checked as the setting is.
  QAction* ViewSettingAction(const QString& name) const;
  static const QStringList& ViewSettingNames();
  // The object list's order: the check of its three hidden commands (exactly one checked), and
  // the user's choice of one, which goes to the host.
  void UpdateObjectListSortBy(TDVDashboardObjectListSortBy sortBy);
  void SetObjectListSortBy(TDVDashboardObjectListSortBy sortBy);
  QAction* ObjectListSortAction(TDVDashboardObjectListSortBy sortBy) const { return FSortByActions.value(sortBy); }

  // The core library's request for the user's attention about this dashboard (the workspace
  // window calls them): an error bar below the page with one button per response action.
  using TErrorBarAction = QPair<QString, TDeverirHandle>;
  void UpdateNotificationBarError(const QString& AMessage, const QString& AUrl, const QString& AUrlCaption,
                                  const QList<TErrorBarAction>* AActionList);
  void CloseNotificationBarError();
  TNotificationBar* NotificationBarError() const;
  QWidget* ErrorBarPanel() const;

  // The dashboard's property panel (in plChartProperties, which stays hidden); nil when the core
  // library describes none.
  TControlFrame* ControlFrame() const;
  // The designer's one-time hints (the property pane's tour hints).
  THintPopoverManager* HintPopoverManager() const { return FHintPopoverManager; }
  // The hint of a tour-hint id of the property pane: "parameter_property_pane" points the user at
  // the parameters once; nil for any other id.
  static std::unique_ptr<THintPopoverInfo> ObtainTourHintInfo(const QString& tourHintID);
  QWidget* ChartPropertiesPanel() const { return plChartProperties; }
  QWidget* DashboardGeneralPanel() const { return plDashboardGeneral; }
  QLabel* DashboardGeneralRefreshDataLabel() const { return laDashboardGeneralRefreshData; }

  // Information panes: the page control on the right holds the general page; its title header
  // names the dashboard while another page is active.
  void RefreshHeaderInfo();
  void RefreshGeneralInfo();
  QString HeaderInfoText() const;
  QStringList GeneralInfoLines() const { return FGeneralInfoLines; }
  TInfoPageControlFrame* InfoPageControl() const { return plInfoPageControl; }
  TChartsHeaderInfoPanel* HeaderInfoPane() const { return FHeaderInfoPane; }
  TInfoPage* GeneralInfoPane() const { return FGeneralInfoPane; }

  // The objects the dashboard uses, from the relations the core library reported last: flat (each
  // object once) or nested, as the host's flatten choice says; data sources, then charts, then
  // dashboards, each in natural order of names. The tree is kept out of sight (no page shows it),
  // and its rows are fetched only once it is in sight.
  void RefreshUsingTree();
  QTreeView* UsingTree() const { return FVTUsing; }
  // The tree's pop-up menu, filled for its current row as it opens.
  QMenu* UsingTreeMenu();
  // Asks the host for the designer of the data source or chart on the tree's current row.
  void DesignSelectedUsingObject();

  // The list of the workspace's dashboards by name, on a panel that stays hidden; choosing another
  // dashboard asks the host for that dashboard's tab, and the list stays on this one.
  void RefreshSwitchDashboardList();
  QComboBox* SwitchDashboardList() const { return cbSwitchDashboard; }
  QWidget* SwitchDashboardPanel() const { return plSwitchDashboard; }

  // The arrangement commands on the selected objects of the current page.
  QAction* acBringToFront = nullptr;
  QAction* acBringToBack = nullptr;
  QAction* acAlignLeft = nullptr;
  QAction* acAlignRight = nullptr;
  QAction* acAlignTop = nullptr;
  QAction* acAlignBottom = nullptr;
  QAction* acAlignCenter = nullptr;
  QAction* acAlignMiddle = nullptr;
  QAction* acDistributeHorizontally = nullptr;
  QAction* acDistributeVertically = nullptr;
  QAction* acDeleteObjects = nullptr;
  QAction* acZoomFit = nullptr;
  QAction* acZoomReset = nullptr;
  QList<QAction*> FZoomStepActions; // data: the step's percentage
  QAction* acShowLeftPanel = nullptr;
  QAction* acShowRightPanel = nullptr;
  QList<QAction*> FViewActions; // made on the first ask
  QList<QAction*> FViewSettingActions; // in ViewSettingNames() order, never shown
  QList<QAction*> FSortByActions; // by TDVDashboardObjectListSortBy, never shown

  void OnChartsChartDataFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                                void* ccUserInfo, void* uiUserInfo);
  // The dashboard's renaming reaches its header; charts added, renamed or deleted reach the chart
  // list.
  void OnChartsObjectNameChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectAdded(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                           void* uiUserInfo);
  void OnChartsObjectDeleted(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                             void* uiUserInfo);
  // A setting of this dashboard changed (its pane, undo, redo): the refresh button shows the
  // interval as it is now.
  void OnChartsObjectPropertyChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);
  // Objects came onto or off this dashboard's pages (a deletion, its undo or redo): the chart
  // list's ticks follow.
  void OnChartsDashboardObjectListChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                          void* ccUserInfo, void* uiUserInfo);
  // The library asks for this dashboard's chart list anew: the list, where it shows, follows.
  void OnChartsDashboardRefreshChartListRequired(void* observer, const QString& notificationName,
                                                 TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);
  // A chart's picture was taken, an object list's property or spotlight changed: the designer
  // shows none of them.
  void OnChartsObjectSnapshotted(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnChartsDashboardObjectListPropertyChanged(void* observer, const QString& notificationName,
                                                  TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);
  void OnChartsDashboardObjectListSpotlightChanged(void* observer, const QString& notificationName,
                                                   TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);
  // Copied objects of this dashboard go on the clipboard in the private format beside plain text.
  void OnChartsObjectCopied(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                            void* uiUserInfo);
  // A paste the library was asked for (its page menu's Paste; the value true when it came from a
  // menu) pastes the clipboard onto the page shown.
  void OnChartsObjectPasted(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                            void* uiUserInfo);

  // The core library computed the relations of an object (the value: the relation): the objects
  // the dashboard uses take the Using tree's place.
  void OnChartsObjectRelationFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);

  // A page switch the dashboard library asks for: in the presentation's view (use case 32), where
  // the page list does not follow, or else in this designer's view, whose page list follows.
  // Exit and unknown actions switch nothing here.
  void OnChartsDashboardSwitchPageRequired(void* observer, const QString& notificationName, TDeverirHandle subject,
                                           void* ccUserInfo, void* uiUserInfo);

  // The dashboard became valid or invalid: the information pane's header follows.
  void OnChartsObjectValidityChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);
  // The library asks for the designer of one of this dashboard's charts (the value: the chart).
  void OnChartsDashboardEditSourceChart(void* observer, const QString& notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);
  // The dashboard's compatibility with this program: the bar below the page shows the core
  // library's message while it is partly incompatible.
  void OnChartsDashboardCompatibleStateChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                               void* ccUserInfo, void* uiUserInfo);
  QWidget* CompatibleBarPanel() const { return plNotificationBarCompatible; }
  TNotificationBar* NotificationBarCompatible() const { return FNotificationBarCompatible; }
  // A data source ended reading or changing its data: when it feeds one of this dashboard's
  // charts, the status bar's texts (the data refresh time) are brought up to date.
  void OnChartsDataSourceEndOperation(void* observer, const QString& notificationName, TDeverirHandle subject,
                                      void* ccUserInfo, void* uiUserInfo);
  // A page size changed: the thumbnails take the pages' new shape.
  void OnChartsDashboardPaperSizeChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                         void* ccUserInfo, void* uiUserInfo);
  // The pages changed in the library: the page list is rebuilt on the page the record names (its
  // second pointer), or with no page shown when it names none.
  void OnChartsDashboardPageDiagramListChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                               void* ccUserInfo, void* uiUserInfo);

  // Pastes what the clipboard holds onto the current page, the first that applies: dashboard
  // objects (only a non-empty block of at most the library's size in the private format), image
  // files, a bitmap, text.
  void PasteFromClipboard(bool flag);
  // Copies the selected objects of the current page: the library hands them back as
  // "ChartsObjectCopied", which puts them on the clipboard.
  void CopySelectedPageObjects();
  static bool IsPasteableImageFile(const QString& fileName);
  // The page view's right click: the library's menu for the page (context type 0).
  QMenu* PopupMenuObject = nullptr;

signals:
  // A control changed the dashboard (a page moved, charts dropped or added); sender is the form.
  void ControlChange(QObject* sender);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool CloseQuery() override;

private:
  // Opens the presentation on the given page, or brings the open one to the front.
  void PresentFromPage(TDeverirHandle page);
  TChartsDesignerHost* FHost;
  void CreateControls();
  void CreateToolStrip(QWidget* parent);
  void CreateStatusBar();
  void CreatePanes();
  void CreateUsingTree();
  // Fills the Using tree's rows once it is in sight, when they are stale; a shown tree also follows
  // the flatten choice, which another tab may have changed meanwhile.
  void FillUsingTreeInSight();
  void CreateSwitchDashboardPanel(QVBoxLayout* left);
  // The older general pane, kept hidden beside the information pane: the dashboard's title, a
  // "Refresh Data" link and the archived-data note.
  void CreateDashboardGeneralPane(QVBoxLayout* right);
  void LayoutDashboardGeneralTitle();
  void laDashboardGeneralRefreshDataClick();
  void laDashboardGeneralRefreshDataMouseEnter();
  void laDashboardGeneralRefreshDataMouseLeave();
  void InfoPageChanged(TInfoPage* page);
  void SwitchDashboardChanged(int index);
  void PreparePropertyPanel();
  void SetupCaptions();
  QAction* ArrangeAction(const QString& caption, void (*entry)(TDeverirHandle, TDeverirHandle));
  void ChartTickChanged(TDeverirHandle chart, bool used);
  void RebuildPageList();
  void UpdatePreviews();
  QSize PageItemSize() const;
  void RefreshPageInfo();
  void UpdateStatusBarTexts();
  // Whether one of the charts on this dashboard's pages reads the data source.
  bool FeedsDashboardChart(TDeverirHandle dataSource) const;
  void RefreshEveryPage();
  void ObjectChanged(const void* ccUserInfo);
  void QueueWhileAlive(std::function<void()> step);
  void SwitchPageRequired(const TDVDashboardSwitchPageInfo& request);
  void PageDiagramListChanged(TDeverirHandle page);
  void EditSourceChart(TDeverirHandle chart);
  void CreateZoomActions();
  void ShowZoomMenu();
  void SetZoomFit(bool on, TDeverirHandle diagram);
  // The worker's part of the preparation; the choice lists of the auto-refresh menu and of the
  // custom interval's units come back to the main thread and build the menu.
  void StartPreparation();
  // Back on the main thread: the status goes from the caption, the controls come back, the view
  // settings are applied and the page list takes the focus.
  void FinishPreparation();
  void FillAutoRefreshMenu(const TStringItems& types);
  void ZoomRatioChanged();
  void UpdateZoomCaption();
  void ApplyViewSettings();
  // The side panes' widths under the charts settings key.
  void SavePaneSizes();
  void LoadPaneSizes();
  void CreateViewSettingActions();
  static void WriteSettingBool(const QString& name, bool value);
  static std::optional<bool> ReadSettingBool(const QString& name);
  void LayoutEditor(int left, int top, int width, int height);
  void EditorTextChanged();
  void AddImagesFromDialog();
  QToolButton* ToggleOfMode(int32_t mode) const;
  TDeverirHandle DiagramOfEdit() const;
  void FocusDiagramView();
  void DisableDesignControls();
  void EnableDesignControls();

  TDVWorkspace* FDVWorkspace = nullptr;
  TVFView* FVFView = nullptr;
  TChartsNarrowSplitter* FPaneSplitter = nullptr;
  QWidget* plLeft = nullptr;
  QWidget* plClient = nullptr;
  QWidget* plDiagram = nullptr;
  QWidget* plChartList = nullptr;
  QWidget* plHeaderView = nullptr;
  TUIResponseErrorBar* FErrorBar = nullptr;
  QWidget* plNotificationBarCompatible = nullptr;
  TNotificationBar* FNotificationBarCompatible = nullptr;
  QWidget* plRight = nullptr;
  QWidget* plChartProperties = nullptr;
  QWidget* plDashboardGeneral = nullptr;
  QWidget* plDashboardGeneralTitle = nullptr;
  QWidget* plDashboardGeneralClient = nullptr;
  QLabel* laDashboardGeneralTitle = nullptr;
  QLabel* laDashboardGeneralRefreshData = nullptr;
  QLabel* laDashboardGeneralArchivedData = nullptr;
  QPointer<TControlFrame> FControlFrame;
  THintPopoverManager* FHintPopoverManager = nullptr;
  QListWidget* FPageListFrame = nullptr;
  TDashboardChartListPane* FChartListPane = nullptr;
  TDashboardChartListView* FChartListFrame = nullptr;
  std::unique_ptr<TChartsVTreeSmoothScroll> FPageListFrameSmoothScroll;
  std::unique_ptr<TChartsVTreeSmoothScroll> FChartListFrameSmoothScroll;
  TInfoPageControlFrame* plInfoPageControl = nullptr;
  TChartsHeaderInfoPanel* FHeaderInfoPane = nullptr;
  TInfoPage* FGeneralInfoPane = nullptr;
  // Out of sight: held by a panel that is never shown.
  QWidget* plUsing = nullptr;
  QTreeView* FVTUsing = nullptr;
  TChartsRelationTreeModel* FVTUsingModel = nullptr;
  QMenu* FDependencyTreeRightClickMenu = nullptr;
  std::optional<TChartsObjectRelationNode> FObjectRelationUsingNode;
  // The flatten choice the tree's rows were fetched for; none while they are stale.
  std::optional<bool> FUsingTreeFlat;
  QWidget* plSwitchDashboard = nullptr;
  QComboBox* cbSwitchDashboard = nullptr;
  TOrvantaGeneralInfoFrame* FGeneralInfoFrame = nullptr;
  QStatusBar* TntStatusBar1 = nullptr;
  QLabel* FPageInfo = nullptr;
  QLabel* FRefreshTime = nullptr;
  QToolButton* btStatusBarPresent = nullptr;
  QToolButton* btLeftPanel = nullptr;
  QToolButton* btRightPanel = nullptr;
  QToolButton* btZoom = nullptr;
  QToolButton* btRefresh = nullptr;
  // The dashboard reads live data sources: Refresh Data is offered (button, menu entry, Ctrl+R).
  bool FRefreshOffered = false;
  QToolButton* btPresent = nullptr;
  TToolStripOverflow* FToolStripOverflow = nullptr;
  QToolButton* ToggleAddChartButton = nullptr;
  QToolButton* ToggleAddLabelButton = nullptr;
  QToolButton* ToggleAddImageButton = nullptr;
  QToolButton* ToggleAddShapeButton = nullptr;
  QToolButton* ToggleAddTileLayerButton = nullptr;
  QMenu* PopupZoom = nullptr;
  QMenu* PopupMenuAutoRefresh = nullptr;
  QMenu* PopupMenuPageList = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  int FMemoLineHeight = 0;
  TDeverirHandle FMemoDiagram = 0;
  QPointer<TCustomIntervalRefreshPopupEditForm> FCustomIntervalPopup;
  QList<TCustomIntervalRefreshPopupEditForm::TUnitItem> FCustomIntervalTimeUnitList;
  QStringList FGeneralInfoLines;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FDashboardHandle = 0;
  TDeverirHandle FDVDashboardHandle = 0;
  int FCurrentPageIndex = 0;
  int32_t FLastMode = 0;
  bool FIsSettingCurrentPage = false;
  TCMChartsIntervalRefreshType FIntervalType = ChartsIntervalRefreshTypeNone;
  int64_t FCustomIntervalValue = 0;
  TCMChartsIntervalRefreshTimeUnit FCustomIntervalUnitType = ChartsIntervalRefreshTimeUnitMinute;
  int32_t FObserverID = -1;
  QString FStatusCap;
  QString FTitleCap;
  // Whether the form still exists when a step queued for it runs.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
