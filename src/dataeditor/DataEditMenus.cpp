/*
 * Builds the data editor's context menus from a snapshot of the frame's state, with items that
 * call back into the frame when clicked. InstallDataEditMenus creates three menus that are emptied
 * and refilled each time they are about to show. A cell, title or indicator builder reads the
 * selection and dataset through FactsOf, adds items whose enabled state follows from those facts,
 * and ends in Finish, which may hide the disabled ones. The facts stay behind in the builder: the
 * item actions hold the frame or grid and ask it again at the click, so the frame must outlive the
 * menus.
 */
#include "dataeditor/DataEditMenus.h"

#include "dataeditor/DataEditCopyMenu.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditPaste.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "grid/GridRules.h"
#include "widgets/DatasetValueTypeNames.h"
#include "widgets/DocumentTreeFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// What the menus ask of the frame's selection, read once per menu.
struct TSelectionFacts {
  TCCDataset* Dataset = nullptr;
  TViewMode View = vmGrid;
  // The grid's current column is one of the dataset's fields. Code that looks up FieldInfos by
  // column relies on this, because at() must not get -1 or a column past the end.
  bool FieldSelected = false;
  bool FieldEditable = false;
  // False for a read-only dataset, and also for the time the post-all thread is active, so that no
  // edit is offered while it works.
  bool DatasetEditable = false;
  bool HasRows = false;
  // A collection's tree view whose selected values can be changed.
  bool TreeCanUpdate = false;
  // Whole rows, whole columns or more than one cell are selected.
  bool Rows = false;
  // Rows, Columns and Range exclude one another, and rows win: with the whole grid selected, Rows
  // is true and the other two are false.
  bool Columns = false;
  bool Range = false;
};

// Without a dataset, or with an inactive one, the field and dataset flags keep their false
// defaults. The Dataset pointer is set even when the dataset is inactive, so callers test the
// flags and not just the pointer.
TSelectionFacts FactsOf(const TDataEditFrame& frame)
{
  TSelectionFacts facts;
  facts.Dataset = frame.CCDatasetForDisplay();
  facts.View = frame.ViewMode();
  const TDeverirGrid* grid = frame.NGrid();
  const int column = grid->currentIndex().column();
  if (facts.Dataset && facts.Dataset->Active()) {
    facts.FieldSelected = column >= 0 && column < facts.Dataset->FieldCount();
    // The && keeps the lookup from running with an invalid column.
    facts.FieldEditable = facts.FieldSelected && facts.Dataset->FieldInfos().at(column).Editable;
    facts.DatasetEditable = !facts.Dataset->PostAllThreadActive() && !facts.Dataset->ReadOnly();
    facts.HasRows = facts.Dataset->RecordCount() > 0;
  }
  // The tree frame may be null, so it is tested before it is asked about its nodes.
  facts.TreeCanUpdate = frame.CCConnType() == ccMONGODB && facts.View == vmTree && frame.TreeViewFrame() &&
                        frame.TreeViewFrame()->CanUpdateSelectedNodes();
  if (const QItemSelectionModel* selection = grid->selectionModel()) {
    // Qt counts a row here only when it is selected in all columns. Three cells side by side in a
    // wider grid therefore give Range, not Rows.
    facts.Rows = !selection->selectedRows().isEmpty();
    facts.Columns = !facts.Rows && !selection->selectedColumns().isEmpty();
    facts.Range = !facts.Rows && !facts.Columns && selection->selectedIndexes().size() > 1;
  }
  return facts;
}

// The rule of the set-value items: an editable dataset and, in the grid, an editable field; in a
// collection's tree view, selected values that can be changed.
bool CanSetValue(const TSelectionFacts& facts)
{
  // The form view is judged by the dataset alone, since FieldEditable describes the grid's current
  // column. The tree answer already includes its own view and connection test.
  return facts.Dataset && facts.DatasetEditable &&
         ((facts.View == vmGrid && facts.FieldEditable) || facts.View == vmForm || facts.TreeCanUpdate);
}

// The menu is also the context object of the connection, so the action's callback cannot run once
// the menu is destroyed.
QAction* AddItem(QMenu* menu, const QString& caption, bool enabled, const std::function<void()>& run)
{
  QAction* action = menu->addAction(caption, menu, run);
  action->setEnabled(enabled);
  return action;
}

// Whether a selected cell of the grid (the current one without a selection) holds a cached change.
bool SelectedCellsChanged(const TDataEditFrame& frame)
{
  const TDeverirGrid* grid = frame.NGrid();
  const TCCDataset* dataset = frame.CCDatasetForDisplay();
  QModelIndexList cells = grid->selectionModel() ? grid->selectionModel()->selectedIndexes() : QModelIndexList();
  if (cells.isEmpty() && grid->currentIndex().isValid())
    cells.append(grid->currentIndex());
  // The dataset is not tested here: ObtainCellActions calls this only after it has found one. The
  // scan stops at the first changed cell.
  return std::any_of(cells.begin(), cells.end(),
                     [dataset](const QModelIndex& cell) { return dataset->CellIsChanged(cell.column(), cell.row()); });
}

// Whether a value of the form view's record holds a cached change.
bool FormRecordChanged(TDataEditFrame& frame)
{
  const TCCDataset* dataset = frame.CCDatasetForDisplay();
  // A negative record means the form shows none. The loop condition then fails at once and the
  // answer is false.
  const int row = frame.FormView()->Record();
  for (int column = 0; row >= 0 && column < dataset->FieldCount(); ++column)
    if (dataset->CellIsChanged(column, row))
      return true;
  return false;
}

// Drops the cached change of every selected cell (the current record's cells in the form view).
void DiscardSelectedCells(TDataEditFrame& frame)
{
  TDeverirGrid* grid = frame.NGrid();
  TCCDataset* dataset = frame.CCDatasetForDisplay();
  // The cells are gathered as grid indexes in both views, so one loop below can clear them. In the
  // form view the whole record is taken, whichever value has the focus.
  QModelIndexList cells;
  if (frame.ViewMode() == vmForm) {
    const int row = frame.FormView()->Record();
    for (int column = 0; row >= 0 && column < dataset->FieldCount(); ++column)
      cells.append(grid->model()->index(row, column));
  } else {
    cells = grid->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && grid->currentIndex().isValid())
      cells.append(grid->currentIndex());
  }
  for (const QModelIndex& cell : cells)
    if (dataset->CellIsChanged(cell.column(), cell.row()))
      dataset->ClearCell(cell.column(), cell.row());
  // The cached values are shown in several places, so after the clearing the grid is repainted,
  // the form reloads its record, the side editor is set again and the post-all panel is brought up
  // to date.
  grid->viewport()->update();
  if (frame.ViewMode() == vmForm)
    frame.FormView()->ShowRecord(frame.FormView()->Record());
  frame.SidePane()->SetEditor(true);
  frame.ShowHidePostAllPanel();
}

// The UUID item's form: one item, the sub-menu of four forms, or none. In a collection the
// value type the selected cells or tree values share decides (a grid cell without a value may
// take a text); elsewhere the column's field type, in the grid and form.
enum class TUUIDForm { None, Single, Forms };

// The two views differ for a value of the default type: a grid cell gets the four text forms,
// while tree values get no UUID item at all.
TUUIDForm CollectionUUIDForm(const TDataEditFrame& frame, const TSelectionFacts& facts)
{
  if (facts.View == vmGrid && facts.Dataset) {
    const int type = frame.ObtainSelectedCellsValueType();
    return type == DatasetValueTypeUUID                                        ? TUUIDForm::Single
           : type == DatasetValueTypeDefault || type == DatasetValueTypeString ? TUUIDForm::Forms
                                                                               : TUUIDForm::None;
  }
  if (facts.View != vmTree || !frame.TreeViewFrame())
    return TUUIDForm::None;
  const TCMDatasetValueType type = frame.TreeViewFrame()->SelectedNodesValueType();
  return type == DatasetValueTypeUUID     ? TUUIDForm::Single
         : type == DatasetValueTypeString ? TUUIDForm::Forms
                                          : TUUIDForm::None;
}

TUUIDForm UUIDFormOf(const TDataEditFrame& frame, const TSelectionFacts& facts)
{
  if (frame.CCConnType() == ccMONGODB)
    return CollectionUUIDForm(frame, facts);
  if (facts.View != vmGrid && facts.View != vmForm)
    return TUUIDForm::None;
  const int column = frame.NGrid()->currentIndex().column();
  // Without a selected field the type falls back to the default one, which ends in None below, and
  // the lookup with a possibly negative column is skipped.
  const TCMDatasetFieldType type = facts.FieldSelected ? facts.Dataset->FieldInfos().at(column).FieldType
                                                       : DatasetFieldTypeDefault;
  if (type == DatasetFieldTypeGUID)
    return TUUIDForm::Single;
  return type == DatasetFieldTypeString || type == DatasetFieldTypeStringBlob ? TUUIDForm::Forms : TUUIDForm::None;
}

// "Generate UUID": one item for a UUID value, the four forms for a text one, else nothing.
void AddGenerateUUID(TDataEditFrame& frame, QMenu* menu, const TSelectionFacts& facts)
{
  // The form decides whether and how the item appears, and CanSetValue only whether it is enabled.
  // An uneditable text field thus still gets the submenu, switched off, until Finish hides it.
  const TUUIDForm form = UUIDFormOf(frame, facts);
  const bool enabled = CanSetValue(facts);
  if (form == TUUIDForm::Single) {
    AddItem(menu, u"Generate UUID"_s, enabled, [&frame] { frame.SetGUID(); });
    return;
  }
  if (form == TUUIDForm::None)
    return;
  QMenu* forms = menu->addMenu(u"Generate UUID"_s);
  // Disabling the submenu's own action switches off the whole submenu in one step, and lets
  // HideDisabledMenuItems treat it like a plain item, as that function looks at top-level actions
  // only.
  forms->menuAction()->setEnabled(enabled);
  struct Form {
    const char16_t* Caption;
    bool Hyphens;
    bool Upper;
  };
  // The two flags are passed to SetGUID in this order, hyphens and then upper case. "No Hyphens,
  // Upper Case" therefore calls SetGUID(false, true).
  static constexpr Form kinds[] = {{u"Default (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)", true, false},
                                   {u"With Hyphens, Upper Case", true, true},
                                   {u"No Hyphens, Lower Case", false, false},
                                   {u"No Hyphens, Upper Case", false, true}};
  for (const Form& form : kinds)
    forms->addAction(QString::fromUtf16(form.Caption), forms,
                     [&frame, form] { frame.SetGUID(form.Hyphens, form.Upper); });
}

// The value type of the current cell when it alone is selected in the grid, or the one the
// selected values of the tree share; Default otherwise.
int CurrentValueType(const TDataEditFrame& frame, const TSelectionFacts& facts)
{
  if (facts.View == vmTree)
    return frame.TreeViewFrame()->SelectedNodesValueType();
  // With several cells selected no single type speaks for them, so the default is returned.
  // AddDocumentItems then offers no Expand or Collapse.
  if (facts.View != vmGrid || !facts.FieldSelected || facts.Rows || facts.Columns || facts.Range)
    return DatasetValueTypeDefault;
  const QModelIndex cell = frame.NGrid()->currentIndex();
  return CCDeverir->obtainValueTypeAtIndex(facts.Dataset->CCHandle(), cell.column(), cell.row());
}

// Whether a collection's value can be given another type (update) or taken away: in the grid a
// selected field, in the tree the selected values; always with an editable dataset.
bool CanChangeCollectionValue(const TDataEditFrame& frame, const TSelectionFacts& facts, bool update)
{
  if (!facts.Dataset || !facts.DatasetEditable)
    return false;
  // Only the tree tells updating from deleting. In the grid the update argument makes no
  // difference, and a selected field is enough for both.
  if (facts.View == vmTree)
    return update ? frame.TreeViewFrame()->CanUpdateSelectedNodes() : frame.TreeViewFrame()->CanDeleteSelectedNodes();
  return facts.View == vmGrid && facts.FieldSelected;
}

// "Value Type": the value types a collection's cell can be given, the current one checked.
void AddValueType(TDataEditFrame& frame, QMenu* menu, const TSelectionFacts& facts, int valueType)
{
  QMenu* types = menu->addMenu(u"Value Type"_s);
  types->menuAction()->setEnabled(CanChangeCollectionValue(frame, facts, true));
  const auto add = [&](const TValueTypeName& type) {
    // The type is copied into the callback as value, because the type reference belongs to the
    // call that adds the item and the click comes later.
    QAction* action = types->addAction(QString::fromLatin1(type.Name), types,
                                       [&frame, value = type.Type] { frame.ChangeCellType(value); });
    action->setCheckable(true);
    action->setChecked(valueType == type.Type);
  };
  // A cell is set to null by "Set to NULL", not by a type.
  for (const TValueTypeName& type : MainValueTypes)
    if (type.Type != DatasetValueTypeNull)
      add(type);
  types->addSeparator();
  for (const TValueTypeName& type : OtherValueTypes)
    add(type);
}

// Without a dataset the answer is false, so the captions built on it speak of elements rather than
// documents.
bool ShowsRootDataset(const TSelectionFacts& facts)
{
  return facts.Dataset && facts.Dataset->ObtainStackedDatasetIsRoot();
}

// "Collapse All Embedded Documents" and a collection's add and edit items, the cell and the
// row-indicator menus' share.
void AddCollapseAddAndEditItems(TDataEditFrame& frame, QMenu* menu, const TSelectionFacts& facts)
{
  AddItem(menu, u"Collapse All Embedded Documents"_s, facts.HasRows, [&frame] { frame.CollapseAllDocumentFields(); });
  menu->addSeparator();
  // Adding needs only an editable dataset, while editing also needs a row to work on. An empty
  // editable collection therefore offers "Add Document..." with "Edit Document..." disabled. The
  // form and tree views get neither item.
  const bool root = ShowsRootDataset(facts);
  if (facts.View == vmGrid || facts.View == vmJson) {
    AddItem(menu, root ? u"Add Document..."_s : u"Add Element..."_s, facts.DatasetEditable,
            [&frame] { frame.InsertDocument(); });
    AddItem(menu, root ? u"Edit Document..."_s : u"Edit Element..."_s, facts.DatasetEditable && facts.HasRows,
            [&frame] { frame.EditDocument(); });
  }
}

// The document and array items of a collection's rows.
void AddDocumentItems(TDataEditFrame& frame, QMenu* menu, const TSelectionFacts& facts, int valueType)
{
  // The value type comes from CurrentValueType, which names a grid cell's type only when that cell
  // alone is selected, so Expand and Collapse concern one cell. An array opens as a dataset of its
  // own and has no Collapse here.
  if (facts.View == vmGrid && valueType == DatasetValueTypeDocument) {
    AddItem(menu, u"Expand"_s, true, [&frame] { frame.ExpandDocumentField(); });
    AddItem(menu, u"Collapse"_s, true, [&frame] { frame.CollapseDocumentField(); });
  } else if (facts.View == vmGrid && valueType == DatasetValueTypeArray) {
    AddItem(menu, u"Expand"_s, true, [&frame] { frame.ExpandArrayCellAsArrayDataset(); });
  }
  AddCollapseAddAndEditItems(frame, menu, facts);
  AddItem(menu, ShowsRootDataset(facts) ? u"Delete Document"_s : u"Delete Element"_s,
          facts.DatasetEditable && facts.HasRows, [&frame] { frame.DeleteRecords(); });
  menu->addSeparator();
}

// Adds a row and makes it current in the column that was current before. The read-only state is
// tested again because the item's enabled state dates from the opening of the menu.
void AppendRecord(TDataEditFrame& frame)
{
  TCCDataset* dataset = frame.CCDatasetForDisplay();
  if (!dataset || dataset->ReadOnly())
    return;
  TDeverirGrid* grid = frame.NGrid();
  // Clearing the selection leaves Qt's current index in place, so its column can still be read
  // below.
  grid->clearSelection();
  if (const int64_t row = dataset->AppendRow(); row >= 0) {
    // A grid without a current cell reports column -1, which max turns into 0. With column 3
    // current, the new row is entered at column 3. A negative result from AppendRow moves nothing.
    const QModelIndex cell = grid->model()->index(int(row), std::max(0, grid->currentIndex().column()));
    grid->setCurrentIndex(cell);
    static_cast<QTableView*>(grid)->scrollTo(cell);
  }
}

// Packs what the copy block needs to know. The two callbacks lead back to the frame, so Copy
// chosen in a menu behaves like the frame's own Copy.
TCopyMenuTarget CopyTarget(TDataEditFrame& frame, const TSelectionFacts& facts)
{
  TCopyMenuTarget target;
  target.Grid = frame.NGrid();
  target.Dataset = frame.CCDatasetForDisplay();
  target.MongoDB = frame.CCConnType() == ccMONGODB;
  target.Copy = [&frame] { CopyFromDataEditFrame(frame); };
  target.Paste = [&frame] { PasteIntoDataEditFrame(frame); };
  // This is narrower than CanSetValue: a tree with changeable values allows setting a value but no
  // paste.
  target.PasteEnabled = facts.Dataset && facts.DatasetEditable &&
                        ((facts.View == vmGrid && facts.FieldEditable) || facts.View == vmForm);
  return target;
}

// Must run after the last item is added, since it judges the items and separators present at that
// moment.
void Finish(QMenu* menu, bool hideIfDisabled)
{
  if (hideIfDisabled)
    HideDisabledMenuItems(menu);
}

void FreezeSelectedColumn(TDataEditFrame& frame)
{
  TDeverirGrid* grid = frame.NGrid();
  const int column = grid->currentIndex().column();
  if (column < 0)
    return;
  // The column moves right after the frozen ones and freezes with them.
  QHeaderView* header = grid->horizontalHeader();
  // Section moves change visual positions, not the model's column numbers, so the column's place
  // is looked up in the header. With 2 fixed columns and the chosen one at visual position 5, it
  // moves to position 2 and the fixed count becomes 3. At position 2 already, it needs no move.
  const int fixed = grid->FixedCols();
  if (header->visualIndex(column) > fixed)
    header->moveSection(header->visualIndex(column), fixed);
  grid->SetFixedCols(fixed + 1);
}

} // namespace

// The count of visible items since the last separator decides each separator. For a disabled item,
// a separator, an enabled item and two separators, the first separator is hidden with a count of
// 0, the second stays with a count of 1, and the third is hidden because the count was reset.
void HideDisabledMenuItems(QMenu* menu)
{
  int shown = 0;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      if (!action->isEnabled())
        action->setVisible(false);
      // An enabled item that was already hidden by its owner does not count, so it cannot keep a
      // separator alive.
      if (action->isVisible())
        ++shown;
      continue;
    }
    if (shown == 0)
      action->setVisible(false);
    shown = 0;
  }
}

// The kind is used as an index into the table, so the order of the pairs must match the values of
// TShownRowsKind. Counts of 0 and 1 both give the singular caption; 3 selected documents give
// "Delete 3 Documents".
QString DeleteRecordsCaption(int selectedRows, TShownRowsKind kind)
{
  static constexpr const char16_t* captions[][2] = {{u"Delete a Record", u"Delete %1 Records"},
                                                    {u"Delete a Document", u"Delete %1 Documents"},
                                                    {u"Delete an Element", u"Delete %1 Elements"}};
  const auto& pair = captions[int(kind)];
  return selectedRows < 2 ? QString::fromUtf16(pair[0]) : QString::fromUtf16(pair[1]).arg(selectedRows);
}

void ObtainCellActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled)
{
  const TSelectionFacts facts = FactsOf(frame);
  const bool setEnabled = CanSetValue(facts);
  // The dataset-wide test comes first and spares the scan of cells when nothing is cached. The
  // item is left out altogether when the selection holds no change, instead of being shown
  // disabled.
  if (facts.Dataset && facts.DatasetEditable && facts.Dataset->CachedUpdateContentChanged() &&
      ((facts.FieldEditable && facts.View == vmGrid && SelectedCellsChanged(frame)) ||
       (facts.View == vmForm && FormRecordChanged(frame)))) {
    AddItem(menu, u"Discard Changes"_s, true, [&frame] { DiscardSelectedCells(frame); });
    menu->addSeparator();
  }
  const bool valueView = facts.View == vmGrid || facts.View == vmForm || facts.View == vmTree;
  // Oracle stores an empty string as NULL, so there "Set to NULL" alone covers both.
  if (frame.CCConnType() != ccORA && valueView)
    AddItem(menu, u"Set to Empty String"_s, setEnabled, [&frame] { frame.SetEmptyString(); });
  if (valueView)
    AddItem(menu, u"Set to NULL"_s, setEnabled, [&frame] { frame.SetNull(); });
  AddGenerateUUID(frame, menu, facts);
  const bool mongoDB = frame.CCConnType() == ccMONGODB;
  // The type is read only for a collection with a dataset, because the grid branch of
  // CurrentValueType needs the dataset's handle.
  const int valueType = mongoDB && facts.Dataset ? CurrentValueType(frame, facts) : DatasetValueTypeDefault;
  if (mongoDB && (facts.View == vmGrid || facts.View == vmTree)) {
    AddValueType(frame, menu, facts, valueType);
    AddItem(menu, u"Delete Value"_s, CanChangeCollectionValue(frame, facts, false), [&frame] { frame.DeleteData(); });
  }
  AddItem(menu, u"Edit in Cell Editor"_s, true, [&frame] { frame.SidePane()->FocusActiveEditor(); });
  if (!menu->actions().isEmpty())
    menu->addSeparator();
  if (mongoDB) {
    AddDocumentItems(frame, menu, facts, valueType);
  } else {
    // A read-only result takes no new record, so the item is off there.
    AddItem(menu, u"Add Record"_s, facts.Dataset && facts.DatasetEditable, [&frame] { AppendRecord(frame); });
    AddItem(menu, u"Delete Record"_s, facts.DatasetEditable && facts.HasRows, [&frame] { frame.DeleteRecords(); });
    menu->addSeparator();
  }
  AddCopyPasteActions(menu, CopyTarget(frame, facts));
  // Saving takes one value: in the grid exactly one cell must be selected, while in the form view
  // the item is always added.
  const bool oneCell = facts.View == vmGrid && facts.FieldSelected && !facts.Rows && !facts.Columns && !facts.Range;
  if (oneCell || facts.View == vmForm)
    AddItem(menu, u"Save Data As..."_s, true, [&frame] { frame.SidePane()->SaveCellToFile(); });
  Finish(menu, hideIfDisabled);
}

void ObtainColumnActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled)
{
  AddCopyPasteActions(menu, CopyTarget(frame, FactsOf(frame)));
  menu->addSeparator();
  TDeverirGrid* grid = frame.NGrid();
  if (grid->PopupFreezedCol() < 0)
    AddItem(menu, u"Freeze Column"_s, true, [&frame] { FreezeSelectedColumn(frame); });
  if (grid->FixedCols() > 0)
    AddItem(menu, u"Unfreeze All Columns"_s, true, [grid] { grid->SetFixedCols(0); });
  menu->addSeparator();
  // False is passed so that hiding waits for the Finish below, which sees the complete menu.
  ObtainColumnWidthActions(frame, menu, false);
  Finish(menu, hideIfDisabled);
}

void ObtainColumnWidthActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled)
{
  AddItem(menu, u"Set Column Width..."_s, true, [&frame] { frame.SetColumnWidth(); });
  AddItem(menu, u"Size Column to Fit"_s, true, [&frame] { frame.SizeColumnToFit(); });
  AddItem(menu, u"Size All Columns to Fit"_s, true, [&frame] { frame.SizeAllColumnsToFit(true); });
  Finish(menu, hideIfDisabled);
}

void ObtainIndicatorActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled)
{
  const TSelectionFacts facts = FactsOf(frame);
  const QItemSelectionModel* selection = frame.NGrid()->selectionModel();
  const int rows = selection ? int(selection->selectedRows().size()) : 0;
  if (frame.CCConnType() == ccMONGODB) {
    if (facts.View == vmGrid || facts.View == vmTree)
      AddItem(menu, u"Delete Value"_s, CanChangeCollectionValue(frame, facts, false), [&frame] { frame.DeleteData(); });
    if (!menu->actions().isEmpty())
      menu->addSeparator();
    AddCollapseAddAndEditItems(frame, menu, facts);
  }
  // The row count shapes only the caption. The item is enabled whenever an editable dataset has
  // rows, even with no full row selected, and then carries the singular caption.
  AddItem(menu, DeleteRecordsCaption(rows, frame.ShownRowsKind()), facts.DatasetEditable && facts.HasRows,
          [&frame] { frame.DeleteRecords(); });
  menu->addSeparator();
  AddCopyPasteActions(menu, CopyTarget(frame, facts));
  Finish(menu, hideIfDisabled);
}

// The hiding covers the host's whole menu, not just the inserted block: with hideIfDisabled,
// disabled items the host added before this call disappear too.
void ObtainCopyActions(TDataEditFrame& frame, QMenu* menu, int insertIndex, bool hideIfDisabled)
{
  if (insertIndex < 0)
    insertIndex = int(menu->actions().size());
  InsertCopyActions(menu, insertIndex, CopyTarget(frame, FactsOf(frame)));
  Finish(menu, hideIfDisabled);
}

void ObtainGridZoomActions(TDataEditFrame& frame, QMenu* menu, int insertIndex)
{
  if (frame.ViewMode() != vmGrid)
    return;
  const QList<QAction*> existing = menu->actions();
  // A negative index or one past the end gives a null position, which insertAction takes as the
  // end of the menu.
  QAction* before = insertIndex >= 0 && insertIndex < existing.size() ? existing.at(insertIndex) : nullptr;
  auto* zoom = new QMenu(u"Zoom"_s, menu);
  auto* group = new QActionGroup(zoom);
  for (const double ratio : GridZoomSteps) {
    // The ratio is turned into a whole percentage, so a step of 1.25 would read "125%". The click
    // first sets the zoom and then shows the panel for it.
    QAction* step = zoom->addAction(QString::asprintf("%.0f%%", ratio * 100), zoom, [&frame, ratio] {
      frame.SetGridZoomRatio(ratio);
      frame.ShowGridZoomPanel();
    });
    step->setCheckable(true);
    // The comparison is exact, which holds for a ratio set from this same list. With a ratio that
    // is no listed step, nothing is checked.
    step->setChecked(ratio == frame.GridZoomRatio());
    group->addAction(step);
  }
  menu->insertAction(before, zoom->menuAction());
}

void InstallDataEditMenus(TDataEditFrame& frame)
{
  TDeverirGrid* grid = frame.NGrid();
  // The fill function is copied into the connection, since the connection outlives this call. The
  // frame is the menu's parent, so the menus go when the frame does.
  const auto menuOf = [&frame](const std::function<void(QMenu*)>& fill) {
    auto* menu = new QMenu(&frame);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fill] {
      // Without the clearing, each opening would add another full set of items below the old ones.
      menu->clear();
      fill(menu);
    });
    return menu;
  };
  QMenu* cells = menuOf([&frame](QMenu* menu) { ObtainCellActions(frame, menu, true); });
  grid->SetHeaderPopupMenu(menuOf([&frame](QMenu* menu) { ObtainColumnActions(frame, menu, true); }));
  grid->SetIndicatorPopupMenu(menuOf([&frame](QMenu* menu) { ObtainIndicatorActions(frame, menu, true); }));
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as the grid, Qt reports the position in viewport coordinates, so the
  // viewport must map it; mapping from the grid would be off by the headers.
  QObject::connect(grid, &QWidget::customContextMenuRequested, cells, [grid, cells](const QPoint& pos) {
    if (grid->Dataset())
      cells->popup(grid->viewport()->mapToGlobal(pos));
  });
}

// The tree and JSON views are not served here, and the call does nothing for them.
void CopyFromDataEditFrame(TDataEditFrame& frame)
{
  if (frame.ViewMode() == vmGrid) {
    if (frame.CCDatasetForDisplay())
      frame.NGrid()->Copy(true, false);
    return;
  }
  if (frame.ViewMode() != vmForm)
    return;
  QWidget* focused = QApplication::focusWidget();
  // The focus can be elsewhere in the window, for example in another pane. Text there must not be
  // copied in the form's name.
  if (!focused || !frame.FormView()->isAncestorOf(focused))
    return;
  // An editable combo box holds the focus itself on behalf of its inner line edit, so it needs its
  // own branch. One that is not editable has no line edit, and nothing is copied.
  if (auto* line = qobject_cast<QLineEdit*>(focused))
    line->copy();
  else if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
    text->copy();
  else if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->lineEdit())
    combo->lineEdit()->copy();
}
