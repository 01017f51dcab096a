// The start page: the first, pinned tab of every workspace window. It lets the user reach BI
// workspaces in three places: the recent items, the cloud accounts that are signed in (their
// projects and the virtual groups inside a project), and the "Open" + "..." item that asks the
// host to open a file. The page decides nothing about the objects: its host hands it closures
// through the Setup... methods, then calls SetParentForm and PrepareShow; from then on the page
// browses, filters, sorts and opens objects through those closures, and the host tells it about
// changes (ObjectListChanged, ObjectPropertiesChanged, UpdateStatusBar, UpdateInformationPane).
//
// The view mode (list or grid), the visibility and widths of the two panes, the sort of the
// sortable lists and their column widths are kept under "\Startup" of the program's key.
//
// Main thread only; closures coming back from workers test the host's form id first.
#pragma once

#include "theme/SortOrder.h"

#include "core/RelayedRowsModel.h"
#include "core/TextRoutines.h"
#include "shell/GroupNames.h"

#include "DeverirAbi.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class TCMProject;
class TDeverirSyncActivityLog;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class TCMBase;
class TCMContext;
class TCMHolder;
class TCustomDropSource;
class TCustomDropTarget;
class QMimeData;
class TCMCloud;
class TCustomDrawGridViewFrame;
class TListView;
class TStartupObjectListModel;
class TStatusBar;

// A column of a report list as the host creates it.
struct TListColumn {
  QString Caption;
  int Width = 100;
  int Tag = 0;
};

// One report row as the host fills it.
struct TListRow {
  QString Caption;
  QStringList SubItems;
  int ImageIndex = -1;
  TCMBase* Data = nullptr;
};

struct TViewTargetItemInfo {
  QString caption; // empty: a separator
  QString imageStr;
  std::function<void()> action;
};

struct TListViewColumnSortInfo {
  int Index = -1;
  TSortOrder Order = sortOrderNone;
  std::function<int(TCMBase*, TCMBase*)> CompareFunc;
  bool UpdateIcon = false;
};

struct TIntroInfo {
  QString imgStr;
  std::function<void()> imgAction;
  QString msg;
  std::function<void()> action;
  QString actionCaption;
};

class TStartupScreenFrame : public QFrame {
  Q_OBJECT
public:
  using TObjectFilter = std::function<bool(TCMBase*)>;
  using TObjectList = QList<TCMBase*>;
  using TCompare = std::function<int(TCMBase*, TCMBase*)>;

  explicit TStartupScreenFrame(QWidget* owner = nullptr);
  ~TStartupScreenFrame() override;

  // The host contract. Each stores its argument; a nil closure makes the page skip that step.
  void SetCMContext(TCMContext* context) { FCMContext = context; }
  // The name of the objects listed, for a count of one and for any other count.
  void SetObjectCaption(const QString& one, const QString& many)
  {
    FObjectCaptionOne = one;
    FObjectCaption = many;
  }
  void SetDeleteObjectCaption(const QString& caption) { FDeleteObjectCaption = caption; }
  void SetupNewObjectCallback(const QString& caption, const QString& imageStr, std::function<void()> callback);
  void SetSupportNewObject(bool value) { FSupportNewObject = value; }
  void SetupOpenObjectCallback(const QString& caption, std::function<void(TCMBase*)> callback);
  void
  SetupObtainObjectListCallback(const QString& emptyImageStr, const QString& emptyCaption,
                                std::function<std::unique_ptr<TObjectList>(TCMBase*, const TObjectFilter&)> callback);
  void SetupObtainObjectCountCallback(std::function<int(TCMBase*)> callback)
  {
    FObtainObjectCountCallback = std::move(callback);
  }
  void SetupObtainRecentObjectListCallback(std::function<std::unique_ptr<TObjectList>(const TObjectFilter&)> callback)
  {
    FObtainRecentObjectListCallback = std::move(callback);
  }
  void SetupFetchObjectCallback(std::function<void(TCMHolder*)> callback)
  {
    FFetchObjectCallback = std::move(callback);
  }
  // Shows a connection of a cloud project (the activity logs' connection links).
  void SetupShowConnectionCallback(std::function<void(TCMBase*)> callback)
  {
    FShowConnectionCallback = std::move(callback);
  }
  void SetupInitObjectInfoItemCallback(std::function<void(TListRow&, TCMBase*, bool, bool)> callback)
  {
    FInitObjectInfoItemCallback = std::move(callback);
  }
  // Called at once, with the columns of the recent list (true, true) and then of the cloud object
  // list (false, true).
  void SetupInitColumn(const std::function<void(QList<TListColumn>&, bool, bool)>& callback);
  void SetupObtainSortColumnCallback(std::function<TCompare(const TListColumn&, bool)> callback)
  {
    FObtainSortColumnCallback = std::move(callback);
  }
  void SetupObtainSortColumnKeyCallback(std::function<QString(int)> callback)
  {
    FObtainSortColumnKeyCallback = std::move(callback);
  }
  void SetupObtainSortColumnTagCallback(std::function<int(const QString&)> callback)
  {
    FObtainSortColumnTagCallback = std::move(callback);
  }
  void SetupObtainInfoTipCallback(std::function<QString(TCMBase*)> callback)
  {
    FObtainInfoTipCallback = std::move(callback);
  }
  void SetupObtainSnapshotCallback(std::function<const QPixmap*(TCMBase*, int, int, qreal)> callback)
  {
    FObtainSnapshotCallback = std::move(callback);
  }
  void SetupListBoxViewTargetClickCallback(std::function<void()> callback)
  {
    FListBoxViewTargetClickCallback = std::move(callback);
  }
  void SetupIntroInfo(const QList<TIntroInfo>& introInfoList) { FIntroInfoList = introInfoList; }
  // Whether a drag over the page may be dropped at all.
  void SetupDropTargetIsValidCallback(std::function<bool(TCustomDropTarget*)> callback)
  {
    FDropTargetIsValidCallback = std::move(callback);
  }
  // Files dropped while the recent items are shown: the host opens them.
  void SetupDropFilesCallback(std::function<void(const QStringList&)> callback)
  {
    FDropFilesCallback = std::move(callback);
  }
  // The popup parent of dialogs and the form id that workers test; nil is ignored.
  void SetParentForm(QWidget* parentForm, uint32_t formID);

  void PrepareShow();
  void ApplyTheme();

  bool getShowListView() const;
  bool getShowGridView() const;
  void showListView();
  void showGridView();
  bool getShowViewTarget() const;
  bool getShowInfoPane() const;
  void showViewTarget(bool value);
  void showInfoPane(bool value);
  // The columns of the list shown now, in their order; none while no list shows.
  QList<TListColumn> getCurrentObjectListColumns() const;
  bool getCurrentObjectListSupportSort() const;
  int getCurrentSortColumn() const;
  TSortOrder getCurrentSortOrder() const;
  void flipCurrentSortColumn(int tag);
  void flipCurrentSortOrder(TSortOrder sortOrder);

  TCMBase* CurrentViewTarget() const { return FCurrentViewTarget; }
  void SetCurrentViewTarget(TCMBase* target);
  TCMBase* CurrentViewBase() const;

  void ObjectListChanged(TCMBase* holder, TGroupName groupName);
  void ObjectPropertiesChanged(TCMBase* object);
  void SelectCloud();
  void UpdateStatusBar();
  void UpdateInformationPane();
  QString GetOperationText(TCMBase* currentViewBase) const;
  static QString ProjectsUnreadText(TCMBase* currentViewBase);

  // What the page shows, for its host's tests and its own.
  const TObjectList* ObjectList() const { return FObjectList.get(); }
  QString StatusText() const;
  QStringList NavigationCaptions() const;
  QStringList PathNames() const;
  bool IsIntroShown() const;
  QWidget* VisibleListControl() const;
  // Selects the rows of the visible list control; -1 clears the selection.
  void SelectRow(int row, bool extend = false);
  void OpenSelectedObject();
  // The context menu as it would open now: its captions ("-" for separators) and enabled states.
  QList<std::pair<QString, bool>> PopupMenuItems();
  // Runs the context-menu command of that caption; false when there is none or it is disabled.
  bool RunPopupMenuItem(const QString& caption);
  void ApplySearchText(const QString& text);
  TDeverirSyncActivityLog* GeneralActivityLog() const { return FGeneralActivityLog; }
  TDeverirSyncActivityLog* ProjectActivityLog() const { return FProjectActivityLog; }
  // What an activity entry's link asks for, through the core library's jumps on a worker: a
  // workspace opens in a workspace window (downloaded first when it is not listed here yet); a
  // refusal (one no longer in the project, a kind this program does not open) says why.
  void ActivityOpenChartsWorkspace(const QString& cloudInstanceUUID, const QString& projectUUID,
                                   const QString& chartsWorkspaceUUID);
  void ActivityOpenModel(const QString& cloudInstanceUUID, const QString& projectUUID, const QString& modelUUID);
  // A connection of the shown project is shown where the host shows connections.
  void ActivityJumpToServer(const QString& cloudInstanceUUID, const QString& projectUUID, const QString& serverUUID);
  void ActivityOpenQuery(const QString& cloudInstanceUUID, const QString& projectUUID, const QString& serverUUID,
                         const QString& catalogName, const QString& schemaName, const QString& queryUUID);
  void ActivityOpenPipeline(const QString& cloudInstanceUUID, const QString& projectUUID, const QString& serverUUID,
                            const QString& schemaName, const QString& pipelineUUID);
  void ActivityAddMember(TDeverirHandle hProject);
  // The cloud's pending uploads go on a worker; its details follow, and the last upload's result
  // shows when something was left to report.
  void UploadPendingFiles(TCMCloud* cloud);
  // The cloud message window with the cloud's last upload result or its conflicts.
  void ShowLastUploadResult(TCMCloud* cloud);
  void ShowConflictDetails(TCMCloud* cloud);
  // The conflict box for those of the objects that are in conflict.
  void ResolveConflicts(const QList<TCMBase*>& objects);
  QScrollArea* PathBar() const { return sbPath; }
  QToolButton* PathScrollButton(bool right) const { return right ? btnPathRight : btnPathLeft; }

  // Drag and drop: whether data dragged over a point of the visible list area may be dropped,
  // and the drop itself; true when it was taken. The point is in the page's coordinates.
  bool DragDropTargetDragOver(const QMimeData* data, const QPoint& point);
  bool DragDropTargetDrop(const QMimeData* data, const QPoint& point, bool rightButton);
  // The drag left the page: no more scrolling at the list's edges.
  void DragDropTargetLeave();
  // The selection as it would be dragged or copied: its objects, names and files.
  const TCustomDropSource& PrepareDropSource();
  void copyMenuExecute();
  // Pastes the clipboard's objects and files into the folder on show; nothing under "Recents".
  void pasteMenuExecute();
  // The menu a drop inside a cloud's folders offers: "Copy Here", "Move Here", "Cancel".
  QMenu* DragDropMenu() const { return FDragDropMenu; }
  // The context menu as it was last built.
  QMenu* PopupMenu() const { return PopupMain; }

  // The picture of a view target in the navigation pane, and the overlay that shows its state
  // (empty for none); public clouds come first, then by name in natural order.
  static QString ViewTargetImage(TCMBase* target);
  static QString ViewTargetOverlay(TCMBase* target);
  static bool ViewTargetLess(TCMBase* a, TCMBase* b);

  // The sort column keys of the project list.
  static QString ObtainProjectSortColumnKey(int tag);
  static int ObtainProjectSortColumnTag(const QString& key);

protected:
  // A new font rebuilds the navigation pane, the path bar and the list at the new size.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void BuildControls();
  void InitControls();
  // A project card's picture at the project grid's image size, loaded once per name and theme.
  QPixmap ObtainCloudProjectBitmap(const QString& name);
  void InitCaptions();
  void PrepareIntroInfo();
  void InitViewTargetItems();
  // The pinned rows cover the navigation list but its vertical scroll bar.
  int PinnedWidth() const;
  void RefreshViewTarget();
  void RefreshObjectList();
  // The report lists and the icon views, built when one of them first shows: a start with no
  // recent workspace shows the introduction in their place.
  void BuildObjectViews();
  bool ObjectViewsBuilt() const { return lvObjectInfo != nullptr; }
  // The report list that shows a model; nil before the lists are built.
  TListView* ListViewOf(const TStartupObjectListModel* model) const;
  void RefreshListWithListView(TListView* listView, TObjectList& list);
  void RefreshPath();
  // Both path scroll buttons show exactly while the path is wider than its bar.
  void plPathResize();
  void StartPathScroll(QTimer* timer, int& count, bool right);
  void PathScrollTick(QTimer* timer, int& count, bool right);
  void NavigateTo(TCMBase* object);
  void NavigateBack();
  QList<TCMBase*>* GetCurrentViewPath() const;
  TCMBase* GetCurrentProject() const;
  void lbViewTargetClick();
  void lbPinViewTargetClick(int row);
  void ApplySearch();
  void ClearSearchQuietly();
  void ListViewColumnClick(const TStartupObjectListModel* list, int column);
  TCompare ObtainListViewColumnCompareFunc(const TStartupObjectListModel* list, int column, TSortOrder order);
  void ListViewSelectionChanged();
  void ListViewMouseDown(QWidget* list, const QPoint& point);
  void ListViewMouseMove(QWidget* list, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& point);
  // The object of the item under a point of the page, nil for none.
  TCMBase* ObjectAt(const QPoint& point) const;
  void DropObjects(bool move);
  void DragScrollTimer();
  bool DropCollected(const QPoint& point, bool isDrop, bool rightButton);
  bool IsListReadOnly(QWidget* list) const;
  bool ListViewKey(QKeyEvent* event);
  QList<TCMBase*> GetSelectedObjects() const;
  TCMBase* FirstSelectedObject() const;
  int SelectedCount() const;
  void BuildPopupMenu(QMenu& menu);
  void openContainingFolderMenuExecute();
  void clearAllRecentsMenuExecute();
  void refreshMenuExecute();
  void shareMenuExecute();
  // The cloud and group entries of the menu and their commands (StartupScreenMenus.cpp).
  void AddCloudViewItems(QMenu& menu, TCMBase* object);
  void AddGroupItems(QMenu& menu);
  void AddObjectItems(QMenu& menu, TCMBase* base, TCMBase* object, int selected);
  void AddNewGroupItem(QMenu& menu, TCMBase* base);
  // "Resolve Conflict" when every selected cloud file is in conflict, the upload entry of the
  // object's kind when every one is pending, each with a separator; nothing for another mix.
  void AddCloudFileItems(QMenu& menu, TCMBase* object);
  void uploadNowMenuExecute();
  void resolveConflictMenuExecute();
  void SetupPopupMoveToVGroup(QMenu& moveTo, TCMBase* holder, TCMBase* object);
  void NewProjectClick();
  void deleteMenuExecute();
  void renameMenuExecute();
  void manageMembersMenuExecute();
  void quitProjectMenuExecute();
  void newGroupMenuExecute();
  void moveToGroupMenuExecute(TDeverirHandle group);
  void excludeFromGroupMenuExecute();
  void ListViewEdited(TCMBase* object, const QString& name);
  void RenameProject(TCMProject* project, const QString& name);
  void StartRenameOfPendingHandle();
  // waiting, when given, is what the status bar tells while the command runs (with dots that
  // count the half seconds); the objects it changes show as being changed until it ends.
  void RunListedCommand(std::function<bool()> command, TCMBase* refetch, const QString& failure,
                        const QString& waiting = QString(), const QList<TDeverirHandle>& changed = {});
  // Whether a command changing the object (or one of the selected objects) still runs: it shows
  // greyed, and no other change of it starts from the page meanwhile.
  bool IsBeingChanged(const TCMBase* object) const;
  bool SelectionBeingChanged() const;
  void CountChanging(const QList<TDeverirHandle>& objects, int step);
  void WaitingStep();
  TCMBase* ListedHolder();
  void SelectInfoPaneTab(int tab);
  void SetPaneButton(QToolButton* button, bool down, bool save);
  // Settings under "\Startup".
  void LoadSettings();
  void SaveViewStyle();
  void SavePaneVisibility();
  void SaveNavigationPaneWidth();
  void SaveInformationPaneWidth();
  void SaveSortInfo();
  void SaveColumnWidth(TListView* listView, int column);
  void ApplySortInfo(const TStartupObjectListModel* list, const QString& columnKey, const QString& orderText);
  QString ColumnKey(const TStartupObjectListModel* list, int column) const;
  int ColumnTag(const TStartupObjectListModel* list, const QString& key) const;
  QString SubkeyOf(const TStartupObjectListModel* list) const;

  // Host contract.
  TCMContext* FCMContext = nullptr;
  QString FObjectCaptionOne;
  QString FObjectCaption;
  QString FDesignObjectCaption;
  QString FDeleteObjectCaption;
  QString FObjectEmptyImgStr;
  QString FObjectEmptyCaption;
  std::function<void()> FNewObjectCallback;
  std::function<void(TCMBase*)> FOpenObjectCallback;
  std::function<void(TCMBase*)> FShowConnectionCallback;
  std::function<std::unique_ptr<TObjectList>(TCMBase*, const TObjectFilter&)> FObtainObjectListCallback;
  std::function<int(TCMBase*)> FObtainObjectCountCallback;
  // Whether the drag over the list came in with the right button down.
  bool FRightButtonDrag = false;
  std::function<std::unique_ptr<TObjectList>(const TObjectFilter&)> FObtainRecentObjectListCallback;
  std::function<void(TCMHolder*)> FFetchObjectCallback;
  std::function<void(TListRow&, TCMBase*, bool, bool)> FInitObjectInfoItemCallback;
  std::function<TCompare(const TListColumn&, bool)> FObtainSortColumnCallback;
  std::function<QString(int)> FObtainSortColumnKeyCallback;
  std::function<int(const QString&)> FObtainSortColumnTagCallback;
  std::function<QString(TCMBase*)> FObtainInfoTipCallback;
  std::function<const QPixmap*(TCMBase*, int, int, qreal)> FObtainSnapshotCallback;
  std::function<void()> FListBoxViewTargetClickCallback;
  std::function<bool(TCustomDropTarget*)> FDropTargetIsValidCallback;
  std::function<void(const QStringList&)> FDropFilesCallback;
  QList<TIntroInfo> FIntroInfoList;
  QWidget* FParentForm = nullptr;
  uint32_t FParentFormID = 0;

  // State.
  int FViewTargetTopItemIndex = -1;
  bool FSupportNewObject = false;
  TViewTargetItemInfo FNewObjectItem;
  QList<TViewTargetItemInfo> FViewTargetItemList;
  QList<TCMBase*> FViewTargets;
  // The cloud view was asked for before any cloud was listed; a user's pick in the pane drops it.
  bool FCloudSelectionPending = false;
  std::unique_ptr<TObjectList> FProjectList;
  std::unique_ptr<TObjectList> FObjectList;
  int FObjectCount = 0;
  // A new group waits here until a refresh lists it, then its caption editing starts.
  TDeverirHandle FCMBaseHandleToBeRename_Main = 0;
  TCMBase* FCurrentViewTarget = nullptr;
  QHash<TCMBase*, QList<TCMBase*>> FViewTargetPathDict;
  TObjectFilter FFilter;
  TObjectFilter FApplyFilter;
  // The list of the objects on show, whether or not its report list is built yet.
  const TStartupObjectListModel* FCurrentObjectList = nullptr;
  QHash<const TStartupObjectListModel*, TListViewColumnSortInfo> FListViewColumnSortInfoDict;
  // Project card pictures by resource name; emptied when the font or the theme changes.
  QHash<QString, QPixmap> FCloudProjectBitmapDictionary;
  int FCurrentTab = 0;
  // The press point of a possible drag; (-1, -1) when none may start, (-2, -2) after an open.
  QPoint FDragPoint{-1, -1};
  std::unique_ptr<TCustomDropSource> FDropSource;
  std::unique_ptr<TCustomDropTarget> FDragDropTarget;
  QList<TDeverirHandle> FDropItems;
  QStringList FDropFiles;
  TCMBase* FDropTargetPlace = nullptr;
  QMenu* FDragDropMenu = nullptr;
  // While a drag is over the list, a pointer held in the 16-pixel band at an edge scrolls it.
  QTimer* FDragScrollTimer = nullptr;
  QPoint FLastDragPoint;
  QPoint FCurrentDragPoint;
  QAction* FCopyObjectsMenuItem = nullptr;
  QAction* FMoveObjectsMenuItem = nullptr;
  int FLastLeftPanelWidth = 0;
  int FLastRightPanelWidth = 0;
  bool FPrepared = false;

  // Controls.
  QWidget* plLeft;
  QListWidget* lbViewTarget;
  QListWidget* lbPinViewTarget;
  QWidget* plClient;
  QWidget* plIntroView;
  QWidget* plIntro;
  QWidget* plMainView;
  QLineEdit* beSearch;
  // The search box's picture: one action whose icon follows the theme.
  QAction* FSearchIcon = nullptr;
  QWidget* plPath;
  QToolButton* btnPathLeft;
  QToolButton* btnPathRight;
  QScrollArea* sbPath;
  QWidget* plObjectInfo;
  QWidget* plObjectEmptyView;
  QLabel* imgObjectEmpty;
  QLabel* laObjectEmpty;
  TListView* lvObjectInfo = nullptr;
  TListView* lvCloudObjectInfo = nullptr;
  TStartupObjectListModel* FObjectInfoModel;
  TStartupObjectListModel* FCloudObjectInfoModel;
  QWidget* plCloudAllProjectsInfo;
  QWidget* plCloudProjectEmptyView;
  QLabel* laCloudProjectEmpty;
  TListView* lvCloudAllProjectsInfo = nullptr;
  TStartupObjectListModel* FProjectInfoModel;
  TCustomDrawGridViewFrame* FGridViewFrame = nullptr;
  TCustomDrawGridViewFrame* FCloudAllProjectsGridViewFrame = nullptr;
  QWidget* plRight;
  QToolButton* imInformationGeneral;
  QToolButton* imInformationProject;
  QStackedWidget* plRightPages;
  // The general log shows the cloud activities of the object the general pane describes; the
  // project log the members and activities of the selected object's cloud project.
  TDeverirSyncActivityLog* FGeneralActivityLog;
  TDeverirSyncActivityLog* FProjectActivityLog;
  void PrepareActivityLogs();
  void UpdateActivityLogs(const QList<TCMBase*>& selected, TCMBase* subject, TCMProject* project);
  TCMProject* ActivityProject(const QString& projectUUID) const;
  void RunActivityJump(std::function<bool()> jump);
  TStatusBar* TntStatusBarMain;
  QLabel* FStatusText;
  QToolButton* btListView;
  QToolButton* btGridView;
  QToolButton* btShowViewTarget;
  QToolButton* btShowInfoPane;
  QWidget* sptLeft;
  QWidget* sptRight;
  QMenu* PopupMain;
  QTimer* FSearchTimer;
  QTimer* FScrollLeftTimer;
  QTimer* FScrollRightTimer;
  int FScrollLeftCount = 0;
  int FScrollRightCount = 0;
  QTimer* FLeftPanelResizeTimer;
  QTimer* FRightPanelResizeTimer;
  // What the commands still running wait for, the latest last, and the dots its text shows.
  QStringList FWaits;
  // The objects the commands still running change, with how many change each.
  QHash<TDeverirHandle, int> FChanging;
  QTimer* FWaitingTimer;
  int FWaitingDots = 0;
  QLabel* FGetStartedLabel = nullptr;
};

// The rows of an owner-data report list: one per listed object, their texts asked of the host by
// index when shown. A new list relays the objects that left, came and moved (objects matched by
// address), so that the views keep their selection.
class TStartupObjectListModel : public TRelayedRowsModel<TCMBase*, TCMBase*> {
  Q_OBJECT
public:
  explicit TStartupObjectListModel(QObject* parent = nullptr);

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void SetColumns(const QList<TListColumn>& columns);
  const QList<TListColumn>& Columns() const { return FColumns; }
  // The objects now listed, in the order the host lists them.
  void SetObjects(const QList<TCMBase*>& objects);
  TCMBase* Object(int row) const;
  void SetSortArrow(int column, TSortOrder order);

  std::function<void(int row, TListRow& item)> OnData;
  std::function<QString(TCMBase*)> OnInfoTip;
  // Set, the caption of a row may be edited; the typed name goes here, the row keeps its caption
  // until the list is read again.
  std::function<void(TCMBase*, const QString&)> OnEdited;
  // Whether a change of the row's object is under way: its caption then cannot be edited and is
  // drawn in the disabled text colour until RowsChanged after it ended.
  std::function<bool(TCMBase*)> OnBusy;

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

protected:
  TCMBase* RowKey(TCMBase* const& object) const override { return object; }

private:
  const TListRow& Row(int row) const;

  QList<TListColumn> FColumns;
  int FSortColumn = -1;
  TSortOrder FSortOrder = sortOrderNone;
  // The host's texts of each listed object, asked when a row is first shown or the list moves.
  mutable QHash<TCMBase*, TListRow> FRowCache;
};
