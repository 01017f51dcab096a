// TChartsDataSourceDesignForm: the tab in which one data source of a workspace is designed. The
// tables and views of its connection stand in the source tree on the left, its join tree in the
// diagram above, a page of its rows read-only in the data editor frame below with the status
// line ("Total Records: N", every row the preview pages through, counted on a worker) and the
// error bar; the right pane holds the data source's property
// pane. Tables, views and MongoDB collections of the tree join the diagram by a double click,
// the tree's menu or a drag onto the diagram. Every change goes to the core library through the workspace's form
// service, on a worker; the core library's notifications bring back the new diagram and preview. The window gives the
// designer its host (TChartsDesignerHost); what the designer tells the window goes out as
// signals.
//
// Threads: the main thread. Workers capture the handles on the main thread, and their steps
// come back through the thread center only while the form lives (its form identity).
#pragma once

#include "DeverirAbi.h"
#include "datasource/ChartsJoinDialog.h"
#include "datasource/DesignerPaneWidths.h"
#include "datasource/JoinDiagramView.h"
#include "model/NotificationHandlers.h"

#include <QHash>
#include <QColor>
#include <QStringList>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <array>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QToolButton;
class QTreeView;
class TChartsDataSourceChangeLinkedFilePathForm;
struct TCellPaint;
class TChartsDataSourcePreviewDataForm;
class TChartsDataSourceAggregationPipelineMONGODBForm;
class TChartsDataSourceQueryForm;
class TChartsDataStructureSettingForm;
class TChartsDesignerHost;
class TElidedLabel;
struct TChartsObjectRelationNode;
class TChartsRelationTreeModel;
class TChartsInfoStatusPanel;
class TChartsHeaderInfoPanel;
class TChartsLoadingAnimation;
class TControlFrame;
class TDataEditFrame;
class TDataSourceColumnsPane;
class TDataSourceProfiling;
class TDockableBaseForm;
class TFilterNestedListFrame;
class TInfoPage;
class TInfoPageControlFrame;
class TNotificationBar;
class TOverlayDialogPanel;
class TUIResponseErrorBar;
class TVTFilterFrame;
enum class TCustomFieldKind;
class TCustomFieldMenuItems;
struct TCustomFieldUnderMenu;
class TSortNestedListFrame;
class TProjectionNestedListFrame;
class TFilterBuilderHost;

class TChartsDataSourceDesignForm : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsDataSourceDesignForm)
public:
  // How long a new tab waits for its first preview page before it paints without it.
  static constexpr int FirstPaintWaitMs = 100;

  TChartsDataSourceDesignForm(QWidget* parent, TChartsDesignerHost& host, TDeverirHandle workspaceDesignFormHandle,
                              TDeverirHandle dataSource);
  ~TChartsDataSourceDesignForm() override;

  TDeverirHandle DataSourceHandle() const { return FDataSourceHandle; }
  // The caption is the data source's name; the tab that holds the designer follows it.
  void BuildTitleCaption();
  // While the core library reads the preview: the loading cover over the preview, with its turning
  // picture and growing dots, the status line counting the rows read so far (every 50 ms), and
  // the design controls disabled (the source tree, its add-connection button, the bars, the
  // diagram, the preview's controls and the strip), the focused one refocused afterwards.
  bool IsRefreshing() const { return FRefreshing; }
  QWidget* LoadingPanel() const { return FLoadingPanel; }

  // Reads the data source's connections again (on a worker) and merges them into the tree's rows,
  // so that kept rows keep their expansion, selection and tables; the first connection added is
  // selected. Its own connection, not read yet, then reads its tables and views with its row open.
  void RefreshSourceTree();
  // Reads the tables and views of the connection's row through the core library on a worker: an
  // expanded row not read yet reads them, and "Refresh" on a row of a read connection reads them
  // again. Meanwhile the row's picture turns, and a row not read
  // yet shows "Loading..." below it. The rows read are merged into those there; a failed read
  // changes none of them, leaves an unread row unread and collapsed (its next expansion reads
  // again), gives the row the error as its hint and shows it in the error bar.
  void FetchConnection(const QModelIndex& server);
  // Whether the row's picture turns (its read runs, or its connection is connecting).
  bool IsConnectionLoading(const QModelIndex& server) const;
  // The state of the data source's connections as the core library tells it through the window:
  // a connection that starts connecting turns its row's picture (one without a row yet once its
  // row comes, unless its connecting ended before); one that connected has its row read, one that
  // failed stops turning. A closed connection's row that was read loses its rows and is read
  // again once the connection is open again.
  void ServerBeginConnecting(TDeverirHandle server);
  void ServerEndConnecting(TDeverirHandle server, bool connected);
  void CloseConnection(TDeverirHandle server);
  // Opens the connection on a worker (its password asked when it has none); once open, its row,
  // not read yet, is read. A double click on a connection's row that is neither read nor turning
  // does this; a failed open leaves the row so that the next double click tries again.
  void OpenServerAsync(TDeverirHandle server);
  // "Reveal in Navigation Pane" of a diagram node: walks the source tree down to the node's
  // table, view or collection (the schema or connection it runs on for a query), opening and
  // reading the connection first where needed, and selects the row; where the walk cannot go on
  // it selects the last row it reached. A double click in the tree forgets a pending walk.
  void RevealInNavigationPane(const QString& node);
  // Shows the join diagram as the core library has it now; the filter, sort and projection bars
  // and their toggles are offered exactly while it has nodes whose rows they could narrow.
  void RefreshDiagram();
  void EnableFilterSortProjection(bool enable);
  // Shows the preview page (the core library reads it on its own thread).
  void OpenPreview();
  // Reads the data again: live, the preview from the database; archived, a new snapshot first.
  void RefreshData();
  // The entries the workspace window's View menu shows for this tab, brought up to date: the
  // properties pane, the filter, sort and projection bars, Refresh Data, and Focus Mode while the
  // tab is in focus mode (F11 enters it).
  QList<QAction*> ObtainViewActionClients();
  // The dockable form of the tab that holds the designer; nil outside one.
  TDockableBaseForm* TabForm() const;
  // Live and archive mode, set on a worker; the strip and the captions follow the core
  // library's mode, and with needSetFocus the focus goes to the mode's button.
  void SetLive();
  void SetArchive();
  void UpdateLiveStatusDisplay(bool needSetFocus);

  // The edits, each handed to the core library on a worker; EditFinished tells how it ended. A
  // table of the source tree becomes the root of an empty diagram, else it is joined to the
  // node given (the root when empty) with the join's kind and conditions.
  void AddSourceObject(const QString& schema, const QString& name, const QString& left = {}, int joinType = 1,
                       const QList<TJoinConditionRow>& conditions = {});
  void RemoveNode(const QString& node);
  // Removes the join that attaches the node; the node and those joined below it stay, unread.
  void RemoveJoin(const QString& node);
  void RemoveAll();
  void RenameNode(const QString& node, const QString& newName);
  void UpdateJoin(const QString& node, int joinType, const QList<TJoinConditionRow>& conditions);
  // "Edit" of a diagram node (also its double click): the query or pipeline editor, or, for a
  // MongoDB collection or view, the data structure settings of the node, prepared on a worker and
  // shown window-modal; OK hands the setting to the node on a worker (EditFinished tells how it
  // ended), and the setting is dismissed whatever the result. A table or view of another kind of
  // database is not edited.
  void EditNode(const QString& node);
  TChartsDataStructureSettingForm* StructureSettingForm() const;
  // The diagram's menu for what lies under the point (none for the background of an empty
  // diagram); shown at globalPos when show is true.
  QMenu* DiagramMenu(const TJoinDiagramHit& hit);
  // The source tree's menu for the row; below the rows (an invalid index) it only refreshes.
  QMenu* SourceTreeMenu(const QModelIndex& index);
  // The query pane in place of the diagram and the preview: the SQL of the query node, or a new
  // query (node empty) running on holderPath. Unapplied changes of an open one are asked about
  // first; false when the author kept them. Saving hands the SQL to the core library, which
  // reads the query before it takes it; the pane closes once it did.
  bool OpenQueryEditor(const QString& node, const QString& holderPath = {});
  TChartsDataSourceQueryForm* QueryForm() const;
  // The pipeline designer in place of the diagram and the preview, over the data source's
  // pipeline node, or a new pipeline (node empty) over holderPath; it closes once the pipeline
  // was saved into the data source or discarded.
  bool OpenPipelineEditor(const QString& node, const QString& holderPath = {});
  TChartsDataSourceAggregationPipelineMONGODBForm* PipelineEditor() const;
  // Asked before the designer closes: an open query or pipeline editor with unsaved edits asks
  // whether to save them. True when the designer may close now (nothing unsaved, or Don't
  // Save); false keeps it open: Cancel, or Save, whose save runs closeAgain once the data
  // source took the edits (a refused save keeps the editor open with them).
  bool AskSaveEditorBeforeClose(std::function<void()> closeAgain);
  // Shows the folder of a file connection's database file through the host; the error bar says
  // so where nothing on this desktop opens folders.
  void OpenContainingFolder(const QString& file);
  // "Change File Path" of a file connection's row: the dialog, window-modal; once the core
  // library took the new file, the tree lists its tables again.
  TChartsDataSourceChangeLinkedFilePathForm* ChangeLinkedFilePath(const QModelIndex& server);
  // The commands on the source tree's connections. "Add Connection": the host's dialog that adds
  // connections to the data source, the tree's servers shown checked; the tree follows the core
  // library. The others act on a connection's row: where the command needs the connection closed
  // and it is open, the user is asked first (Cancel ends the command) and it is closed. "Change
  // Connection Password": the core library asks the password on a worker. "Remove Connection":
  // refused with a warning while the data source needs it, else confirmed, then removed on a
  // worker. Duplicate: a copy prepared on a worker shown in the host's connection dialog, which
  // saves it among the saved connections; else recreated there on a worker. "Edit Connection"
  // ("Edit File Connection Settings" for a file): the host's connection dialog on a copy of the
  // connection; once saved, the connection takes the copy's settings on a worker (keeping its
  // name) and its data sources read again. A MongoDB connection on a folder of collection files is
  // edited as its folder, in the "Change File Path" dialog; a file imported into the workspace
  // keeps no settings to edit and is offered no edit. "Select Another
  // Connection" (offered for a connection the workspace does not hold): the host's picker, then
  // the core library points the data source at the connection picked, on a worker, or refuses
  // with its reason (the connection lacks a table the data source reads); Cancel changes nothing.
  // ConnectionCommandFinished tells how a command that reached the core library ended.
  void AddConnection();
  void ChangeConnectionPassword(const QModelIndex& server);
  void SelectAnotherConnection(const QModelIndex& server);
  void EditConnection(const QModelIndex& server);
  void RemoveConnection(const QModelIndex& server);
  void CreateConnection(const QModelIndex& server, bool duplicate);
  // The path dialog of a connection's row, window-modal, once the connection is closed.
  TChartsDataSourceChangeLinkedFilePathForm* OpenLinkedPathForm(const QModelIndex& server);
  // "Preview Data": the rows of the source tree's table, view or collection in a window of their own.
  TChartsDataSourcePreviewDataForm* PreviewSourceObjectData(const QModelIndex& index);

  // The widths of the source tree and the right pane and the height of the preview, per user in
  // the settings store (pixels and milli-points, the milli-points winning when both are there);
  // stored sizes are kept within what a pane can sensibly take.
  void SavePaneSizes();
  void LoadPaneSizes();
  // Profiling may enlarge the preview for its diagrams; leaving it gives the preview's panes back
  // the sizes they had when it started, unless the user sized a pane meanwhile. The side panes'
  // widths follow the designer's width policy, which gives them back by itself.
  QList<QSplitter*> PreviewSplitters() const;
  void FitColumnsPaneToItsRows();
  // Each status text stands on its line when the line has room for it whole, else on the line
  // below the counts, so that no text is cut while the pane has room for it on some line.
  void PlaceStatusTexts();
  void RememberPaneSizesForProfiling();
  void RestorePaneSizesAfterProfiling();
  // The source tree's width for its rows whole.
  int SourceTreeRowsWidth() const;
  static constexpr int MinPaneSize = TDesignerPaneWidths::MinPaneSize;
  // The diagram's height over a preview area that comes back after an operation without rows.
  static constexpr int DiagramFirstHeight = 180;
  static constexpr int MaxPaneSize = TDesignerPaneWidths::MaxPaneSize;
  // The rows the Used By tree shows at least, however little room the properties leave it: one,
  // so that a short pane (a bar over the window) takes its room from the tree, not the properties.
  static constexpr int UsedByLeastRows = 1;

  // "New Custom Field": the modal editor of a new field of the kind, placed after the preview's
  // current column and started from it.
  void NewCustomField(TCustomFieldKind kind);
  QMenu* NewCustomFieldMenu() const { return FNewCustomFieldMenu; }
  // The kind's modal editor of field, or of a new field (0) placed after appending and started
  // from depending (single-source kinds: the first of them).
  void OpenCustomFieldEditor(TCustomFieldKind kind, TDeverirHandle field, const QString& appending,
                             const QStringList& depending, bool isBroken);
  // Asks, then removes the field on a worker.
  void RemoveCustomField(const TCustomFieldUnderMenu& field);
  // The preview grid's menu, as it opens on the grid's current column: the spotlights while
  // profiling, the custom-field entries, the data editor's copy entries, "Columns" and the zoom.
  QMenu* GridMenu();
  TCustomFieldMenuItems* GridCustomFieldItems() const { return FGridCustomFields.get(); }
  // The columns list's custom-field items, kept for the field under its menu.
  TCustomFieldMenuItems* ColumnsCustomFieldItems() const { return FColumnsCustomFields.get(); }
  // The filter, sort and projection bars above the diagram, one shown at a time; the strip's
  // toggles show and hide them. An edit in a bar is written into the data source's list at once
  // and is pending until the strip's Apply re-reads the preview with it (values bound, field
  // names only of the source's columns, the projection as the select list); Discard puts back
  // what was applied. The strip shows the pending message and each bar's state (applied,
  // edited, invalid).
  void ShowFilterPane(bool show);
  void ShowSortPane(bool show);
  void ShowProjectionPane(bool show);
  // Apply is ignored while an Apply still runs.
  void ApplyChanges();
  void DiscardPendingChanges();
  // The bars are made when one is first shown or asked for, or when the data source's lists hold
  // criteria for the strip to show: a designer whose bars stay closed never makes them.
  TFilterNestedListFrame* FilterFrame();
  TSortNestedListFrame* SortFrame();
  TProjectionNestedListFrame* ProjectionFrame();
  QWidget* FilterPanel() const { return FFilterPanel; }

  // The error bar says what went wrong; Dismiss hides it.
  void ShowError(const QString& message);

  // Parts, for the window and tests.
  QTreeView* SourceTree() const { return FSourceTree; }
  QToolButton* AddConnectionButton() const { return FAddConnectionButton; }
  QStandardItemModel* SourceModel() const { return FSourceModel; }
  TJoinDiagramView* Diagram() const { return FDiagram; }
  TDataEditFrame* DataEditFrame() const { return FDataEditFrame; }
  // The preview's current column, and the columns a new custom field starts from: those of a
  // block of cells left to right; else the whole columns selected, in the order they were; else,
  // with no whole row selected, the current column; else every column of the grid.
  QString CurrentColumnName() const;
  QStringList SelectedColumnNames() const;
  // The fields beside the preview grid, and the action that shows and hides them.
  TDataSourceColumnsPane* ColumnsPane() const { return FColumnsPane; }
  QAction* ToggleColumnsAction() const { return FToggleColumns; }
  // Data profiling of the preview: the bottom bar's toggle, the settings strip above the grid.
  TDataSourceProfiling* Profiling() const { return FProfiling; }
  // The grid header's menu, as it opens on the grid's current column: the grid menu's entries up
  // to "Columns" (never the spotlights), "Hide Column", the data editor's column widths and the
  // zoom.
  QMenu* GridHeaderMenu();
  TElidedLabel* TotalRecordsLabel() const { return FTotalRecords; }
  // The record the preview's grid stands on: "Record n of m" (with "in page p" while the preview
  // pages, "Sampled Record n of m" while profiling), "No record" (a collection's "No document")
  // without rows; a selection's summary while the grid has one.
  TElidedLabel* RecordStatusLabel() const { return FRecordStatus; }
  // The "New Custom Field" button: on while a preview shows and its grid stands on a column.
  QToolButton* NewCustomFieldButton() const { return FNewCustomFieldButton; }
  // A custom field of the data source as the preview's last operation found it.
  struct TCustomFieldRecord {
    TDeverirHandle Field = 0;
    bool IsBroken = false;
    QString ErrorMsg;
    QString FieldName;
  };
  // The preview's columns that are custom fields, by field identity (the first column of an
  // identity wins); the field identity of each grid field by field number - 1.
  const QHash<QString, TCustomFieldRecord>& CustomFieldDict() const { return FCustomFieldDict; }
  const QStringList& DatasetFieldUUIDs() const { return FDatasetFieldUUIDs; }
  // The colour of a grid column's title: a custom field's is red while it is broken, else the
  // highlight colour; nothing for another column. A broken field's title hint is its error.
  std::optional<QColor> GridObtainCustomTitleFontColor(int column) const;
  std::optional<QString> GridObtainCustomTitleHints(int column) const;
  // How a preview cell is painted while a data profiling spotlight is on: a spotlighted record's
  // row on the grid's colour weighed toward the spotlight background, the spotlighted column's
  // cell of it bold in the spotlight text colour, and every other record's texts in the NULL
  // colour; nothing while no spotlight is on or for a row past the flagged ones.
  TCellPaint GridObtainCustomCellPropertyValue(int column, int row) const;
  TElidedLabel* DataRefreshTimeLabel() const { return FDataRefreshTime; }
  // The warning picture before the data refresh time: shown while the data source's last read
  // failed and no error bar says so, its tooltip the failure.
  QLabel* RefreshWarningImage() const { return FRefreshWarning; }
  // The data source's last failure to read, in the error bar with its "Learn More" link (when the
  // core library gives one) and "Dismiss"; no failure hides the bar.
  void ShowRefreshErrorInNotificationBar();
  // The tool strip above the diagram: the bars' toggles and states, the pending message with Apply
  // and Discard, and Refresh Data while nothing is pending.
  TChartsInfoStatusPanel* InfoStatusPanel() const { return FInfoStatusPanel; }
  // The mode strip over the diagram's top right corner: Live and Archive, disabled while changes
  // are pending.
  TChartsInfoStatusPanel* ModeStatusPanel() const { return FModeStatusPanel; }
  TNotificationBar* ErrorBar() const { return FErrorBar; }
  // The core library's UI responses about the data source: an overlay over the designer with one
  // button, and an error bar with a button per remedy (see TUIResponseErrorBar).
  void ShowOverlayDialog(const QString& title, const QString& msg, int iconName, const QString& AButtonCaption,
                         std::function<void()> AButtonOnClick);
  void CloseOverlayDialog();
  bool IsShowingOverlayDialog() const;
  TOverlayDialogPanel* OverlayDialog() const { return FOverlayDialog; }
  void UpdateNotificationBarError(const QString& AMessage, const QString& AUrl, const QString& AUrlCaption,
                                  const QList<QPair<QString, TDeverirHandle>>& AActionList);
  void CloseNotificationBarError();
  TUIResponseErrorBar* ResponseErrorBar() const { return FNotificationBarError; }
  // The control that had the focus when an overlay came; it gets it back when the overlay goes.
  QWidget* LastActiveControl() const { return FLastActiveControl; }
  void SetLastActiveControl(QWidget* control) { FLastActiveControl = control; }
  // The query editor's text is applied, as its Apply button does; nothing without the editor.
  void ApplyQuery();
  // The query editor's snippets follow the project's list anew when they are that project's.
  void ReloadSnippets(TDeverirHandle project);
  // Says that the data source holds what this version can use only in part; dismissible.
  TNotificationBar* CompatibleBar() const { return FCompatibleBar; }
  QWidget* GeneralView() const { return FGeneral; }
  QWidget* PagingPanel() const { return FPagingPanel; }
  QSplitter* LeftSplitter() const { return FSplitter; }
  QSplitter* GridSplitter() const { return FGridSplitter; }
  QWidget* RightPane() const { return FRightPane; }
  // The right pane's pages under the data source's title, by their tabs: "Properties" (active at
  // first), "Used By", and while a query or pipeline editor is open "Snippet" (the editor's
  // snippet list) and "Parameter" (its parameter list), which the editor lends the pages and
  // takes back as it closes. The pages are made once the tab has first painted, or at the first
  // ask before that.
  TInfoPageControlFrame* InfoPages() { return BuildRightPane(), FInfoPages; }
  TInfoPage* PropertiesPage() { return BuildRightPane(), FGeneralInfoPane; }
  TInfoPage* UsedByPage() { return BuildRightPane(), FVTUsedByInfoPane; }
  TInfoPage* SnippetPage() { return BuildRightPane(), FSnippetPane; }
  TInfoPage* ParameterPage() { return BuildRightPane(), FParameterPane; }
  TChartsHeaderInfoPanel* HeaderInfoPane() { return BuildRightPane(), FDataSourceHeaderInfoPane; }
  // The data source's property pane on the properties page; nil when the core library gives none.
  TControlFrame* PropertiesFrame() { return BuildRightPane(), FPropertiesFrame; }
  // On the used-by page, the charts and dashboards that use the data source, as the core
  // library's relation tree has them; a double click opens the row's designer through the host.
  // Its header says "No Used By available." in place of an empty tree.
  QLabel* UsedByHeader() { return BuildRightPane(), FUsedByHeader; }
  QTreeView* UsedByTree() { return BuildRightPane(), FUsedByTree; }
  // The used-by tree's menu, as it opens on the tree's current row: its chart's or dashboard's
  // designer, Expand All, Collapse All and Flatten Object List (the window's choice of a flat
  // list, one row per object, shared by its tabs).
  QMenu* UsedByMenu();
  // The source tree with its search box ("Search", Ctrl+F in the tree): the text keeps the rows
  // that hold it, below their sections, which stay.
  TVTFilterFrame* SourceTreeFrame() const { return FSourceTreeFrame; }
  // Hides the join diagram so that the preview takes its room, and shows it again above.
  QToolButton* MaximizeButton() const { return FMaximizeButton; }

  void OnChartsShowPreviewDataset(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);
  void OnChartsShowPreviewFirstRows(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                    void* uiUserInfo);
  void OnChartsDataSourceJoinTreeChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                         void* uiUserInfo);
  void OnChartsDataSourceModeChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                     void* uiUserInfo);
  void OnChartsDataSourceSourceServerListChanged(void* observer, const QString& name, TDeverirHandle subject,
                                                 void* ccUserInfo, void* uiUserInfo);
  // Some data source got a new name: the caption is read again.
  void OnChartsObjectNameChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                 void* uiUserInfo);
  // The data source's preview is read (on) or done (off); another preview's refreshing is ignored.
  void OnChartsObjectRefreshingStatusChanged(void* observer, const QString& name, TDeverirHandle subject,
                                             void* ccUserInfo, void* uiUserInfo);
  // The core library's relations of the data source were built anew: the used-by pane follows.
  void OnChartsObjectRelationFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                     void* uiUserInfo);
  // The data source's forward-compatible state changed: the compatibility bar shows exactly while
  // it is partially incompatible.
  void OnChartsDataSourceCompatibleStateChanged(void* observer, const QString& name, TDeverirHandle subject,
                                                void* ccUserInfo, void* uiUserInfo);
  // The criteria of the data source (or one of its filter, sort and projection lists) changed
  // outside the bars: they show the lists again.
  void OnChartsSQLCriteriaChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);
  // An operation of the data source (a preview read) ended: its custom fields are read from the
  // preview's columns, their titles coloured, and the new-custom-field button follows.
  void OnChartsDataSourceEndOperation(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                      void* uiUserInfo);
  // The core library asks to edit a join-tree node's join, or the node itself.
  void OnChartsDataSourceEditRelationPopWindow(void* observer, const QString& name, TDeverirHandle subject,
                                               void* ccUserInfo, void* uiUserInfo);
  void OnChartsDataSourceEditPopWindow(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                       void* uiUserInfo);
  // A custom field of the data source was renamed, added or deleted: the bars offer its fields
  // as they now are.
  void OnChartsDataSourceObjectNameChanged(void* observer, const QString& name, TDeverirHandle subject,
                                           void* ccUserInfo, void* uiUserInfo);
  void OnChartsDataSourceObjectAdded(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                     void* uiUserInfo);
  void OnChartsDataSourceObjectDeleted(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                       void* uiUserInfo);
  // The validity of the data source's filters, sorts or projections changed: the strip shows it.
  void OnChartsObjectValidityChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                     void* uiUserInfo);
  // The data source's pending changes were applied or discarded: the strip shows what is pending.
  void OnChartsObjectDirtyStatusChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                        void* uiUserInfo);
  // The item order of field lists changed (in any designer of the workspace): the columns list
  // takes it.
  void OnChartsFieldSortTypeChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                    void* uiUserInfo);
  // The project's list of connections was read again: so is the source tree.
  void OnProjectObjectListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                 void* uiUserInfo);

signals:
  // The data structure settings of a node are shown.
  void StructureSettingShown();
  // The data source's design changed (its join tree, or a bar's criteria).
  void DesignChanged();
  // The source tree's rows are in: one of its connections was read (error says why not), or the
  // data source's own connection needs no read.
  void SourceTreeFilled(const QString& error);
  // A connection command ended: its action's name and whether the core library did it.
  void ConnectionCommandFinished(const QString& command, bool succeeded);
  void EditFinished(const QString& error);
  void PreviewShown(const QString& error);
  // The strip and the captions show the mode the core library has.
  void LiveStatusShown(bool archive);
  // The strip shows the pending state the core library has now.
  void PendingStatusShown();
  // The count of the preview's rows came back (the status line shows it once no read runs).
  void TotalRecordsCounted();
  // The end of an operation was followed: custom fields, titles and the new-custom-field button.
  void OperationEndShown();
  // The bars offer the data source's fields as the core library now has them.
  void BarFieldsRefreshed();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Ctrl+R reads the data again, as the View menu's "Refresh Data" says; F3 finds the next match
  // of the preview's find bar.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  void CreateLoadingPanel(QWidget* parent);
  // Lets the tab paint, once its first page came or the wait for it ended; what the first paint
  // does not need is made after it.
  void EnableFirstPaint();
  // Made after the first paint: the right pane, and the filter, sort and projection bars of a data
  // source that holds criteria.
  void BuildAfterFirstPaint();
  // A step of the page that replaces the first rows, or of a notice told after it: run now unless
  // that page waits, else in order once it is handed over.
  void RunAfterWaitingPage(std::function<void()> step);
  void HandOverWaitingPage();
  void BuildRightPane();
  // The right pane keeps the width the last property pane measured while its own is made.
  void ReserveRightPaneWidth();
  // The right pane's pages, the snippet and parameter pages hidden.
  void CreateInfoPages();
  // The pages' title: the data source's name, its kind and its picture (which tells whether it
  // is valid).
  void CreateHeaderInfoPane();
  // The snippet list and the parameter list of the editor that opened onto their pages (either
  // may be nil: its page stays hidden), and back: the pages hidden and the lists forgotten (the
  // editor frees them with itself).
  void ShowEditorPages(QWidget* snippets, QWidget* parameters);
  void HideEditorPages();
  // The one-time hint "Parameters can be used here" under the parameter page's tab while an
  // editor is open; switching to that page closes it for good.
  void ShowParameterTabTourHint();
  void HideParameterTabTourHint();
  void RefreshHeaderInfo();
  // The error bar (the core library's errors, with their remedies) and the compatibility bar
  // over the bottom of the normal view, the error bar directly above the compatibility bar, both
  // above the preview's paging bar while the preview shows.
  void CreateNotificationBars();
  int NotificationBarsBottom() const;
  void PositionErrorBar();
  void PositionCompatibleBar();
  void DismissCompatibleBar();
  void CreateUsedByPane();
  // Keeps the right pane at least as wide as its properties are laid out.
  void KeepPropertiesWhole();
  void RefreshUsedByPane(const TChartsObjectRelationNode& root);
  // The used-by tree anew from the last relations, as a tree or as the window's flat list.
  void FillUsedByTree();
  void DesignUsedByRow(const QModelIndex& index);
  // The designer of the used-by chart or dashboard, through the host.
  void DesignUsedByObject(TDeverirHandle object, int32_t objectType);
  void SetRefreshing(bool refreshing);
  // While rows are read, how many so far; else the preview's total.
  void UpdateRecordCountStatus();
  // "Total Records" with every row the preview pages through, as far as it is counted.
  void ShowTotalRecords();
  void CountTotalRecords();
  // "Last Page": the rows are counted on a worker, which then moves the preview to the page that
  // holds the last one; the page arrives as every page does.
  void ShowLastPreviewPage();
  // The status line says "counting..." at once; the count starts once the preview grid has
  // painted the page (at once while the grid paints no rows), so that on a processor the window
  // shares the count does not hold the page up.
  void CountTotalRecordsOncePainted();
  // Whether the preview grid paints rows: not while hidden, nor while its titles (the profiled
  // columns' diagrams) take its whole height.
  bool PreviewRowsPaint() const;
  void DisableControls();
  void EnableControls();
  // The controls a refresh disables.
  QList<QWidget*> DesignControls() const;
  void CreatePreview();
  // The source tree's search box and its rows' preview buttons.
  void SetupSourceTreeSearch();
  void SetupSourceTreePreviewButtons();
  // Whether Refresh Data has something to do: the strip offers it, or changes wait to be applied.
  bool CanRefreshData() const;
  // btMaximize: the diagram hidden or shown again, the preview taking the room.
  void ToggleDiagram();
  // Fills the header menu for the grid's current column.
  void FillGridHeaderMenu();
  void CreateColumnsControls(QWidget* bottom);
  QMenu* CreateNewCustomFieldMenu(QWidget* parent);
  // The custom-field items of the grid's and the columns list's menus.
  void CreateCustomFieldMenus();
  void FocusModeButton(bool archive);
  QWidget* CreateFilterSortBars(QWidget* parent);
  // Makes the three bars in the bars' panel, loaded with the data source's lists, the fields, the
  // pending states and the enabled state they would have had from the start; nothing once made.
  void BuildFilterSortBars();
  void FetchFilterCriteria();
  // The preview's columns, the fields the bars offer; while a projection is applied, also those
  // it hides.
  void UpdateBarFieldLists();
  // The fields the bars offer, each with its dataset field type.
  void SetBarFields(const QList<std::pair<QString, int32_t>>& shown);
  // Loads the bars from the data source's lists (after a discard, or at first); bars not made yet
  // are made only when the lists hold criteria.
  void PrepareBars();
  // Loads the made bars from the lists.
  void LoadBars();
  // The data source, or one of its filter, sort and projection lists.
  bool IsOwnCriteria(TDeverirHandle subject) const;
  // Asks the core library on a worker whether the flagged lists are valid and pending, then
  // shows the pending state; done runs after, on the main thread.
  enum TCriteriaBar : int { cbFilter, cbSort, cbProjection, cbCount };
  using TCriteriaFlags = std::array<bool, cbCount>;
  static constexpr TCriteriaFlags AllCriteria{true, true, true};
  void UpdateCriteriaStatus(TCriteriaFlags flags, std::function<void()> done = {});
  // The data source's filter, sort and projection lists, and whether any of them holds an item;
  // read on any thread.
  using TCriteriaLists = std::array<TDeverirHandle, cbCount>;
  static TCriteriaLists CriteriaListsOf(TDeverirHandle source);
  static bool HoldsCriteria(const TCriteriaLists& lists);
  void UpdatePendingStatus();
  void UpdateToolBarStates(bool hasToApply);
  void BarChanged(TCriteriaBar bar);
  void ShowBar(QWidget* bar, bool show);
  void GrowBarPanelToItsRows();
  int BarPanelMostHeight(int room) const;
  void KeepPreviewHeight(int preview);
  // done, when given, hears how the edit ended before EditFinished goes out.
  void ApplyEdit(const QJsonObject& edit, std::function<void(const QString&)> done = {});
  // Runs a removal of the core library (service, data source) on a worker; EditFinished tells
  // whether it was taken.
  void RemoveFromTree(std::function<bool(TDeverirHandle, TDeverirHandle)> remove);
  void ApplyQueryEdit(const QString& name, const QString& sql);
  // Before another query or pipeline editor opens: an open editor holding edits asks "Do you want
  // to apply changes?". Apply saves them and runs openAfter once they were taken (false now);
  // Discard drops them; Cancel keeps the editor (false). An editor without edits just closes.
  bool CloseEmbeddedEditorFirst(std::function<void()> openAfter);
  // Saves the open editor's edits; then runs once the data source took them (never when the
  // save was refused or a new query's name was not given).
  void SaveEditorThen(bool pipeline, std::function<void()> then);
  void CloseQueryEditor();
  void ClosePipelineEditor();
  // The core library keeps whether an embedded editor holds edits not applied yet: a change
  // begins the edit when the data source is not being edited; applying, discarding or giving up
  // the apply ends it (closing tells whether the editor goes with it).
  void BeginEmbeddedEdit();
  void EndEmbeddedEdit(bool closing);
  // The pipeline's save asked for on closing came back: taken, the close goes on.
  void ResumeCloseAfterSave(bool saved);
  // The connection (and schema) of a row of the source tree, joined by " / ".
  QString HolderPath(const QModelIndex& index) const;
  void SetMode(bool archive);
  void UpdateDataRefreshStatus();
  void ShowPreviewDataset(TDeverirHandle dataset);
  // Shows the first page's first rows in the grid while the rest of the page is read: the status
  // line, the totals and the columns pane wait for the page.
  void ShowPreviewFirstRows(TDeverirHandle dataset);
  // The preview refresh at the end of an operation (its dataset, nil when none came).
  void EndOperation(TDeverirHandle dataset);
  // The preview area below the diagram, hidden while the last operation brought no rows (the
  // diagram then fills the middle); shown again, the diagram takes its first height once.
  void ShowPreviewArea(bool show);
  // Reads the custom-field records of the preview's columns anew.
  void ReadCustomFieldRecords();
  // The bars drop the custom fields the data source lost and offer those it gained.
  void RefreshBarFieldsForCustomFields();
  // The field identity of a grid column; empty for none.
  QString ColumnFieldUUID(int column) const;
  // When the grid splitter leaves the preview no room (or the diagram none), each takes half.
  void KeepGridSplitterInRange();
  // While profiling, the preview takes the least height of its titles' diagrams and statistics
  // from the diagram above it, which folds away when it cannot give that and keep its own.
  void GivePreviewItsProfilingHeight();
  void UpdateRecordStatus();
  // A non-empty message of the grid (its selection's summary) stands for the record status.
  void GridUpdateStatusBar(const QString& message);
  // Edits the join that attaches the node to its parent (none for the root): the join dialog.
  void EditJoinOfNode(const QString& node);
  // The name (dataset identity) of a join-tree node object.
  static QString JoinTreeNodeName(TDeverirHandle node);
  // Observes the project's connection list while the workspace belongs to one.
  void ObserveProjectConnections(TDeverirHandle project);
  void RegisterObservers();
  // The picture of a join-tree node's group in the columns list: its table, file, view,
  // materialized view, query or pipeline.
  int ColumnsGroupImageIndex(const QString& node) const;
  // The preview's columns that are custom fields of the data source.
  QStringList PreviewCustomFields() const;
  // A connection of the data source as the source tree shows it.
  struct TSourceServer {
    QString Name;
    // The database file of a file connection, else empty.
    QString File;
    TDeverirHandle Handle = 0;
    int ConnType = 0;
    bool PasswordChangeable = false;
    // Where the connection lives, as the core library says (TSourceSection).
    int Ownership = 0;
    // The connection's icons in the shared 16-pixel collection, read and not read.
    int OpenedImage = -1;
    int ClosedImage = -1;
    // The row's hint: a connection not found names its settings, a file connection its file.
    QString Hint;
    // Shown after the name: "- " and the active settings profile's name when that profile is not
    // the connection's main one, else empty.
    QString Description;
  };
  static std::vector<TSourceServer> ReadSourceServers(TDeverirHandle service, TDeverirHandle source);
  // The project the workspace belongs to, the owner of a project another user shares, and the
  // project's cloud; empty where there is none.
  struct TSourceOwner {
    TDeverirHandle ProjectHandle = 0;
    QString Project;
    QString Owner;
    QString Cloud;
  };
  static TSourceOwner ReadSourceOwner(TDeverirHandle service);
  // The connections in sections by where they live; the tables and views of the data source's
  // own connection below it (the others' once their rows are opened).
  void FillSourceTree(const std::vector<TSourceServer>& servers, const TSourceOwner& owner);
  // The connections' rows of the project, not-found and workspace sections, in that order (never
  // the cloud section's own row).
  QList<QModelIndex> ServerRows() const;
  // The row of the data source's own connection (invalid while there is none).
  QModelIndex MainConnectionRow() const;
  QModelIndex ServerRow(TDeverirHandle server) const;
  void ConnectionFetched(TDeverirHandle server, const QByteArray& json, const QString& error);
  // Merges the fresh rows into the parent's; when the current row goes, its previous sibling, or
  // else its parent, becomes current.
  void MergeKeepingCurrent(QStandardItem* parent, std::vector<QStandardItem*> fresh);
  // The rows of the connection's listing (schemas, tables and views), and the new-query entries
  // where queries run: below the data source's own connection (own), whose database every node
  // reads.
  std::vector<QStandardItem*> ConnectionObjectRows(const QByteArray& json, int connType, bool own) const;
  void StartNodeLoadingAnimation(TDeverirHandle server);
  void StopNodeLoadingAnimation(TDeverirHandle server);
  // A connection that started connecting before its row came turns once the row is there.
  void StartPendingServerAnimation(TDeverirHandle server);
  // Reads the rows of every connection waiting to be read once connected that has a row now.
  void ExpandServerNodesInTree();
  // Reads the tables and views of a connection's row not read yet, with its row open.
  void ExpandTreeNode(const QModelIndex& server);
  // The pending reveal walk goes on once the connection's rows are in (or ends when they cannot
  // be read).
  void ContinueReveal(TDeverirHandle server, bool fetched);
  // The child row of the kind (TSourceRowKind) and text; invalid for none.
  QModelIndex FindChildRow(const QModelIndex& parent, const QString& name, int kind) const;
  void LoadingAnimationTick();
  void SourceTreeActivated(const QModelIndex& index);
  // The source tree's menu entries of a connection's row.
  void AddConnectionMenuEntries(const QModelIndex& server);
  // When the connection is open: asks with message whether to close it (false: the user kept
  // it), then closes it.
  bool CloseOpenConnectionFirst(TDeverirHandle server, const QString& message, const QString& okCaption);
  // Runs call on a worker and tells ConnectionCommandFinished with its answer while the form lives.
  void RunConnectionCommand(const QString& command, std::function<bool()> call);
  // Adds the table or view: its data structure settings first (window-modal; Cancel adds
  // nothing), then the root of an empty diagram, else joined to the node given (the selected one
  // when none) once the join is set.
  void AddSourceObjectAsked(const TSourceObjectRef& object, const QString& left);
  // Every node reads through the data source's own connection: an object of another one is
  // refused in the error bar (true) rather than looked for in the wrong database.
  bool RefusesOtherConnection(const TSourceObjectRef& object);
  // Adds a MongoDB collection as a node reading its documents: the root of an empty diagram, else
  // joined to the node given (the selected one when none) as a new pipeline is.
  void AddCollection(const QString& collection, const QString& left);
  void DiagramActivated(const TJoinDiagramHit& hit);
  // Asks for the kind and conditions of the join of right to left; false when cancelled. With
  // apply, the dialog hands the join over itself and closes once the core library took it.
  bool AskJoin(const QString& left, const QString& right, int& joinType, QList<TJoinConditionRow>& conditions,
               TChartsJoinDialog::TApplyJoin apply = {});
  // The join ({"left", "type", "conditions"}) of a new pipeline or collection node to the
  // selected node; empty for the root of an empty tree; false when the user cancelled.
  bool AskNodeJoin(const QString& name, QJsonObject& join);
  // The columns of a node as the preview shows them; none for a node it does not show yet.
  QStringList NodeFields(const QString& node) const;
  QJsonObject AddSourceObjectEdit(const QString& schema, const QString& name, const QString& left, int joinType,
                                  const QList<TJoinConditionRow>& conditions);
  QJsonObject UpdateJoinEdit(const QString& node, int joinType, const QList<TJoinConditionRow>& conditions);
  void AskRename(const QString& node);
  // The join tree's node object of the name, nil for none; read on the main thread.
  TDeverirHandle JoinTreeNodeHandle(const QString& node) const;
  // Whether "Edit" acts on the node: a query, a pipeline, or a table or view of a MongoDB
  // connection (its data structure settings).
  bool IsEditableNode(const QString& node) const;
  // The settings dialog over setting, window-modal; closed hears whether OK ended it.
  void ShowStructureSetting(TDeverirHandle setting, int datasetType, std::function<void(bool accepted)> closed);
  // Adds the table or view (joined as AddSourceObjectAsked says) with the setting's fields and
  // filter (none: every field); the setting is dismissed once the join is settled.
  void AddSourceObjectWithSetting(const TSourceObjectRef& object, const QString& left, TDeverirHandle setting);
  void DismissStructureSetting(TDeverirHandle setting);
  void StructureSettingClosed(TDeverirHandle node, TDeverirHandle setting, bool accepted);

  TChartsDesignerHost& FHost;
  QMenu* FNewCustomFieldMenu = nullptr;
  const TDeverirHandle FWorkspaceDesignFormHandle;
  const TDeverirHandle FDataSourceHandle;
  const uint32_t FFormID;
  QSplitter* FSplitter = nullptr;
  QSplitter* FGridSplitter = nullptr;
  // The normal view (diagram and preview) among the centre's pages, and the preview's paging bar.
  QWidget* FGeneral = nullptr;
  QWidget* FPagingPanel = nullptr;
  // The diagram with the preview, or the query pane.
  QStackedWidget* FCentre = nullptr;
  QPointer<TChartsDataSourceQueryForm> FQueryForm;
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> FPipelineEditor;
  // The close to resume once the save asked for on closing was taken.
  std::function<void()> FCloseAfterSave;
  // The data structure settings dialog while one is open; freed once, after it closed.
  QPointer<TChartsDataStructureSettingForm> FStructureSettingForm;
  TVTFilterFrame* FSourceTreeFrame = nullptr;
  QTreeView* FSourceTree = nullptr;
  QToolButton* FMaximizeButton = nullptr;
  QToolButton* FAddConnectionButton = nullptr;
  QStandardItemModel* FSourceModel = nullptr;
  TJoinDiagramView* FDiagram = nullptr;
  TDataEditFrame* FDataEditFrame = nullptr;
  TDataSourceColumnsPane* FColumnsPane = nullptr;
  TDataSourceProfiling* FProfiling = nullptr;
  QSplitter* FColumnsSplitter = nullptr;
  // The preview splitters' sizes when profiling started; empty when none are to be given back.
  QList<QList<int>> FPaneSizesBeforeProfiling;
  TDesignerPaneWidths* FPaneWidths = nullptr;
  QAction* FToggleColumns = nullptr;
  QMenu* FGridHeaderMenu = nullptr;
  QAction* FHideColumn = nullptr;
  QMenu* FGridMenu = nullptr;
  // The grid menu's separators around the copy entries, and the one before the zoom.
  QAction* FGridCopyStart = nullptr;
  QAction* FGridCopyEnd = nullptr;
  QAction* FGridZoomStart = nullptr;
  std::unique_ptr<TCustomFieldMenuItems> FGridCustomFields;
  std::unique_ptr<TCustomFieldMenuItems> FColumnsCustomFields;
  // The field the columns list's menu opened on (empty: a group or no node).
  QString FColumnsMenuFieldUUID;
  TElidedLabel* FTotalRecords = nullptr;
  TElidedLabel* FDataRefreshTime = nullptr;
  QLabel* FRefreshWarning = nullptr;
  TElidedLabel* FRecordStatus = nullptr;
  // The preview's bottom: the buttons' line, the counts' line and the line below them that holds
  // the status texts their own lines have no room for.
  QWidget* FPreviewBottom = nullptr;
  QHBoxLayout* FButtonsLine = nullptr;
  QHBoxLayout* FCountsLine = nullptr;
  QHBoxLayout* FTextsLine = nullptr;
  QToolButton* FNewCustomFieldButton = nullptr;
  QHash<QString, TCustomFieldRecord> FCustomFieldDict;
  QStringList FDatasetFieldUUIDs;
  // The preview area was hidden: the diagram gets its first height when it comes back.
  bool FUseDiagramFirstHeight = false;
  // The last operation showed a dataset and the grid stood on a column.
  bool FIsAllowedToAddCustomField = false;
  // The project whose connection list the source tree observes; nil for none.
  TDeverirHandle FObservedProject = 0;
  QList<QAction*> FViewActions; // made on the first ask
  TChartsInfoStatusPanel* FInfoStatusPanel = nullptr;
  TChartsInfoStatusPanel* FModeStatusPanel = nullptr;
  TNotificationBar* FErrorBar = nullptr;
  TNotificationBar* FCompatibleBar = nullptr;
  QWidget* FRightPane = nullptr;
  TInfoPageControlFrame* FInfoPages = nullptr;
  TInfoPage* FGeneralInfoPane = nullptr;
  TInfoPage* FVTUsedByInfoPane = nullptr;
  TInfoPage* FSnippetPane = nullptr;
  TInfoPage* FParameterPane = nullptr;
  // The hosts of the snippet and parameter pages and what an open editor lent them.
  QWidget* FSnippetHost = nullptr;
  QWidget* FParameterHost = nullptr;
  QPointer<QWidget> FSnippetFrame;
  QPointer<QWidget> FParameterPanel;
  TControlFrame* FPropertiesFrame = nullptr;
  TChartsHeaderInfoPanel* FDataSourceHeaderInfoPane = nullptr;
  QLabel* FUsedByHeader = nullptr;
  QTreeView* FUsedByTree = nullptr;
  // The user dragged the columns pane's edge: it keeps that width.
  bool FColumnsPaneSized = false;
  QMenu* FUsedByMenu = nullptr;
  // The relations the used-by tree shows, kept to show them flat or as a tree.
  std::unique_ptr<TChartsObjectRelationNode> FUsedByRoot;
  TChartsRelationTreeModel* FUsedByModel = nullptr;
  QMenu* FDiagramMenu = nullptr;
  QMenu* FSourceTreeMenu = nullptr;
  // The data source's own connection, through which every node of its join tree reads.
  TDeverirHandle FMainServer = 0;
  // The connections whose rows turn, and the timer that turns their pictures.
  std::vector<TDeverirHandle> FLoadingAnimationNodes;
  // The connections whose rows are being read.
  std::vector<TDeverirHandle> FFetchingServers;
  // Per connection being read, the read whose answer is awaited: the answer of a read begun before
  // the connection was pointed at another file or folder is dropped.
  QHash<TDeverirHandle, uint64_t> FFetchRound;
  uint64_t FLastFetchRound = 0;
  // Connections that started connecting before they had a row.
  std::vector<TDeverirHandle> FLoadingAnimationObjectListMissingInConnTree;
  // Connections that connected and whose rows are to be read.
  std::vector<TDeverirHandle> FNeedExpandServerList;
  // A pending walk of the tree down to a diagram node's object.
  struct TRevealJoinTreeNodeInfo {
    bool NeedReveal = false;
    TDeverirHandle ServerHandle = 0;
    QString SchemaName;
    // The object's name and its row's kind (TSourceRowKind); none for a query's holder.
    QString Name;
    int ItemType = 0;
    void Reset() { *this = {}; }
  } FRevealNodeInfo;
  QTimer* FLoadingAnimation = nullptr;
  int FLoadingAnimationTag = 0;
  QWidget* FFilterPanel = nullptr;
  TFilterNestedListFrame* FFilterNestedListFrame = nullptr;
  TSortNestedListFrame* FSortNestedListFrame = nullptr;
  TProjectionNestedListFrame* FProjectionNestedListFrame = nullptr;
  // Serves the filter bar's value popup the data source's sample values.
  std::unique_ptr<TFilterBuilderHost> FFilterBuilderHost;
  // Whether the bars take input (the diagram has nodes), and the pending state the core library
  // last gave each list: what bars made later start with.
  bool FBarsEnabled = true;
  TCriteriaFlags FCriteriaPending{};
  // The validity the core library last gave the filter, sort and projection lists.
  bool FFilterIsValid = true;
  bool FSortIsValid = true;
  bool FProjectionIsValid = true;
  // An Apply is running: another waits for its end.
  bool FApplying = false;
  // The fields the bars offered last.
  QList<std::pair<QString, int32_t>> FBarFields;
  // The node clicked last in the diagram: where a table of the tree is joined.
  QString FSelectedNode;
  // The preview-information object whose refreshing this tab shows.
  TDeverirHandle FPreviewInfo = 0;
  bool FRefreshing = false;
  // The state of the last refreshing notice, set on the thread that posts it.
  std::atomic<bool> FLastNoticeRefreshing = false;
  // A preview page was shown since the tab opened.
  bool FPreviewShownOnce = false;
  // The first page's first rows were told (set on the thread that posts them), and the grid shows
  // them until their page comes.
  std::atomic<bool> FFirstRowsTold = false;
  bool FShowingFirstRows = false;
  // The first rows wait for the loop's next turn to be handed over.
  bool FFirstRowsWaiting = false;
  // The page that replaces the first rows waits for the tab's first paint and then for the loop's
  // next turn; the page's hand-over and the notices told after it wait in order.
  bool FPageHandOverWaiting = false;
  std::vector<std::function<void()>> FStepsAfterPage;
  // The tab may paint: its first page came or the wait for it ended.
  bool FFirstPaintEnabled = false;
  // The tab's first paint has ended.
  bool FFirstPainted = false;
  // A discard of the pending criteria is under way: the bars take no edits until they show the
  // criteria it leaves (an edit made meanwhile would be overwritten).
  bool FDiscarding = false;
  QWidget* FLoadingPanel = nullptr;
  TChartsLoadingAnimation* FLoadingPanelAnimation = nullptr;
  // Runs while the preview is read: the status line's row count.
  QTimer* FProgressTimer = nullptr;
  // Every row the preview pages through (the applied criteria's rows), or one of the two states
  // below; the number of the count last started.
  static constexpr int64_t TotalCounting = -2;
  static constexpr int64_t TotalUnknown = -1;
  int64_t FTotalRows = TotalUnknown;
  uint64_t FTotalCount = 0;
  // The dataset of the preview page shown, which the count is asked for.
  TDeverirHandle FShownPreview = 0;
  // A count waits for the preview grid's next paint, while the grid paints rows.
  bool FCountAfterPaint = false;
  // The control that had the focus when a refresh disabled the design controls, or when an
  // overlay came.
  QPointer<QWidget> FLastActiveControl;
  TOverlayDialogPanel* FOverlayDialog = nullptr;
  TUIResponseErrorBar* FNotificationBarError = nullptr;
};
