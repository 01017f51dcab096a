// The widget of a grid-view node: an editable grid whose columns, rows and cells the core library
// owns. Each record of the grid stands for one row node and each field for one cell node (a
// label, an edit, a check box or a combo box); the widget keeps no values of its own: it reads
// the cells into its records, writes every edited field back into its cell at once and tells the
// core library of every row it adds, removes, moves or focuses. Buttons under the grid add,
// delete and move rows; Ctrl+C and Ctrl+V and the context menu copy and paste cells as text, and
// whole rows through the core library when the node lets rows travel.
//
// Field values by the column's data type: texts, numbers (written and read with "." whatever the
// user's locale), ticks, and dates and times in ISO form ("yyyy-MM-dd HH:mm:ss"). A record's status
// says whether its row was added, is being edited or matches its node; an edit is posted when the
// focus leaves the record or the grid, and Escape cancels it (an added row goes again, an edited
// one gets its old values back).
//
// The choices of combo columns are fetched on workers before the rows are shown; a combo cell of
// a column without them fetches its own when it is edited. A result acts only while the widget
// lives and shows the columns it was started for.
//
// Main thread only.
#pragma once

#include "PropertyNumbers.h"
#include "controls/ControlProtocol.h"
#include "controls/ControlTabularModel.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class QMenu;
class QToolButton;
class TLabel;

enum TCMControlGridDataType : int32_t {
  ControlGridDataTypeString = 0,
  ControlGridDataTypeDouble = 1,
  ControlGridDataTypeInt = 2,
  ControlGridDataTypeBoolean = 3,
  ControlGridDataTypeDateTime = 4,
  ControlGridDataTypeDate = 5,
  ControlGridDataTypeTime = 6,
};

enum TCMControlGridIncludeButton : int32_t {
  ControlGridIncludeButtonAdd = 0,
  ControlGridIncludeButtonDelete = 1,
  ControlGridIncludeButtonMoveUp = 2,
  ControlGridIncludeButtonMoveDown = 3,
};

// Whether a record matches its row node, was added by the widget, or is being edited.
enum TGridRowStatus : int { RowStatusUnchanged = 0, RowStatusInserted = 1, RowStatusModified = 2 };

class TCMControlGridView : public TCMControlTableBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/GridView.tbl"
#include "PropertyEnumerators.inc"
  };
  uint32_t IncludeButtonsCount() { return readListCount(pnIncludeButtons); }
  int32_t GetIncludeButton(int32_t index) { return readInt(pnIncludeButtons, index); }
  bool SupportCopyAndPasteRow() { return GetBoolProperty(pnSupportCopyAndPasteRow); }
  int32_t FocusedRowIndex() { return GetIntProperty(pnFocusedRowIndex); }
};

class TCMControlGridViewColumnHeader : public TCMControlLabel {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/GridViewColumnHeader.tbl"
#include "PropertyEnumerators.inc"
  };
  TDeverirHandle AdditionalCellInfoControl() { return GetObjectProperty(pnAdditionalCellInfoControl); }
  TCMControlGridDataType DataType() { return TCMControlGridDataType(GetIntProperty(pnDataType)); }
  TDeverirHandle PriorFetchColumnHeader() { return GetObjectProperty(pnPriorFetchColumnHeader); }
};

// The records of a grid view: one per row node, one field per column. The text of a field is what
// the grid shows and edits; a text that does not fit the column's type is refused and the field
// keeps its value. A change of a field is announced through OnFieldChanged with its old value.
class TControlGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  struct TColumn {
    QString Title;
    TCMControlGridDataType DataType = ControlGridDataTypeString;
    TDeverirHandle Handle = 0;
  };
  struct TRecord {
    QVariantList Values;
    TGridRowStatus Status = RowStatusUnchanged;
    // The values when an edit began, for a cancel.
    QVariantList Before;
    std::unique_ptr<TCMControlTabularViewRow> Row;
    // Choices fetched for this row's cells, by column.
    QHash<int, TControlChoices> Choices;
  };

  explicit TControlGridModel(QObject* parent = nullptr);
  ~TControlGridModel() override;

  std::function<void(int row, int column, const QVariant& oldValue)> OnFieldChanged;

  void Reset(const QList<TColumn>& columns);
  const QList<TColumn>& Columns() const { return FColumns; }
  void InsertRecord(int row, TRecord record);
  TRecord TakeRecord(int row);
  void MoveRecord(int from, int to);
  TRecord& Record(int row) { return FRecords[size_t(row)]; }
  const TRecord& Record(int row) const { return FRecords[size_t(row)]; }
  // The position of the record whose row holds the handle (the row's or a cell's); -1 for none.
  int RowOf(TDeverirHandle handle) const;
  int ColumnOfCell(int row, TDeverirHandle cell) const;

  // The field as text: ISO dates and times, numbers with ".", ticks as 1 or 0; empty for none.
  QString FieldText(int row, int column) const;
  // Sets the field from such a text without announcing it; false when the text does not fit.
  bool SetFieldText(int row, int column, const QString& text);
  void SetFieldValue(int row, int column, const QVariant& value);
  QVariant FieldValue(int row, int column) const { return FRecords[size_t(row)].Values.value(column); }

  // A column's default choices (from its header's combo box); a row's own replace them.
  QHash<int, TControlChoices> ColumnChoices;
  bool HasColumnChoices(int column) const { return ColumnChoices.contains(column); }
  TControlChoices Choices(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QList<TColumn> FColumns;
  std::vector<TRecord> FRecords;
};

class TControlGridView;

// Combo cells are picked from their choices; every other cell is edited as text.
class TControlGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TControlGridDelegate(TControlGridView* view);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  TControlGridView* FView;
};

class TControlGridView : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlGridView(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  ~TControlGridView() override;

  void objectToControl(bool layoutParent, bool refreshChildList) override;
  // The core library refreshed one of the view's cells: it is read again into its own row.
  void RefreshControl(TDeverirHandle handle);
  // The core library asks for the choices of one of the view's combo cells again.
  void FetchControl(TDeverirHandle handle);

  // Row operations, from the buttons and from the core library's notices.
  void Add();
  void Insert();
  void Delete();
  void MoveRow(int direction);
  // Posts the current record's edit (from the frame's flush, on leaving the grid, before moves).
  void Post();
  // Drops the current record's edit: an added row goes, an edited one gets its old values back.
  void Cancel();
  void CopySelection();
  // fromMenu: the menu's "Paste"; else Ctrl+V.
  void PasteSelection(bool fromMenu);
  void PasteInsert();
  void Duplicate();

  TLabel* DescriptionLabel() const { return FDescriptionLabel; }
  QTableView* Grid() const { return FGrid; }
  TControlGridModel* Records() const { return FModel; }
  QWidget* ButtonPanel() const { return FButtonPanel; }
  // The buttons the node includes, in the order it first names them.
  const QList<QToolButton*>& Buttons() const { return FButtons; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  int PendingFetches() const { return FPendingFetches; }
  bool SupportCopyAndPasteRow() const { return FSupportCopyAndPasteRow; }
  TCMControlInputDescriptionPosition DescriptionPosition = ControlInputDescriptionPositionLeft;
  TCMControlSizeType VerticalSizeType = ControlSizeTypeNormal;

  // The choices a combo cell's editor offers: the row's own, else the column's; a cell that needs
  // its own has them fetched (with the cells of earlier columns it depends on) and shown then.
  void FillChoices(class QComboBox* editor, const QModelIndex& index);
  // The pop-out editor of a date, time or date-time cell; what it writes reaches the cell as a typed
  // value does.
  class TExEditorForm* OpenDateEditor(const QPersistentModelIndex& cell);
  // Field -> cell: the field's value written into the cell node of the row, then reported.
  void FieldChanged(int row, int column, const QVariant& oldValue);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QToolButton* MakeButton(const QString& image, const QString& hint);
  void LoadButtonImages();
  QList<TDeverirHandle> ReconstructColumns(TCMControlGridView& node);
  void StartColumnFetches(const QList<TDeverirHandle>& choiceNodes);
  void ReloadRows();
  TControlGridModel::TRecord ReadRecord(TDeverirHandle rowHandle, int row);
  void LoadCellIntoField(int row, int column);
  void StoreFieldInCell(int row, int column);
  void StoreRowInModel(int row);
  void AnnounceRow(const TControlGridModel::TRecord& record);
  void DropRowHandles(const TControlGridModel::TRecord& record);
  void ReleaseHandles();
  void AdjustColumnWidths();
  void CurrentRowChanged(int current, int previous);
  void AddRowAt(int index);
  void RemoveRecord(int row);
  QList<int32_t> SelectedRows() const;
  bool OnlyFocusedCell() const;
  void CopyRowsToClipboard();
  int32_t ClipboardRowsID(const QString& name) const;
  bool UpdateRowsFromClipboard(bool useSelection, int rowIndex);
  bool InsertRowsFromClipboard(int rowIndex);
  void FetchRowChoices(int row, int column, bool refresh, bool withPriorColumns);
  void FetchChainStep(const QList<QPair<TDeverirHandle, int>>& order, int step, bool refresh, uint64_t generation);
  void ReportFocus(int row);

  TLabel* FDescriptionLabel;
  QTableView* FGrid;
  TControlGridModel* FModel;
  QWidget* FButtonPanel;
  QToolButton* FAddButton;
  QToolButton* FDeleteButton;
  QToolButton* FMoveUpButton;
  QToolButton* FMoveDownButton;
  QList<QToolButton*> FButtons;
  QMenu* FPopupMenu;
  QList<TDeverirHandle> FColumnHandles;
  QList<TCMControlSizeType> FColumnSizes;
  QList<int> FLastColumnsWidth;
  bool FControlChangeEnabled = true;
  bool FSupportCopyAndPasteRow = false;
  int FPendingFetches = 0;
  // Moves on with every rebuild of the columns: fetches started before count no more.
  uint64_t FGeneration = 0;
};
