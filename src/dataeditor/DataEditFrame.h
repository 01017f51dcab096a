// TDataEditFrame: the data viewer and editor that a data tab embeds. It shows the rows of a
// TCCDataset in a TDeverirGrid, with the record navigator, the paging bar, the zoom bar, the find
// bar and the fetching overlay around it, and saves the dataset's cached changes through its
// host: the host's OnActionPostAll runs on a worker, the frame re-enables itself afterwards, and
// the core library's poster notifications drive the host's caption and status line.
//
// The frame does not page by itself: a paging click first lets the frame save or discard pending
// changes (SaveDataset) and then hands the outcome to the host through the click's "done" event;
// the host moves to the page and answers the page, page size and limit switch.
//
// Threads: the main thread, except the host's OnActionPostAll and a job's work
// (QueryThreadForDataset), both on workers, and the notification handlers (any thread), which
// only queue steps that first check the host form's identity.
#pragma once

#include "dataeditor/ColumnLayout.h"
#include "dataeditor/DataEditDocuments.h"
#include "dataeditor/DataEditEnumLists.h"
#include "dataeditor/DataEditFindBar.h"
#include "dataeditor/DataEditJsonView.h"
#include "dataeditor/DataEditPageBar.h"
#include "dataeditor/DataEditZoomPanel.h"
#include "dataeditor/DataEditRules.h"
#include "dataeditor/DataEditSaving.h"
#include "dataeditor/DataEditSide.h"
#include "dataeditor/KDBNavigator.h"
#include "engine/CCConnType.h"
#include "engine/CMChartsTypes.h"
#include "model/NotificationHandlers.h"
#include "widgets/ExEditorText.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct TCCCellState;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TManipulateDocumentMONGODBForm;
class TQueryTextEditor;
class QStackedWidget;
class QToolButton;
class TCachedUpdatesBar;
class TTreeViewVirtualNestedList;
class TTreeViewVirtualNestedListFrame;
class TCCDataset;
class TDeverirBalloonHint;
class TQDPContext;
class TQDPDiagramControl;
class TVFView;
class TCMBase;
class TColumnsPopupEditForm;
class TDataEditColumnList;
class TDataEditFormView;
class TDeverirGrid;
class TDeverirRegistry;
class TExEditorForm;
class TFetchingOverlay;
class TSearchBar2Frame;
class TSideEditorPane;
class THistoryPane;
class TSearchBar2Handler;
class TSearchBar2HandlerForMemoAndGrid;
class TPlainTextSearchMemo;
struct TStringItem;

enum TViewMode { vmGrid, vmForm, vmTree, vmJson };

// The start and the end of a search, and of a replace-all, of the find bar.
enum TSearchBarEventType { stSearchStart = 0, stSearchEnd = 1, stReplaceStart = 2, stReplaceEnd = 3 };

class TDataEditFrame : public QWidget,
                       public TNotificationTarget,
                       private TNavigatorDataLink,
                       private TDataEditEnumListsHost,
                       private TDataEditPageBarHost,
                       private TDataEditZoomPanelHost,
                       private TDataEditJsonViewHost,
                       private TDataEditDocumentsHost,
                       private TDataEditSavingHost {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDataEditFrame)

public:
  explicit TDataEditFrame(QWidget* parent = nullptr);
  ~TDataEditFrame() override;

  // The identity of the host form: every step coming back from a worker checks it.
  uint32_t ParentFormID() const { return FParentFormID; }
  void SetParentFormID(uint32_t id) { FParentFormID = id; }

  // The dataset shown; the frame takes it over and closes the one shown before.
  void SetCCDataset(std::unique_ptr<TCCDataset> dataset);
  TCCDataset* CCDatasetForDisplay() const { return FDataset.get(); }
  TCCConnType CCConnType() const;

  TDeverirGrid* NGrid() const { return FGrid; }

  // Quick mode (the shown dataset's QuickMode, which the datasets the frame opens from it take
  // on): the rows came without the contents of their binary and long text cells (a cell not read
  // yet holds the one byte FF). Once the grid stands on such a cell, or the form shows a record
  // with some, the host's OnActionFetchBlob reads each of them into the core library's dataset on
  // a worker, where it may touch no control and not the frame's TCCDataset, and the record shows
  // anew. A cell being read is not asked for again until its read has ended.
  std::function<void(int column, int row)> OnActionFetchBlob;
  void GetBlobData();
  TKDBNavigator* Navigator() const { return FNavigator; }
  // The find bar under the views and its handler of the grid, made when first asked for: most
  // frames never show it.
  TSearchBar2Frame* SearchBar() { return FFindBar->Bar(); }
  TSearchBar2HandlerForMemoAndGrid* SearchBar2Handler() { return FFindBar->GridHandler(); }
  bool CanClose() const { return FFindBar->CanClose(); }

  // The bottom bar's groups, set before DrawPageRecordViewControls.
  bool CreatePageControls = false;
  bool CreatePageUseLimitControls = false;
  bool CreateRecordControls = false;
  bool ShowZoomButton = true;
  // Builds the groups asked for, once.
  void DrawPageRecordViewControls();
  // Shows the groups of the view and the host's page, page size and limit switch.
  void UpdatePageRecordViewControls();
  int Page() const { return FPageBar->Page(); }
  int Limit() const { return FPageBar->Limit(); }
  bool UseLimit() const { return FPageBar->UseLimit(); }
  QLineEdit* NoOfRowsEdit() const { return FPageBar->NoOfRowsEdit(); }
  QLineEdit* NoOfPagesEdit() const { return FPageBar->NoOfPagesEdit(); }
  QCheckBox* NoOfRowsCheck() const { return FPageBar->NoOfRowsCheck(); }
  QWidget* PageControls() const { return FPageBar->PageControls(); }
  QWidget* NoOfRowsPanel() const { return FPageBar->NoOfRowsPanel(); }
  // The page buttons by their move (first, previous, next, last) and the page setting button.
  QToolButton* PageButton(TKNavigateBtn move) const { return FPageBar->PageButton(move); }
  QToolButton* PageSettingButton() const { return FPageBar->PageSettingButton(); }
  void PageSettingClick() { FPageBar->TogglePageSetting(); }
  void FirstPageClick() { PageClick(nbFirst); }
  void PreviousPageClick() { PageClick(nbPrior); }
  void NextPageClick() { PageClick(nbNext); }
  void LastPageClick() { PageClick(nbLast); }
  // The record buttons (first, previous, next, last record), shown in the form and tree views;
  // nil until built.
  QToolButton* RecordButton(TKNavigateBtn move) const { return FPageBar->RecordButton(move); }
  void FirstRecordClick() { RecordClick(nbFirst); }
  void PreviousRecordClick() { RecordClick(nbPrior); }
  void NextRecordClick() { RecordClick(nbNext); }
  void LastRecordClick() { RecordClick(nbLast); }

  // The views: the grid, or one record in a form with the navigation grid beside it, or one
  // record as a tree of its columns and JSON documents, or every record as JSON text (the tree and
  // the JSON text offered while the rows carry documents). Switching carries the zoom over.
  TViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TViewMode mode);
  bool IsFormView() const { return FViewMode == vmForm; }
  void SetIsFormView(bool formView);
  // The form and its navigation grid take the dataset the first time the form view shows with
  // it; till then they show nothing. Most frames never show the form: its page is made when the
  // form view first shows or one of them is first asked for.
  TDeverirGrid* NavigationGrid();
  TDataEditFormView* FormView();
  // The view buttons of the bottom bar, built when CreateViewControls is set.
  bool CreateViewControls = false;
  QToolButton* ViewButton(TViewMode mode) const
  {
    return mode == vmForm   ? FFormViewButton
           : mode == vmTree ? FTreeViewButton
           : mode == vmJson ? FJsonViewButton
                            : FGridViewButton;
  }
  // The JSON view (TDataEditJsonView): every record as JSON text, the caret's record the current
  // one. Made when first asked for.
  QPlainTextEdit* JsonView();
  // The tree view's page, nil until the tree view first shows.
  TTreeViewVirtualNestedListFrame* TreeViewFrame() const { return FTreeViewFrame; }
  // The tree view's list; asking for it makes the page.
  TTreeViewVirtualNestedList* TreeView();
  // The find bar's handler while the tree view shows (Ctrl+F there): keys and values of the
  // record; a replace-all holds posting back until Apply or Cancel.
  TSearchBar2Handler* TreeSearchHandler() const { return FTreeSearchHandler.get(); }
  // The find bar's handler while the JSON view shows (Ctrl+F there): the text, without replacing.
  TSearchBar2Handler* JsonSearchHandler() const { return FJsonSearchHandler.get(); }
  // Whether a row read so far holds a JSON document in a column.
  bool CarriesDocuments() const;
  // Writes the tree's edits into its row's cached edits; false (the tree kept) when refused.
  bool SaveTreeView();
  // Reads the tree of the current record again (after the row's edits were dropped).
  void RefreshTreeView();

  // What the rows shown are: a collection's documents, the elements of an array opened from one,
  // or records of every other kind.
  TShownRowsKind ShownRowsKind() const;
  // The rows are the documents of a time-series collection on a server before 7.0, which deletes
  // them only by their meta field.
  bool DeletesByMetaField() const;
  // The navigator's hints follow the rows shown: documents and elements have their own words.
  void UpdateGridNavigatorHints();
  // Asks for a row number (1 to the row count) in the words of the rows shown and goes there;
  // Ctrl+G.
  void GoToRecord();
  // Goes to the record (1-based) in the grid or the form.
  void GoToRecord(int record);

  // The object whose rows the frame shows (a table, a view, ...); tables keep hidden columns
  // hidden across fetches and hide the row identifier of SQLite.
  void SetCMBase(TCMBase* object) { FCMBase = object; }
  // Reads the allowed values of the shown dataset's ENUM and SET columns (MySQL, MariaDB,
  // PostgreSQL) on workers, through the holder of the object (SetCMBase), into the pick lists of
  // the grid and the form. Lists of a dataset shown before are dropped when they come.
  void SetEnumLists() { FEnumLists->Read(); }
  TCMBase* CMBase() const { return FCMBase; }

  // Column layouts: of the grid, and of the form view's navigation grid. They are saved before
  // the rows are replaced and brought back onto the new columns, so that widths, hidden columns
  // and the order survive every fetch; a column never seen before gets the default width.
  TColProps* ObtainCurrentColProps() { return &FColProps; }
  TColProps& ColPropsFormView() { return FColPropsFormView; }
  void SaveColProps(TDeverirGrid* grid, TColProps* colProps);
  void RestoreColProps(TDeverirGrid* grid, TColProps* colProps, bool restoreWidth, bool restoreIndex);
  void SaveCurrentColProps();
  void RestoreCurrentColProps();
  // Every grid column gets the default width: its content's, at most the default maximum.
  void SetDefaultColWidth();
  int DefaultMaxColWidth() const;
  // Column and row commands of the main grid. The columns they act on: those of the cell range,
  // else the selected columns, else every column when rows are selected, else the current one.
  void SizeColumnToFit();
  // Fits every shown column; without shrinkColumnsWidth a column only widens.
  void SizeAllColumnsToFit(bool shrinkColumnsWidth);
  // Ask for a width in pixels (as typed, zoom not applied) and for the data rows' height.
  void SetColumnWidth();
  void SetRowHeight();
  // The row height the grid takes by default at its zoom: at least the text's height and room.
  int GetDefaultRowHeight() const;
  // Freezes the current column after the frozen ones; unfreezes them all.
  void FreezeSelectedColumn();
  void UnFreezeColumns();

  // Cell colours: by the type of a cell's value and by column (1-based numbers). Lists of unequal
  // length set no colour; the first colour of a type wins, the default type takes none.
  // refreshUI repaints the grid and its open cell editor.
  void UpdateColorValueType(TCMDatasetValueType oldType, TCMDatasetValueType newType, const QColor& color,
                            bool refreshUI);
  void SetValueTypeColors(const QList<TCMDatasetValueType>& types, const QList<QColor>& colors, bool refreshUI);
  void ResetAllValueTypeColors(bool refreshUI);
  void SetColumnColors(const QList<int>& columns, const QList<QColor>& colors, bool refreshUI);
  void ResetAllColumnColors(bool refreshUI);

  // The "..." button in the editor of date, time, timestamp, SET and file cells of an editable
  // dataset, and its click: a picker under the cell whose OK writes the cell (nil when the column
  // has none). A timestamp of Oracle or SQL Server keeps its fraction of a second (and its time
  // zone) as the cell held it; a SET's members are ticked whatever their letter case, and a SET
  // picker opens at the size the user gave the last one. In a collection's grid the button follows
  // the current cell: a date-time's picks it (its fraction read as milliseconds), a document's
  // expands its column or folds it back, an array's opens the array as a dataset (nil then).
  void SetGridButton();
  TExEditorForm* NGridEditButtonClick();
  // Whether an editable column's values have that picker (never a collection's: its cells differ).
  bool HasCellPicker(int column) const;
  // The picker of a cell, popped up under the anchor (global coordinates).
  TExEditorForm* ShowCellPicker(const QPersistentModelIndex& cell, const QRect& anchor);
  // The editor of a server file cell (Oracle's BFILE): the host's directories to choose from, the
  // cell's directory and file name; OK writes both into the cell and shows it anew.
  TExEditorForm* ShowBFileEditor(const QPersistentModelIndex& cell, const QRect& anchor);
  std::function<QStringList()> OnGetDirectoriesForBFile;
  // Expands or collapses the current cell's document column, or opens its array.
  void ExpandCollapseCell();
  // F2 while a cell is edited: the typed text goes into the cell and the text side editor takes
  // over the editing, its caret at the end.
  void EditCellInTextEditor();

  // The column list beside the grid: one ticked item per shown column, with a filter. Hidden
  // until a host shows it.
  bool ShowColumnsChecklist() const;
  void SetShowColumnsChecklist(bool show);
  // Whether the grid's memo cells show their text (else "(MEMO)") and its binary cells their
  // pictures. No host changes them: the grid shows memos and no pictures.
  bool ShowMemoInGrid() const;
  void SetShowMemoInGrid(bool show);
  bool ShowImageInGrid() const;
  void SetShowImageInGrid(bool show);
  TDataEditColumnList* ColumnList() const { return FColumnList; }
  // Lists the grid's columns anew (the SQLite row identifier of a table left out).
  void SetClColumns();
  // Shows or hides a grid column by its name (as it is written) or by its index; the layout
  // remembers it, the list's tick follows and OnColumnsCheckedChange tells the host.
  void ShowHideColumn(const QString& columnName, bool show);
  void ShowField(int column);
  void HideField(int column);
  // Shows (hides) the columns of the highlighted items, or of all items.
  void SelectAllColumnList(bool highlightedOnly);
  void UnselectAllColumnList(bool highlightedOnly);
  // Whether no column of the layout is hidden (the SQLite row identifier aside).
  bool IsColumnsAllChecked() const;
  void NotifyColumnsCheckedChange();
  std::function<void(bool allChecked)> OnColumnsCheckedChange;
  // Makes a column of the grid current and scrolls it into view; an index or name that no
  // column has changes nothing.
  void GoToColumn(int column) { GoToColumn(FGrid, column); }
  void GoToColumn(const QString& columnName) { GoToColumn(FGrid, columnName); }
  void GoToColumn(TDeverirGrid* grid, int column);
  void GoToColumn(TDeverirGrid* grid, const QString& columnName);

  // The columns of the form view's navigation grid, chosen in the popup of the "Choose Columns"
  // button above it. By default only the first column of the layout shows; the shown columns
  // share the grid's width.
  QToolButton* NavigationColumnsButton() const { return FNavigationColumnsButton; }
  // The chooser while it is open; nil once it has closed.
  TColumnsPopupEditForm* NavigationColumnsPopup() const;
  void NavigationColumnsButtonClick();
  void ShowHideFormViewGridColumn(const QString& columnName, bool show);
  void ShowHideAllFormViewGridColumn(bool show);
  void SetupNavigationColumnsDefault();
  void NavigationColumnsSizeToFill();
  void ApplyFormViewColumnVisibility(const QString& name, bool show)
  {
    ApplyGridColumnVisibility(FNavigationGrid, &FColPropsFormView, name, show);
  }

  // Column widths in the settings store under the host's key ("\Columns\" and the column's
  // name below it), at zoom 100 %; restoring shows every column (the SQLite row identifier of a
  // table apart) and keeps the order. The side pane's height and the two heights its expand button
  // switches between are kept under the host's key itself.
  void SaveColumns(const QString& regKey);
  void RestoreColumns(const QString& regKey);
  // Lists the column names kept under the host's key, each ticked (the SQLite row identifier of
  // a table left out), and gives the column list the width kept there.
  void SetClColumnsFromRegistry(const QString& regKey);
  // Column layouts in a core-library column list (names, positions, visibility) that a host
  // keeps and hands over; the frame remembers the list it loaded from and writes every later show
  // or hide back into it. Widths are never read from such a list; a nil list does nothing.
  void LoadColumnsSettings(TDeverirHandle tableColumns, bool restoreWidth, bool restoreIndex);
  void SaveColumnsSettings(TDeverirHandle tableColumns);
  // The same for the form view's navigation grid (its widths come from its own columns).
  void LoadNavigationColumnsSettings(TDeverirHandle tableColumns, bool restoreWidth, bool restoreIndex);
  void SaveNavigationColumnsSettings(TDeverirHandle tableColumns);
  // The column list's width beside the grid; 0 while it is hidden.
  int ColumnsPanelWidth() const;
  void SetColumnsPanelWidth(int width);

  // Zoom of the grid, in the steps of the grid; a ratio of zero or below is ignored.
  double GridZoomRatio() const;
  void SetGridZoomRatio(double ratio);
  void StepGridZoomRatio(bool stepIn);
  void ShowGridZoomPanel() { FZoomPanel->Show(); }
  void HideGridZoomPanel() { FZoomPanel->Hide(); }
  QWidget* GridZoomPanel() const { return FZoomPanel->Panel(); }
  QLabel* GridZoomLabel() const { return FZoomPanel->Label(); }

  // The fetching overlay over a control of the host (the frame when nil).
  enum TFetchingOverlayType { otFetching, otAnalyzing, otStopping };
  void ShowFetchingOverlay(TFetchingOverlayType type, QWidget* cover);
  void HideFetchingOverlay();
  bool IsShowingFetchingOverlay() const;
  void UpdateFetchingOverlayFetchedValue(const QString& value);
  TFetchingOverlay* FetchingOverlay() const { return FOverlay; }

  // Saving (TDataEditSaving). SaveDataset hands pending editor input to the dataset, asks (with
  // needAsk) whether to apply or discard the cached changes, and saves them through the grid; the
  // grid's done event reports the end. closeAfterFinish closes the host when the save has ended.
  void SaveDataset(bool closeAfterFinish, bool needAsk) { FSaving->SaveDataset(closeAfterFinish, needAsk); }
  // The number of records with cached changes.
  int PendingRecordCount() const;
  // Values given to the cells of the grid's selection (whole rows: every shown column; whole
  // columns: every record; a cell range; or the current cell), left pending until applied. A cell
  // that cannot take the value (read-only, not a text for the empty text, refused by the
  // database's rules) is passed over. The grid view and the form view only.
  void SetEmptyString();
  void SetNull();
  void SetGUID() { SetGUID(true, false); }
  void SetGUID(bool withHyphen, bool isUpperCase);
  // Empties the cells of the selection: a text becomes empty, any other value NULL. In a
  // collection's grid each selected cell's field leaves its document instead (a refusal is told
  // as ChangeCellType tells it); in a collection's tree the selected values go.
  void DeleteData();
  // The Delete key on a cell range: the range's cells emptied as DeleteData does.
  void DeleteCells();

  // Deletes the selected records, the rows of a cell range or the current record; several
  // records, or one while changes apply at once, are confirmed first.
  void DeleteRecords();

  // The side pane of value editors under the data view; it follows the grid's current cell.
  TSideEditorPane* SidePane() const { return FSidePane; }
  // The side pane's "History" page: the statements the data view ran. Its tab shows only when
  // the host asks (ShowHistory). The host hands over the core library's history list after each
  // read; a save ends with the list read again. The pane is made when first asked for or when
  // its tab is first offered; until then the frame keeps the list it was handed.
  THistoryPane* HistoryPane() { return FSide->HistoryPane(); }
  void SetHistory(TDeverirHandle historyItems) { FSide->SetHistory(historyItems); }
  void ShowHistory(bool shown) { FSide->ShowHistory(shown); }
  // The cached-updates bar: it counts the pending records after every change (Apply/Discard, or
  // Commit/Rollback through the host within a transaction) and holds posting back while an
  // Apply/Discard bar shows. A host that clears PostAllNeedConfirm never sees it.
  TCachedUpdatesBar* PostAllBar() const { return FSaving->Bar(); }
  bool PostAllNeedConfirm = true;
  void ShowHidePostAllPanel() { FSaving->ShowHidePostAllPanel(); }
  bool IsWaitingForApplyCancel() const { return FSaving->IsWaitingForApplyCancel(); }
  void PostAllApplyButtonClick() { FSaving->PostAllApplyButtonClick(); }
  void PostAllCancelButtonClick() { FSaving->PostAllCancelButtonClick(); }
  std::function<void()> OnCommitAction;
  std::function<void()> OnRollbackAction;

  // Host events.
  std::function<void()> OnActionPostAll;
  std::function<void(TCCDataset* dataset, const QString& caption)> OnActionUpdateCaption;
  std::function<void(TCCDataset* dataset, const QString& message, bool isError)> OnActionUpdateStatusBar;
  // The host's foreign keys: whether a column is part of one, and its picker of the key's values,
  // shown under the anchor (global coordinates) for the grid's current field. Without them the
  // form view has no foreign-key buttons; no host sets them.
  std::function<bool(int column)> HasForeignKey;
  std::function<void(const QRect& anchor)> PopForeignKeyForm;
  std::function<void()> OnNavigatorRefresh;
  std::function<void()> OnNavigatorStop;
  std::function<bool()> ObtainNeedCommitRollback;
  std::function<void()> OnEnableControls;
  std::function<void()> OnDisableControls;
  std::function<int64_t(TDataEditFrame*)> OnGetPagingPage;
  std::function<int64_t(TDataEditFrame*)> OnGetPagingLimit;
  std::function<bool(TDataEditFrame*)> OnGetPagingUseLimit;
  TCUAfterDatasetDoneEvent OnFirstPageClickDone;
  TCUAfterDatasetDoneEvent OnPreviousPageClickDone;
  TCUAfterDatasetDoneEvent OnNextPageClickDone;
  TCUAfterDatasetDoneEvent OnLastPageClickDone;
  // After the save step of a record button; the host moves to the record.
  TCUAfterDatasetDoneEvent OnFirstRecordClickDone;
  TCUAfterDatasetDoneEvent OnPreviousRecordClickDone;
  TCUAfterDatasetDoneEvent OnNextRecordClickDone;
  TCUAfterDatasetDoneEvent OnLastRecordClickDone;
  TCUAfterDatasetDoneEvent OnNoOfRowsEnterDone;
  TCUAfterDatasetDoneEvent OnNoOfPagesEnterDone;
  TCUAfterDatasetDoneEvent OnNoOfRowsClickDone;

  // The grid's done event: the continuation of the running save step, run once.
  void SetAfterDone(TCUAfterDatasetDoneEvent continuation) { FSaving->SetAfterDone(std::move(continuation)); }

  // A text typed into a cell while several cells are selected goes into all of them 100 ms after
  // the last key, when the editor is left or before a save, whichever comes first; the cells are
  // those selected when the text was typed.
  bool FlushPendingCellEdit();
  bool CellEditPending() const { return !FPendingCells.isEmpty(); }

  // Switches the frame's controls off while a job reads the rows anew (a query, a page, a
  // refresh), and on again once the host has shown what it read. Meanwhile the views, the
  // column list, the find bar and the paging, record, view and zoom buttons are off and the
  // navigator offers only Stop. Coming back, the grid stands on the record it stood on (by its
  // number) at the same place on the screen, on the same column, scrolled as far to the right and
  // with as many frozen columns, each as far as the rows shown now still have it; the rows'
  // post-all is held while the grid moves back.
  void DisableControls();
  void EnableControls();

  // Runs a job that reads rows on a worker: a find's run stops and forgets its results, the
  // controls go off (DisableControls), the title band's diagrams hide and FetchProgressTimer runs
  // while threadExec runs on the worker. threadExec binds what it read through its own
  // synchronisation with the main thread (SetCCDataset marks a new dataset). Back on the main
  // thread, while the host form lives: the timer stops, beforeThreadDone, the controls come back
  // (SetupControlsForQueryThreadDone) unless the job reported a failure, then afterThreadDone; the
  // last two are told whether a new dataset was bound, and either may be empty. A failure shown
  // while the controls come back is named in an error box; afterThreadDone runs all the same.
  void QueryThreadForDataset(std::function<void()> threadExec, std::function<void(bool)> beforeThreadDone,
                             std::function<void(bool)> afterThreadDone);
  // The controls come back after a job; with a new dataset the grid's summary is told anew, the
  // tree and JSON views are read again when next shown (at once when one shows) and the side
  // editors follow the current cell. The main view takes the focus.
  void SetupControlsForQueryThreadDone(bool fetchedNewDataset);
  // Set by a job that failed: its controls stay off until the host (or a later job) brings them
  // back. Cleared at the end of every job.
  bool ExecFailInQueryThreadForDataset() const { return FExecFailInQueryThreadForDataset; }
  void SetExecFailInQueryThreadForDataset(bool failed) { FExecFailInQueryThreadForDataset = failed; }
  // Runs while a job runs; the host's timeout handler shows the progress. 50 ms.
  QTimer* FetchProgressTimer() { return &FFetchProgressTimer; }

  void ApplyTheme();

  // Data profiling of the rows shown (the core library's profiling handle): a small diagram in
  // each column's title band, and the statistics of the current column in the side pane's
  // "Column Statistics" page. The host binds a profiling object (Setup), asks for the diagrams
  // when profiling starts (Update), shows the current column's statistics when it completes, and
  // unbinds before binding another, on leaving profiling and on closing (Finalize; twice is
  // harmless). Without a bound handle every call but UpdateGridHeaderDiagramsHeight does nothing.
  void SetupDataProfilingControls(TDeverirHandle dataProfiling);
  void FinalizeDataProfilingControls();
  void UpdateDataProfilingDiagrams();
  void UpdateGridHeaderDiagramsHeight();
  void ShowDataStatForCurrentColumn();
  // While the side pane shows the column statistics.
  bool IsShowingDataProfilerBottom() const;
  TDeverirHandle CSDataProfiling() const { return FCSDataProfiling; }
  bool FirstSetupDataProfiling() const { return FFirstSetupDataProfiling; }
  TQDPContext* DataProfilingContext() const { return FContext.get(); }
  // The title band's diagram of a field, nil when it has none.
  TQDPDiagramControl* HeaderDiagramControl(const QString& fieldName) const;
  TQDPDiagramControl* DataStatControl() const { return FDataStatControl; }
  // The least height of the statistics pane: the column's name, the head line and two figures.
  int StatisticsLeastHeight() const;
  // The height of the column's name alone, the statistics' floor in a window too short for the
  // grid's titles beside their figures.
  int StatisticsNameHeight() const;
  TDeverirBalloonHint* DataProfilingHint() const { return FDataProfilingHint; }
  // The point size matching the text height of a font on this frame.
  int FontPointHeight(const QFont& font) const;
  // The statistics diagram's menu: an item of type 2 shows the column its identifier names and
  // goes there (true, handled); any other item is the drawing library's to run.
  bool StatisticsMenuAction(int32_t actionType, TDeverirHandle item);
  void OnDataProfilingWritePasteboard(void* observer, const QString& notificationName, TDeverirHandle subject,
                                      void* ccUserInfo, void* uiUserInfo);
  void OnDataProfilingColumnQualityAndDistributionDiagramLayoutChanged(void* observer,
                                                                       const QString& notificationName,
                                                                       TDeverirHandle subject, void* ccUserInfo,
                                                                       void* uiUserInfo);
  void OnDataProfilingDiagramHintChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                         void* ccUserInfo, void* uiUserInfo);
  // The value spotlighted in a column's profiling diagram changed (a click on its bar, kept by
  // the drawing library): the rows holding it are flagged and the grid goes to the first; no
  // spotlighted value turns the spotlight off.
  void OnDataProfilingSpotlightRows(void* observer, const QString& notificationName, TDeverirHandle subject,
                                    void* ccUserInfo, void* uiUserInfo);
  void SpotlightDiagramValue();

  // Documents and arrays of a collection's rows (the MongoDB kind; the other kinds have neither):
  // a document column expands into a column per field right after it and folds back; an array
  // cell opens as a dataset stacked on the one shown, and the breadcrumb bar above the grid (shown
  // once something was stacked) goes back to any level, landing on the cell the array was opened
  // from. Without a current cell, or on a cell that holds neither, nothing happens.
  void ExpandDocumentField();
  void ExpandDocumentField(int column);
  void CollapseDocumentField();
  void CollapseDocumentField(int column);
  void CollapseAllDocumentFields();
  void ExpandArrayCellAsArrayDataset();
  // The value type (TCMDatasetValueType) every selected cell of the grid (the current one without
  // a selection) holds; -1 outside the grid, with no cell or with cells of different types.
  int ObtainSelectedCellsValueType() const;
  // Gives the selected cells of a collection's grid the value type, their values converted by the
  // core library; the changes are cached edits of their documents. A cell that cannot take the
  // type keeps its value and the status bar says why. In a collection's tree the selected values
  // take the type. Nothing happens in other views, on rows of another kind, read-only rows or
  // during a save.
  void ChangeCellType(int valueType);
  // Goes back to a stacked dataset of the shown one by its handle (or to the root).
  void CollapseArrayDatasetAt(TDeverirHandle target);
  void CollapseArrayDatasetAtRoot();
  // The dataset for a handle, open, with the holder of the one shown; the caller owns it.
  std::unique_ptr<TCCDataset> CreateDatasetForHandle(TDeverirHandle handle) const;
  // Shows the dataset stacked on the one shown and rebuilds the breadcrumbs.
  void PushStackedDataset(TDeverirHandle handle);
  void UpdateDatasetBreadCrumbs();
  // The bar is made when first shown or asked for: only rows with documents stack datasets.
  QWidget* BreadCrumbView();
  // The crumbs, root first; each carries its dataset's handle in the property "handle".
  QList<QToolButton*> BreadCrumbButtons() const;
  QToolButton* BreadCrumbScrollButton(bool right) const { return right ? FBreadCrumbRight : FBreadCrumbLeft; }

  // The document dialog of a collection's rows: a document (an element in an opened array) added
  // or edited as JSON text. Add or Update writes it into the cached edits; in the root dataset
  // the collection is then saved on a worker and the dialog closes once it is, or stays open
  // with the reason (a document that could not be added leaves the cache). An element is saved
  // with its document. Nothing opens on rows of another kind, read-only rows or during a save;
  // Edit Document without a current row says "There is no document to edit". The hourglass shows
  // while the dialog's text is prepared. After a save the grid keeps its column and its place, and
  // the JSON text changes only the saved document's block.
  void InsertDocument();
  void EditDocument();
  // The dialog while it is open; nil once it has closed.
  TManipulateDocumentMONGODBForm* ManipulateDocumentForm() const;
  // The host's editor for the dialog's document (its script editor); unset, a plain box. When
  // the frame's object (SetCMBase) is a collection, a new document starts from the collection's
  // sample document (what its validator asks for) with its placeholders.
  TDocumentEditorFactory CreateDocumentEditor;

  // Spotlight: the records holding the values a host spotlights in one column. SetupSpotlightOn
  // takes 1-based record numbers and the column's 0-based field index, flags the records and
  // puts a mark per record on the grid's scroll bar (in the spotlight colour, clamped to the
  // bar's end); the host switches SpotlightOn itself and paints the flagged cells.
  void SetupSpotlightOn(const QList<int>& rowList, int colIndex);
  // Moves to the next (or the previous) flagged record, wrapping around, from the current record
  // or from the first; the spotlighted column becomes current.
  void GoToNextSpotlightedRow(bool goToPrevious, bool startFromCurrentRow);
  // The 1-based numbers of the records read so far whose cell's text in the column the test
  // holds (a spotlighted bar's text, number range or month); a NULL cell never does.
  QList<int> RecordsHoldingValue(int colIndex, const std::function<bool(const QString&)>& holds) const;
  bool SpotlightOn = false;
  const QList<bool>& SpotlightOnRowList() const { return FSpotlightOnRowList; }
  int SpotlightColIndex() const { return FSpotlightColIndex; }
  // The colours a host paints the spotlighted records in: kind 0 the spotlighted cells' text, kind
  // 2 their rows' background with the opacity (0 to 1) it lies over the grid's colour at. Both
  // follow the spotlight colour of the options, resolved in the theme shown.
  struct TSpotlightColor {
    QColor Color;
    double Opacity = 1;
  };
  static constexpr int SpotlightTextColor = 0;
  static constexpr int SpotlightBackgroundColor = 2;
  TSpotlightColor ObtainSpotlightColor(int kind) const;

signals:
  // The shown dataset's pending changes came or went, or another dataset is shown (a stacked one,
  // or the same rows read anew).
  void DatasetModifiedChanged();
  // The spotlighted records were flagged anew (SpotlightOn tells whether any spotlight is on).
  void SpotlightChanged();

protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  // Ctrl+F (show the find bar) or F3 (find the next match) in the view that shows.
  void ViewFindKey(bool next);

private:
  TNavigatorState NavigatorState() const override;
  void NavigatorAction(TKNavigateBtn button) override;
  bool NavigatorBeforeAction(TKNavigateBtn button);
  // After a navigator click's own action: Cancel leaves the side editors and the cell editor with
  // the cells as the discard left them; Append and Cancel bring the pending bar up to date while
  // the tree view shows.
  void NavigatorAfterAction(TKNavigateBtn button);
  int CurrentRow() const;
  void MoveToRow(int row);
  void SetupBottomBar();
  void SetupZoom();
  // While a search walks the dataset the navigator is off (TDataEditFindBar).
  void SetupFindBar();
  // Makes the form's page once; BuildFormView makes it.
  void SetupFormView();
  void BuildFormView();
  // Makes the tree view's page once, when first needed: most frames never show a row as a tree.
  void SetupTreeView();
  void ShowJsonView();
  // The view buttons' checks follow the view shown.
  void CheckViewButton(TViewMode mode);
  void ShowTreeView();
  void ShowTreeRow(int row);
  void FreeTree();
  // Back from the tree view: the find bar and the side pane follow the grid again.
  void LeaveTreeView();
  // The find bar goes back from the JSON text to the grid and form.
  void LeaveJsonView();
  void SetupColumnList();
  void SetupSidePane(QBoxLayout* layout);
  void SidePaneDatasetShown();
  void SyncRecord(int row);
  // Gives the form and its navigation grid the dataset, with the navigation grid's layout, when
  // they do not have it yet.
  void BindFormView();
  QToolButton* MakeBarButton(QWidget* parent, const QString& image, const QString& hint);
  void PageClick(TKNavigateBtn move);
  void RecordClick(TKNavigateBtn move);
  // The page bar's page size or page number box took a new value.
  void PageBoxChanged(bool rows);
  void LimitClicked();
  void SetupPageBar();
  QToolButton* MakePageBarButton(QWidget* parent, const QString& image, const QString& hint) override
  {
    return MakeBarButton(parent, image, hint);
  }
  bool PagesDocuments() const override { return CCConnType() == ccMONGODB; }
  TDatasetGridModel* PageBarGridModel() const override;
  std::optional<int64_t> HostPage() override;
  std::optional<int64_t> HostLimit() override;
  std::optional<bool> HostUseLimit() override;
  QToolButton* MakeZoomPanelButton(QWidget* parent, const QString& image, const QString& hint) override
  {
    return MakeBarButton(parent, image, hint);
  }
  bool ViewZooms() const override { return FViewMode == vmGrid || FViewMode == vmForm; }
  TDeverirGrid* ZoomedGrid() const override { return FGrid; }
  double ZoomRatio() const override { return GridZoomRatio(); }
  void StepZoom(bool in) override { StepGridZoomRatio(in); }
  void ResetZoom() override;
  TCCDataset* JsonViewDataset() const override { return FDataset.get(); }
  int JsonViewCurrentRow() const override { return CurrentRow(); }
  // The saving's host side (DataEditFrameSaving.cpp).
  void SetupSaving();
  // After a post-all: the tree and the JSON text read the rows as saved.
  void ShowRowsSaved();
  TCCDataset* SavingDataset() const override { return FDataset.get(); }
  TDeverirGrid* SavingGrid() const override { return FGrid; }
  uint32_t SavingFormID() const override { return FParentFormID; }
  bool PostViewEdits() override;
  TSearchBar2Handler* WaitingReplaceAll() const override;
  void CancelCachedEdits() override;
  std::function<void()> PostAllProcedure() const override { return OnActionPostAll; }
  void ShowSaveCaption(TCCDataset* dataset, const QString& caption) override;
  void ShowSaveError(TCCDataset* dataset, const QString& message) override;
  bool NeedCommitRollback() const override { return ObtainNeedCommitRollback && ObtainNeedCommitRollback(); }
  void CommitOrRollback(bool commit) override;
  bool ConfirmsPendingChanges() const override { return PostAllNeedConfirm; }
  QList<QModelIndex> SelectedCells() const;
  QList<QModelIndex> FormViewCell() const;
  // Makes the form's record and that column the grid's current cell; invalid without one.
  QPersistentModelIndex FormCellCurrent(int column);
  void WalkSelectedCells(const std::function<void(int column, int row)>& write);
  bool GridKeyPressed(QKeyEvent* event);
  void ArmCellEditRelay();
  // The editor's close ends its multi-cell edit: its text goes into every cell, or Escape gives
  // them all back what they held before it; a value one cell refuses leaves them all as they were.
  void CellEditorClosed(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

  bool IsHiddenRowIdColumn(const QString& name) const;
  bool IsRowIdColumn(const QString& name) const;
  void ApplyColumnVisibility(const QString& name, bool show);
  void ApplyGridColumnVisibility(TDeverirGrid* grid, TColProps* colProps, const QString& name, bool show);
  int ColumnNamed(TDeverirGrid* grid, const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
  void NavigationColumnsShownOrHidden();
  void CheckColumnList(bool highlightedOnly, bool check);
  void ColumnsShownOrHidden();
  int DefaultColWidth(TDeverirGrid* grid, int column) const;

  QList<int> TargetColumns() const;
  void RefreshCellColors(bool refreshUI);
  void RestoreColumnsPanelWidth(TDeverirRegistry& group);
  void RestoreColumnWidths(const QString& regKey);
  void KeepGridTitlesInView();
  bool PanesAboveCanGiveRoom() const;
  TCCDataset* EnumListsDataset() const override { return FDataset.get(); }
  TDeverirHandle EnumListsHolder() const override;
  uint32_t EnumListsFormID() const override { return FParentFormID; }
  void SetupEnumLists();

  uint32_t FParentFormID = 0;
  TCMBase* FCMBase = nullptr;
  TDataEditEnumLists* FEnumLists = nullptr;
  TColProps FColProps;
  TColProps FColPropsFormView;
  // The column lists of the last loads, not owned; nil until a host loads one.
  TDeverirHandle FCMTableColumns = 0;
  TDeverirHandle FNavigationColumns = 0;
  std::unique_ptr<TCCDataset> FDataset;
  TDeverirGrid* FGrid = nullptr;
  TDataEditColumnList* FColumnList = nullptr;
  QStackedWidget* FViews = nullptr;
  QWidget* FFormPage = nullptr;
  TDeverirGrid* FNavigationGrid = nullptr;
  QToolButton* FNavigationColumnsButton = nullptr;
  QPointer<TColumnsPopupEditForm> FNavigationColumnsPopup;
  TDataEditFormView* FFormView = nullptr;
  QToolButton* FGridViewButton = nullptr;
  QToolButton* FFormViewButton = nullptr;
  QToolButton* FTreeViewButton = nullptr;
  QToolButton* FJsonViewButton = nullptr;
  TDataEditJsonView* FJsonView = nullptr;
  // While a document's save shows the rows again: its JSON text changes in place.
  bool FKeepJsonText = false;
  TTreeViewVirtualNestedListFrame* FTreeViewFrame = nullptr;
  std::unique_ptr<TSearchBar2Handler> FTreeSearchHandler;
  std::unique_ptr<TPlainTextSearchMemo> FJsonSearchMemo;
  std::unique_ptr<TSearchBar2Handler> FJsonSearchHandler;
  // The engine's tree of the row the tree view shows.
  TDeverirHandle FDatasetTree = 0;
  bool FSyncingRecord = false;
  TKDBNavigator* FNavigator = nullptr;
  QWidget* FBottom = nullptr;
  TDataEditPageBar* FPageBar = nullptr;
  QWidget* FZoomIconPanel = nullptr;
  QToolButton* FZoomIcon = nullptr;
  TDataEditZoomPanel* FZoomPanel = nullptr;
  TDataEditFindBar* FFindBar = nullptr;
  TFetchingOverlay* FOverlay = nullptr;
  // The side controller's pane, which the views' code speaks to directly.
  TSideEditorPane* FSidePane = nullptr;
  TDataEditSide* FSide = nullptr;
  TDataEditSaving* FSaving = nullptr;
  TDeverirHandle FCSDataProfiling = 0;
  bool FFirstSetupDataProfiling = true;
  std::unique_ptr<TQDPContext> FContext;
  TVFView* FTimerControl = nullptr;
  QList<std::pair<QString, TQDPDiagramControl*>> FHeaderControls;
  TQDPDiagramControl* FDataStatControl = nullptr;
  TDeverirBalloonHint* FDataProfilingHint = nullptr;
  QList<bool> FSpotlightOnRowList;
  // The breadcrumb bar: the scroll buttons, the scrolled row of crumbs and its layout.
  void SetupBreadCrumbBar();
  // Whether the rows shown are a collection's, whose cells hold documents and arrays.
  bool HasDocumentFields() const;
  // Runs the change on each cell of a collection's grid selection (the current cell without
  // one; in the form view its value with the focus), right to left, then shows the rows anew; the
  // refusals go to the status bar.
  void ChangeCollectionCells(const std::function<void(TDeverirHandle dataset, int column, int row)>& change);
  void DeleteCollectionValues();
  // Gives each selected cell of a collection the value the function makes for its column and
  // row: a text read as the value type.
  void SetCollectionValues(const std::function<std::pair<TCMDatasetValueType, QString>(int, int)>& value);
  // The text of a collection row's "_id" field; empty when the rows have none.
  QString DocumentIdText(int row) const;
  // The name of the grid's current column; empty without one.
  QString CurrentColumnName() const;
  // CancelCachedEdits drops every cached edit of the rows shown; a collection's root then shows as
  // its file holds it. A replace-all waiting on the find bar ends with them.
  // A collection's row was saved from the tree: its document columns may have changed, so the
  // grid shows the rows anew when it shows again.
  bool FCollectionTreeSaved = false;
  void SetupDocuments();
  TDataEditDocuments* FDocuments = nullptr;
  TCCDataset* DocumentsDataset() const override { return HasDocumentFields() ? FDataset.get() : nullptr; }
  TDeverirHandle DocumentsCollection() const override;
  uint32_t DocumentsFormID() const override { return FParentFormID; }
  int DocumentsCurrentRow() const override { return CurrentRow(); }
  TDocumentEditorFactory DocumentEditorFactory() const override { return CreateDocumentEditor; }
  void ShowDocumentsAgain(int row) override;
  void DocumentsFailed(const QString& message) override;
  // Where the grid stands: its current record and column and how far it is scrolled each way.
  struct TGridPosition {
    int Row = -1;
    int Column = -1;
    int VerticalScroll = 0;
    int HorizontalScroll = 0;
  };
  // Whether the cell is a binary or long text cell whose contents were not read yet.
  bool BlobNotFetched(int column, int row) const;
  // The cells of the shown dataset whose reads run on workers now.
  struct TBlobFetch {
    QPointer<TCCDataset> Dataset;
    int Column = -1;
    int Row = -1;
    bool operator==(const TBlobFetch&) const = default;
  };
  QList<TBlobFetch> FBlobFetches;
  // The picker a cell's value takes; nullopt for none.
  std::optional<TExEditorType> CellPicker(const QModelIndex& cell) const;
  // Whether the cell holds a collection's document or array.
  bool CellExpandsOrCollapses(const QModelIndex& cell) const;
  void UpdateCellEditButton(const QModelIndex& cell);
  void FillSetPicker(TExEditorForm* editor, const QModelIndex& cell, const QString& text);
  void FillDateTimePicker(TExEditorForm* editor, const QModelIndex& cell, const QString& text);
  // The size of the last SET picker once closed; invalid until one was.
  QSize FSetPickerSize;
  TGridPosition SaveGridPosition() const;
  // Where the grid stood when DisableControls switched the controls off: its position, the
  // column at its left edge and its frozen columns; nullopt while the controls are on.
  struct TLastGridPosition {
    TGridPosition Position;
    int LeftCol = -1;
    int FixedCols = 0;
  };
  std::optional<TLastGridPosition> FLastPosition;
  QTimer FFetchProgressTimer;
  bool FExecFailInQueryThreadForDataset = false;
  // A dataset was bound since the running job started.
  bool FFetchedNewDataset = false;
  // The focus was inside the frame when its controls went off.
  bool FFocusInFrameWhenDisabled = false;
  // The end of a job on the main thread, while its host form lives.
  void QueryThreadDone(const std::function<void(bool)>& beforeThreadDone,
                       const std::function<void(bool)>& afterThreadDone);
  // The view shown takes the focus back when it was inside the frame as the job started.
  void TryFocusOnMain();
  void RestoreLastGridPosition(const TLastGridPosition& last);
  // The views and the bottom bar's buttons, off while a save runs as well as while the rows are
  // read anew.
  void SetControlsEnabled(bool enabled);
  // Puts the grid back where it stood: scrolled as it was, on the record (the last when the rows
  // are fewer now) and on the column when the rows still have it; a record out of sight is
  // scrolled to.
  void RestoreGridPosition(const TGridPosition& position);
  void DatasetBreadCrumbButtonClick(TDeverirHandle handle);
  void UpdateBreadCrumbScrollButtons();
  // Shows the dataset of the handle in place of the one shown, at a record and column.
  void ShowStackedDataset(TDeverirHandle handle, int row, const QString& columnName);
  // The grid's page of the views, which holds the breadcrumb bar above the grid once made.
  QWidget* FGridPanel = nullptr;
  QWidget* FBreadCrumbView = nullptr;
  QToolButton* FBreadCrumbLeft = nullptr;
  QToolButton* FBreadCrumbRight = nullptr;
  QScrollArea* FBreadCrumbScroll = nullptr;
  QWidget* FBreadCrumbRow = nullptr;
  int FSpotlightColIndex = -1;
  TViewMode FViewMode = vmGrid;
  QTimer FUpdateSelectedCellsTimer;
  QList<QPersistentModelIndex> FPendingCells;
  QString FPendingText;
  // The other cells of the open editor's multi-cell edit, and what they and the editor's cell held
  // before it.
  QList<QPersistentModelIndex> FCellEditCells;
  QList<TCCCellState> FCellEditBefore;
};

// Binds the frame's paging bar to a table view form service: the shown page, and the page moves,
// the typed page and the rows per page as the engine's calls on the form that `form` holds when
// the user acts. `moved` runs such a call (or not, when the frame reports no success).
using TTableViewPageMove = std::function<void(const std::function<void()>& call, bool success)>;
void ConnectTableViewPaging(TDataEditFrame* frame, const TDeverirHandle& form, const TTableViewPageMove& moved);
