// TDeverirGrid: the data grid of every data view, a table view over a TCCDataset's grid model.
// Its title row has two lines (the field's name and its type), cells of rows not read yet show
// a placeholder until their rows arrive, NULL and "(Default)" are drawn in the null colour,
// edited cells in the edit colour and rows marked deleted greyed. Frozen columns are a second
// view laid over the left edge, scrolled with the grid. The grid copies what is selected as text
// and as its private block, and asks its host for Copy As statements; it reports the selection
// as a one-line summary and zooms in fixed steps.
//
// The title row (TDeverirGridHeader) shows what the host asks through TitleHost: by default the
// caption and the type line. A double-click on a column's border fits the column to its first
// screen of rows and its title (CalcColWidth). A column with a pick list edits in a combo box that
// completes the text typed from the list and lists the entries containing it. Dragging a selection
// out of the data area scrolls it on, quicker the farther the cursor is.
//
// Cell colours (TGridColors): rows shaded by RowShading, edited cells blended towards the edit
// colour, NULL texts and rows marked deleted in their colours; a colour left invalid follows the
// grid's palette, so that the defaults read in either theme. The texts follow the display
// formats (TGridDisplayFormats); Boolean cells show a check box, blob cells their picture while
// pictures are shown.
//
// The cached-update cycle: CUSaveDataset asks the dataset to post its edits and switches the
// host's controls off (CUDisableUI) while the host saves; the host reports the end through
// DatasetPostAllDoneHandler, which switches them on again, reports how it ended, makes a failed
// row current and closes the host when that was asked for.
//
// The wheel moves the current record a row per notch (Shift+wheel and a sideways wheel scroll one
// column per turn instead); an open pick list takes the wheel itself. While the vertical
// scroll bar's thumb is dragged the dataset's automatic posting waits; releasing it on a record
// without changes of its own asks the host to save the changes of the records left behind.
// Escape outside the editor drops the unsaved records (several once the user confirms),
// Ctrl+0, Ctrl+plus and Ctrl+minus zoom, and Down or Tab past the last row adds a row while
// EnableAddRow allows it; the keys never take the cursor into the frozen columns. A column moves
// by dragging its title; a double click on a border fits the column, or every selected column
// when it is one of them. A right click on a title or an indicator selects the column or the row
// its menu acts on; a click on a Boolean cell with a value turns it over; the context-menu key or
// the focus going ends a drag selection.
#pragma once

#include "core/DeverirOptions.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CMChartsTypes.h"
#include "grid/DeverirGridHeader.h"
#include "grid/GridRules.h"
#include "theme/MarkedScrollBar.h"

#include <QColor>
#include <QMap>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

class QHideEvent;
class QIODevice;
class QStyle;
class QWheelEvent;

class TDeverirGridDelegate;
class TKestrField;

// The colours of a grid's cells. Color1 is the rows' colour, Color2 the shade of every other row
// (grsAltRows) or every third (grsEveryThirdRow), Color3 that of every sixth (grsEveryThirdRow).
// An edited cell is Color1 blended 40 % towards the edit colour of the grid's theme. An invalid
// colour follows the palette: Color1 the base, Color2 the alternate base, Color3 the alternate
// base tinted towards the selection; the edit, NULL-text and deleted-row colours the theme's.
struct TGridColors {
  QColor Color1;
  QColor Color2;
  QColor Color3;
  QColor EditColor;
  QColor EditColorDark;
  QColor NullFontColor;
  QColor CachedUpdateDeleteColor;
  QColor CachedUpdateDeleteFontColor;
  TGridRowShadingStyle RowShading = grsNone;

  bool operator==(const TGridColors&) const = default;
};

// How a cell is painted apart from the selection; an invalid colour leaves the palette's.
struct TCellPaint {
  QColor Background;
  QColor Text;
  bool Bold = false;
};

// How a cell's editor looks: a password field hides its text behind "*"; a cell that takes no
// value only shows its text; the frame of the selection colour around it, the editor's own colour
// and its room above the text.
struct TCellEditorLook {
  bool Password = false;
  bool ReadOnly = false;
  bool Frame = true;
  QColor FrameColor;
  QColor Color;
  int TopPadding = 0;
  // The glyph on the editor's button (a document's expand or fold, an array's open); none shows
  // the dots.
  QImage ButtonGlyph;
};

class TDeverirGrid : public QTableView {
  Q_OBJECT

public:
  explicit TDeverirGrid(QWidget* parent = nullptr);
  ~TDeverirGrid() override;

  // What the title row asks the host; set before the grid is shown.
  TGridTitleHost TitleHost;

  // The dataset shown; nil shows nothing. The grid does not own it.
  void SetDataset(TCCDataset* dataset);
  TCCDataset* Dataset() const { return FDataset; }
  TDatasetGridModel* GridModel() const { return FModel.get(); }

  // Columns frozen at the left edge: the first count columns in the order they are shown in. One
  // column at least stays unfrozen; a count set before the grid has columns waits for them.
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int count);
  // Whether a column (by its model index) lies in the frozen area.
  bool IsFrozenColumn(int column) const;
  // The first column right of the frozen ones that shows (by its model index); -1 for none.
  int FirstScrollableColumn() const;
  // Moves the current column to just after the frozen ones and freezes it too; a frozen current
  // column changes nothing.
  void FreezeSelectedCol();
  void UnFreezeCol() { SetFixedCols(0); }
  // The view of the frozen columns; made when columns are first frozen or it is asked for.
  QTableView* FrozenView();
  // A black line along the frozen columns' right edge: through the title row, and through the
  // rows while the grid shows its lines. Off by default.
  bool FrozenColumnLine() const { return FFrozenColumnLine; }
  void SetFrozenColumnLine(bool on);

  // The title row: what it shows and the per-column actions button.
  TDeverirGridHeader* Header() const { return FHeader; }
  TGridHeaderInfos HeaderInfos() const { return FHeader->HeaderInfos(); }
  void SetHeaderInfos(TGridHeaderInfos infos);
  void SetHeaderCustomControlHeight(int height);
  void SetSortingPopup(bool on);
  // The captions of the titles in bold.
  bool HeaderBoldTitle() const { return FHeader->HeaderBoldTitle(); }
  void SetHeaderBoldTitle(bool bold);
  // Shows, hides and places the host's controls in the title band: a control shows while the band
  // does and its column is shown on screen or frozen. The grid keeps them in place as it scrolls
  // and its columns change. A control lives in the viewport of the title row showing its column,
  // which clips it to the titles: it never draws over the scroll bars or past the grid.
  void UpdateHeaderCustomControls();
  // While the title band hosts controls, the grid is at least as high as its whole title row,
  // two rows and its horizontal scroll bar, so that the controls are never cut.
  QSize minimumSizeHint() const override;
  // The menus of a right click on a title and on a row's indicator; nil for none. The grid does
  // not own them. PopupFreezedCol is the frozen column whose title was clicked last, else -1.
  void SetHeaderPopupMenu(QMenu* menu) { FHeaderPopupMenu = menu; }
  void SetIndicatorPopupMenu(QMenu* menu) { FIndicatorPopupMenu = menu; }
  int PopupFreezedCol() const { return FPopupFreezedCol; }

  // The bars that mark the current, selected and edited columns along the bottom of their titles
  // and such rows along the right edge of their indicators; an invalid colour is no bar.
  bool FixedHighlightOn() const { return FFixedHighlightOn; }
  void SetFixedHighlightOn(bool on);
  QColor ColumnMarkerColor(int column) const;
  QColor RowMarkerColor(int row) const;
  // The host marks a column as a selection field, whose changes are not shown as edits.
  std::function<bool(int column)> OnObtainFieldIsSelection;
  // Marks beside the vertical scroll bar's track (the find results), each at its position in
  // ten-thousandths of the track; shown in the dark theme while switched on. Switching on hands
  // the bar the current list; an empty list keeps the marks it shows.
  void SetScrollBarHighlights(const QList<TScrollBarMark>& marks) { FScrollBarHighlights = marks; }
  bool ScrollBarHighlightOn() const;
  void SetScrollBarHighlightOn(bool on);
  TMarkedScrollBar* MarkedScrollBar() const;
  // What the host paints a cell in over the grid's own colours (the records a data profiling
  // spotlight flags): its background, text colour and bold; invalid colours leave the grid's. The
  // column and row are the model's.
  std::function<TCellPaint(int column, int row)> OnObtainCustomCellPropertyValue;
  // The host counts the grid as focused although the focus is elsewhere.
  std::function<bool()> OnObtainLogicallyFocused;
  // The picture a cell of an integer field the host marks (StateImage) shows instead of its
  // number, written into the stream in any format Qt reads; the colour of its bottom-left pixel
  // shows through. Not asked for a cell that shows "(NULL)", "(Default)" or "(Error)".
  std::function<void(TDeverirGrid& grid, const TKestrField& field, int64_t row, QIODevice& stream)> OnGetStateImage;
  // The grid or its cell editor has the focus, or its host counts it as focused.
  bool IsLogicallyFocused() const;

  // Every data row has one height. With AllowRowResize the user sizes a row's indicator, and
  // every row takes the height.
  int RowHeight() const;
  void SetRowHeight(int height);
  bool AllowRowResize() const { return FAllowRowResize; }
  void SetAllowRowResize(bool allow);

  // The glyph of the cache, for the grid's theme and density.
  QImage ObtainGridGlyph(TGridGlyph glyph) { return FGlyphs.Glyph(glyph, this); }

  // The width that fits a column to the texts of its first screen of rows, the room of
  // "(Default)" and its title; 0 without a dataset.
  int CalcColWidth(int column) const;

  // Columns whose cell editor carries a "..." button (a picker for dates, times and sets); its
  // click emits EditButtonClick.
  bool ColumnEditButton(int column) const { return FEditButtons.contains(column); }
  void SetColumnEditButton(int column, bool on);

  // Cell colours a host sets: by column (1-based column numbers) and by the type of a cell's
  // value; a column's colour comes before its cells' type colour, an edited cell's colour before
  // both. Empty maps colour nothing.
  const QMap<int, QColor>& ColumnColors() const { return FColumnColors; }
  void SetColumnColors(const QMap<int, QColor>& colors) { FColumnColors = colors; }
  const QMap<TCMDatasetValueType, QColor>& ValueTypeColors() const { return FValueTypeColors; }
  void SetValueTypeColors(const QMap<TCMDatasetValueType, QColor>& colors) { FValueTypeColors = colors; }
  // The host's colour of a cell; invalid when it has none.
  QColor CustomCellColor(const QModelIndex& index) const;

  // The cells' colours and row shading, and how their values are written; a change repaints.
  const TGridColors& Colors() const { return FColors; }
  void SetColors(const TGridColors& colors);
  const TGridDisplayFormats& DisplayFormats() const { return FFormats; }
  void SetDisplayFormats(const TGridDisplayFormats& formats);
  // The colours in use, invalid ones resolved from the palette and the theme.
  QColor Color1() const;
  QColor Color2() const;
  QColor Color3() const;
  QColor EditColor() const;
  // The colour of NULL and "(Default)" texts.
  QColor NullFontColor() const;
  // A row's colour by the shading (row is 0-based: the first record is odd).
  QColor ShadingColor(int row) const;
  // The background of a cell outside the selection: edited cells, then the host's column and
  // value-type colours, then the shading.
  QColor CellBackgroundColor(const QModelIndex& index) const;
  // The background and text colour a cell is painted in.
  TCellPaint CellPaint(const QModelIndex& index, bool selected) const;
  // The host's picture of a cell of a field marked for one; a null image for any other cell.
  QImage StateImage(const QModelIndex& index);
  // Gives the open cell editor the colour of its cell again.
  void UpdateInplaceEditorColor();

  // Pick lists: the entries a column's editor offers; empty for a free text.
  QStringList ColumnPickList(int column) const;
  void SetColumnPickList(int column, const QStringList& items);
  void ClearPickLists() { FPickLists.clear(); }
  // Whether typing completes the text from the pick list and lists the entries containing it.
  bool AutoFillPickList() const { return FAutoFillPickList; }
  void SetAutoFillPickList(bool on) { FAutoFillPickList = on; }

  // The cell editor: a frame of the selection colour around it (with the selection indicator
  // shown or the row highlighted) and the room above its text.
  bool ShowSelectionIndicator() const { return FShowSelectionIndicator; }
  void SetShowSelectionIndicator(bool show) { FShowSelectionIndicator = show; }
  bool RowHighlight() const { return FRowHighlight; }
  void SetRowHighlight(bool on) { FRowHighlight = on; }
  int RowTopPadding() const { return FRowTopPadding; }
  void SetRowTopPadding(int padding) { FRowTopPadding = std::max(0, padding); }
  // The open cell editor, nil for none.
  QWidget* CellEditor() const;

  // Drag selection scrolls on while the cursor is outside the data area.
  bool DragScrolling() const { return FDragRowTimer.isActive() || FDragColumnTimer.isActive(); }

  // The summary of the selection, as UpdateStatusBar last sent it.
  QString SelectionSummary() const;

  // Zoom: one ratio for fonts, row heights and column widths; nothing changes while it is off.
  bool EnableZoom() const { return FEnableZoom; }
  void SetEnableZoom(bool enable) { FEnableZoom = enable; }
  double ZoomRatio() const { return FZoomRatio; }
  void SetZoomRatio(double ratio);
  void ZoomStep(bool stepIn);
  // The ratio Ctrl+0 goes back to.
  double DefaultZoomRatio() const { return FDefaultZoomRatio; }
  void SetDefaultZoomRatio(double ratio) { FDefaultZoomRatio = ratio > 0 ? ratio : 1.0; }

  // Whether the keys may add a row: Down on the last row, Tab in its last column, and the host's
  // Insert (CanGridAcceptKey). On by default.
  bool EnableAddRow() const { return FEnableAddRow; }
  void SetEnableAddRow(bool enable) { FEnableAddRow = enable; }
  bool CanGridAcceptKey(int key, Qt::KeyboardModifiers modifiers) const;
  // What Escape runs to drop every unsaved record; unassigned, the dataset's CancelAll.
  std::function<void()> OnCancelAll;

  // Whether the vertical scroll bar's thumb is being dragged.
  bool VScrolling() const { return FVScrolling; }

  // Copy of the selection: the plain text and the private block, both on the clipboard at once.
  void Copy(bool copyData, bool copyFieldName);
  // The lines Copy puts in the block, field names first when asked; shownLines gets the lines of
  // the plain text, where a binary value stands as GridBlobConstant.
  QList<TGridCopyLine> CopyLines(bool copyData, bool copyFieldName, QList<TGridCopyLine>* shownLines = nullptr) const;

  // Copy As: the host answers each row's statement (0-based rows); an unassigned answer makes
  // its copy do nothing.
  std::function<QString(int)> OnObtainInsertStatement;
  std::function<QString(int)> OnObtainUpdateStatement;
  std::function<QString(const QList<int>&)> OnObtainInsertBatchStatement;
  void CopyAsInsertStatement();
  void CopyAsUpdateStatement();
  void CopyAsInsertBatchStatement();
  // The rows a Copy As is for: the selected rows, every row for selected columns, the rows of a
  // cell range, else the current row.
  QList<int> CopyAsRows() const;

  // Whether a cell text may go into every selected cell (the current one without a selection): a
  // binary or Boolean column takes no text, a number column only a number (see GridTextFitsNumber).
  // The cell editor pastes only what this accepts.
  bool AcceptsTextForSelection(const QString& text) const;
  // The same rule for one column.
  bool ColumnAcceptsText(int column, const QString& text) const;
  // The text a cell of the column is given: a number being typed is finished first
  // (GridCompletedNumber).
  QString ColumnWrittenText(int column, const QString& text) const;

  // Gives every selected editable cell the text (a multi-cell edit), all of them or none: a value
  // one cell refuses leaves every cell as it was and is answered, naming that cell.
  QStringList SetSelectedCellsText(const QString& text);
  // The same for the cells given (those still in the grid).
  QStringList SetCellsText(const QList<QPersistentModelIndex>& cells, const QString& text);
  // The cells' states as they are now, to give them back with RestoreCells.
  QList<TCCCellState> CellStates(const QList<QPersistentModelIndex>& cells) const;
  // Gives the cells back the states taken (the last taken first) and repaints them.
  void RestoreCells(const QList<TCCCellState>& cells);
  // Drops the cached change of every selected cell (the current one without a selection); false
  // when none had one.
  bool ClearSelectedCellChanges();
  // The delegate that draws the cells and opens their editors.
  TDeverirGridDelegate* CellDelegate() const { return FDelegate; }

  // The cached-update cycle.
  bool CUSaveDataset(bool closeAfterFinish);
  bool CUDeleteRecordsInDataset(bool closeAfterFinish);
  void DatasetPostAllDoneHandler(bool success);
  // Makes the row of a failed save current and names the failure there.
  void ShowPostFailure(int row, const QString& message);
  bool CUClosing() const { return FCUClosing; }
  bool CUForceClose() const { return FCUForceClose; }
  void SetCUForceClose(bool force);
  bool CUUIDisabled() const { return FCUUIDisabled; }

  using QTableView::edit;
  // Writes the open editor's text into its cell and closes the editor; false when the cell
  // refused it (the refusal is named at the cell, the editor opens again with the text).
  bool PostEditor();
  // Closes the open editor without taking its text.
  void CancelEditor();
  // Whether a cell's editor is open.
  bool IsEditing() const { return state() == EditingState; }
  // While the focus is in the companion (the bar that searches the cells), an open cell editor
  // stays open with its caret and selection, so that a search from there goes on from them. The
  // focus coming back to the grid goes into the editor; going anywhere else closes the editor
  // with its text taken, as leaving the editor itself does.
  void SetEditorCompanion(QWidget* companion);

  // The last refusal of an edit, as named at its cell.
  QString LastCellMessage() const { return FLastCellMessage; }

signals:
  void SortingPopupClick(int column);
  void UpdateStatusBar(const QString& message);
  void ZoomRatioChanged(double ratio);
  void EditButtonClick();
  void CUDisableUI();
  void CUEnableUI();
  void CUAfterDatasetDone(bool success, bool usedDataset);
  void CUClose(bool mayClose);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void hideEvent(QHideEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A binary or Boolean cell opens no text editor: its text is not its value.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A drag selection that starts on the row indicator scrolls on past the data rows too.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // How a number column takes text: whole numbers or fractions, and its decimal separator.
  struct TNumberColumn {
    bool Integer = false;
    bool Fractions = false;
    QChar Separator = u'.';
  };
  TNumberColumn NumberColumn(int column) const;
  // Makes the frozen columns' view once, with the title row, markers, menu, font and row
  // heights the grid's own have.
  void SetupFrozenView();
  // The grid's column and row sizes and column order that the frozen view follows.
  void SetupFrozenColumnFollowing();
  // The frozen view shows the first FixedCols columns, in the grid's order and widths.
  void FollowFrozenColumns();
  void LayoutFrozenView();
  // A right click on the title row pops the header menu up (frozen: naming the frozen column).
  void SetupTitlePopup(QHeaderView* header, bool frozen);
  // What a right click on a column's title selects and makes current, with the keys held.
  void TitleMenuPress(int column, Qt::KeyboardModifiers modifiers);
  // What a right click on a row's indicator selects and makes current.
  void IndicatorMenuPress(int row, Qt::KeyboardModifiers modifiers);
  int FrozenWidth() const;
  void SelectionChanged();
  void EditRefused(const QModelIndex& index, const QString& message, const QString& typedText);
  bool InEditorCompanion(const QWidget* widget) const;
  // The focus left the companion while the editor stayed open for it.
  void CompanionFocusChanged(QWidget* old, QWidget* now);
  bool DisableUIBeforeThreadStart();
  void SetCUDisabled(bool disabled);
  void PutStatementsOnClipboard(const std::function<QString(int)>& statement);
  void SetupTitleRow();
  // Makes the change to both title rows and lays the grid out for it.
  void ChangeTitleRows(const std::function<void(TDeverirGridHeader&)>& change);
  void SetupPopupMenus();
  void SetupMarkers();
  TCellEditorLook EditorLookOf(const QModelIndex& index) const;
  // Space on a Boolean cell turns its value over (NULL becomes true).
  bool ToggleBooleanCell(const QModelIndex& index);
  // Escape outside the editor: the unsaved records go (one at once, several once the user
  // confirms), then the edits of the cells in hand; false when there was nothing to drop.
  bool EscapeDiscards();
  // Ctrl+0, Ctrl+plus and Ctrl+minus while zoom is on; true when the key zoomed.
  bool ZoomKey(const QKeyEvent* event);
  // Down on the last row, or Tab in its last shown column: a row is added and made current.
  bool AppendRowByKey(const QKeyEvent* event);
  bool AtLastRecord() const;
  int LastShownPosition() const;
  // Shift with Home, End, Left or Right while columns are selected: the columns from the anchor
  // column to the one moved to are selected.
  bool ExtendColumnSelection(const QKeyEvent* event);
  // The wheel: the current record moves, or the columns scroll; false when the grid has no rows
  // to move through.
  bool WheelTurned(QWheelEvent* event);
  // Scrolls the columns right of the frozen ones by one column.
  void ScrollOneColumn(bool right);
  void ThumbPressed();
  void ThumbReleased();
  // Lets the dataset's automatic posting go again after a thumb drag.
  void EndThumbDrag();
  // The focus or the grid went while the thumb was dragged.
  void ThumbDragInterrupted();
  void HoldRowsWhileSaving();
  // The current record was added or changed and not saved yet.
  bool CurrentRecordEdited() const;
  // Fits the column, or every selected column when it is one of them.
  void FitColumnWidths(int column);
  // Shift with Up, Down, Page Up or Page Down while nothing is selected: moves the current row
  // and starts no selection (true, handled). With a selection the move extends it as usual.
  bool MoveCurrentRowWithoutSelecting(const QKeyEvent* event);
  // Repaints the titles' and indicators' marker bars.
  void UpdateMarkers();
  // The colour of a marker for what its column or row is, with the grid's selection mode, editor
  // and focus.
  QColor MarkerColor(TGridMarkerState state) const;
  // What a marker shows besides the selection: whether the editor's text changed.
  bool EditorModified() const;
  // The width of a text in the grid's font. Measured once per text and font: the first rows of a
  // page and the page after them show the same values, and each new dataset measures its columns.
  int TextWidth(const QString& text) const;
  // One auto-scroll step of a drag selection: the current cell moves by a row or a column and the
  // selection runs from the anchor to it.
  void DragScrollStep(int rows, int columns);
  void DragSelectTo(const QModelIndex& target);
  void UpdateDragScroll(const QPoint& position);
  void StopDragScroll();
  // Ends a drag selection before the button is released (the context-menu key, the focus going).
  void EndDragSelection();
  // Presses, moves and releases on the indicator; true when the indicator must not see the event
  // (a move too short yet to drag).
  bool IndicatorMouseEvent(QEvent* event);

  // Drawn once per glyph and kept, also when a const look-up asks for one.
  mutable TGridGlyphs FGlyphs;
  QPointer<QMenu> FHeaderPopupMenu;
  QPointer<QMenu> FIndicatorPopupMenu;
  int FPopupFreezedCol = -1;
  // The keys held when the last menu of the titles or the indicator was asked for.
  Qt::KeyboardModifiers FMenuModifiers;
  TDeverirGridHeader* FHeader = nullptr;
  TDeverirGridIndicator* FIndicator = nullptr;
  bool FFixedHighlightOn = true;
  QList<TScrollBarMark> FScrollBarHighlights;
  bool FShowSelectionIndicator = true;
  bool FRowHighlight = false;
  int FRowTopPadding = 0;
  bool FAllowRowResize = false;
  bool FSettingRowHeight = false;
  std::map<int, QStringList> FPickLists;
  QSet<int> FEditButtons;
  QMap<int, QColor> FColumnColors;
  QMap<TCMDatasetValueType, QColor> FValueTypeColors;
  TGridColors FColors;
  TGridDisplayFormats FFormats;
  bool FAutoFillPickList = true;
  QPersistentModelIndex FDragAnchor;
  // The cell a plain left press was on, for the click its release makes.
  QPersistentModelIndex FClickPressed;
  bool FDragging = false;
  // The drag started on the indicator: it selects whole rows and scrolls only up and down.
  bool FIndicatorDrag = false;
  // Where the press was, and whether the mouse has gone far enough from it to drag: more than
  // these many pixels over the cells (either way) and over the indicator (up or down).
  QPoint FDragPress;
  bool FDragStarted = false;
  // A drag selection was ended before its button was released: moves select nothing till then.
  bool FDragEnded = false;
  static constexpr int CellDragThreshold = 5;
  static constexpr int IndicatorDragThreshold = 3;
  QTimer FDragRowTimer;
  QTimer FDragColumnTimer;
  int FDragRowStep = 0;
  int FDragColumnStep = 0;
  TCCDataset* FDataset = nullptr;
  std::unique_ptr<TDatasetGridModel> FModel;
  TDeverirGridDelegate* FDelegate = nullptr;
  QTableView* FFrozen = nullptr;
  // The title rows' kinds of information were set (else the frozen view's start as the header's
  // own default, unlike the grid's).
  bool FHeaderInfosSet = false;
  QWidget* FFrozenEdge = nullptr;
  bool FFrozenColumnLine = false;
  int FFixedCols = 0;
  bool FEnableZoom = false;
  double FZoomRatio = 1.0;
  double FDefaultZoomRatio = 1.0;
  bool FEnableAddRow = true;
  // The column a Shift+key column selection runs from.
  int FColumnAnchor = -1;
  // The thumb is being dragged; the dataset whose posting waits meanwhile.
  bool FVScrolling = false;
  QPointer<TCCDataset> FThumbHeld;
  int FDefaultPointSize = 0;
  QString FSummary;
  QString FLastCellMessage;
  mutable QFont FMeasuredFont;
  mutable QHash<QString, int> FMeasuredWidths;
  bool FCUClosing = false;
  bool FCUForceClose = false;
  bool FCUUIDisabled = false;
  // Where the focus was when a save disabled the controls, and where disabling them moved it: it
  // goes back to the first when the save ends, unless the user has put it elsewhere meanwhile.
  QPointer<QWidget> FFocusBeforeDisabled;
  QPointer<QWidget> FFocusWhileDisabled;
  QPointer<QWidget> FEditorCompanion;
};

// Draws a cell by its state and takes edits through a line editor.
class TDeverirGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The pick list of a column and whether typing completes from it.
  std::function<QStringList(int column)> PickListOf;
  std::function<bool()> AutoFillPickList;
  std::function<TCellEditorLook(const QModelIndex& index)> EditorLookOf;
  // Whether a column's editor carries the "..." button; the colours a cell is painted in.
  std::function<bool(int column)> EditButtonOf;
  std::function<TCellPaint(const QModelIndex& index, bool selected)> PaintOf;
  // The host's picture a cell shows in its middle at its own size; a null image for none.
  std::function<QImage(const QModelIndex& index)> StateImageOf;
  // Whether the editor's line may take a text it would hold after a paste.
  std::function<bool(const QString& text)> AcceptsText;
  // Whether the open editor stays open, its selection kept, when the focus goes to the widget.
  std::function<bool(const QWidget* focus)> KeepsEditorFor;
  // The editor open now, nil for none; whether its text was changed since it opened.
  QWidget* Editor() const { return FEditor; }
  bool EditorModified() const;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Draws a cell of plain text in one line; false for any other, which the style draws.
  static bool DrawTextCell(const QStyleOptionViewItem& cell, QPainter* painter, QStyle* style);
  static void DrawCheck(const QStyleOptionViewItem& box, QPainter* painter, QStyle* style);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // A double click inside an editor that carries the "..." button clicks the button.
  bool eventFilter(QObject* object, QEvent* event) override;
  // The cell's editor shows this text instead of the cell's (a refused value kept for the user
  // to mend) until a value is taken or another cell becomes current.
  void KeepTypedText(const QModelIndex& index, const QString& text);
  void ForgetTypedText();
  QModelIndex KeptIndex() const { return FKeptIndex; }

signals:
  // The user changed the open editor's text.
  void EditorTextEdited();
  // The editor's "..." button was clicked.
  void EditButtonClicked();

private:
  mutable QPointer<QWidget> FEditor;
  // Whether that editor carries the button a double click inside it presses.
  mutable bool FEditorHasButton = false;
  mutable QPersistentModelIndex FKeptIndex;
  mutable QString FKeptText;
};
