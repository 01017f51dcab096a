/*
 * Builds the copy and paste entries of context menus and carries out the text copies. Both menu
 * builders share the Copy and Copy Field Name actions and the text formats; the full block adds
 * statements and Paste. Statements are methods of the grid, whereas text formats go through
 * CopyAs, which gathers the selected rows and columns and puts the core library's text on the
 * clipboard. The actions keep copies of the target's pointers and callbacks, so the grid and
 * dataset must live as long as the menu can be used.
 */
#include "dataeditor/DataEditCopyMenu.h"

#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Adds the text formats of Copy As to the submenu.
void AddTextFormats(QMenu* submenu, const TCopyMenuTarget& target)
{
  struct Format {
    const char16_t* Caption;
    TCMDatasetCopyAsFormat Kind;
    bool FieldName;
    bool Data;
  };
  // A row without a caption stands for a separator. The two flags go to CopyAs as includeFieldName
  // and includeData, so "Field Name only" passes true and false.
  static constexpr Format formats[] = {
    {u"Tab Separated Values (Data only)", DatasetCopyAsFormatTVS, false, true},
    {u"Tab Separated Values (Field Name only)", DatasetCopyAsFormatTVS, true, false},
    {u"Tab Separated Values (Field Name and Data)", DatasetCopyAsFormatTVS, true, true},
    {nullptr, DatasetCopyAsFormatTVS, false, false},
    {u"Comma Separated Values (Data only)", DatasetCopyAsFormatCVS, false, true},
    {u"Comma Separated Values (Field Name only)", DatasetCopyAsFormatCVS, true, false},
    {u"Comma Separated Values (Field Name and Data)", DatasetCopyAsFormatCVS, true, true},
    {nullptr, DatasetCopyAsFormatTVS, false, false},
    {u"JSON", DatasetCopyAsFormatJSON, true, true},
  };
  for (const Format& format : formats) {
    if (!format.Caption) {
      submenu->addSeparator();
      continue;
    }
    // Target and format are captured by value because both are gone or changed by the time the
    // user picks the action.
    submenu->addAction(QString::fromUtf16(format.Caption), submenu, [target, format] {
      if (target.Grid && target.Dataset)
        CopyAs(*target.Grid, *target.Dataset, format.Kind, format.FieldName, format.Data);
    });
  }
}

// The action belongs to the menu but is not in it yet; the caller places it. The same goes for
// CopyAction.
QAction* CopyFieldNameAction(QMenu* menu, const TCopyMenuTarget& target)
{
  auto* action = new QAction(u"Copy Field Name"_s, menu);
  QObject::connect(action, &QAction::triggered, menu, [grid = target.Grid] {
    if (grid)
      grid->Copy(false, true);
  });
  return action;
}

QAction* CopyAction(QMenu* menu, const TCopyMenuTarget& target)
{
  auto* action = new QAction(u"Copy"_s, menu);
  QObject::connect(action, &QAction::triggered, menu, [copy = target.Copy] {
    if (copy)
      copy();
  });
  return action;
}

} // namespace

void AddCopyPasteActions(QMenu* menu, const TCopyMenuTarget& target)
{
  // Looked up once, while the menu is built, so a menu kept for later would not follow a change in
  // the record count.
  const bool hasRecords = target.Dataset && target.Dataset->RecordCount() > 0;
  menu->addAction(CopyAction(menu, target));
  menu->addAction(CopyFieldNameAction(menu, target));
  QMenu* copyAs = menu->addMenu(u"Copy As"_s);
  copyAs->menuAction()->setEnabled(hasRecords);
  TDeverirGrid* grid = target.Grid;
  // Adds one statement action that calls the given grid method. The action copies the grid pointer
  // and the method pointer, since this helper's parameters end with each call.
  const auto statement = [&](const QString& caption, void (TDeverirGrid::*copy)()) {
    QAction* action = copyAs->addAction(caption, copyAs, [grid, copy] {
      if (grid)
        (grid->*copy)();
    });
    action->setEnabled(hasRecords);
  };
  statement(u"Insert Statement"_s, &TDeverirGrid::CopyAsInsertStatement);
  // Only the caption differs for MongoDB; the grid method is the same.
  statement(target.MongoDB ? u"InsertMany Statement"_s : u"Insert Statement (Batch)"_s,
            &TDeverirGrid::CopyAsInsertBatchStatement);
  statement(u"Update Statement"_s, &TDeverirGrid::CopyAsUpdateStatement);
  copyAs->addSeparator();
  AddTextFormats(copyAs, target);
  QAction* paste = menu->addAction(u"Paste"_s, menu, [paste = target.Paste] {
    if (paste)
      paste();
  });
  paste->setEnabled(target.PasteEnabled);
}

void InsertCopyActions(QMenu* menu, int index, const TCopyMenuTarget& target)
{
  const QList<QAction*> existing = menu->actions();
  // An index outside the menu gives null, and insertActions then appends. In a menu of four
  // actions, index 2 inserts before the third, while 4 or -1 adds at the end.
  QAction* before = index >= 0 && index < existing.size() ? existing.at(index) : nullptr;
  auto* copyAs = new QMenu(u"Copy As"_s, menu);
  AddTextFormats(copyAs, target);
  menu->insertActions(before, {CopyAction(menu, target), CopyFieldNameAction(menu, target), copyAs->menuAction()});
}

QList<int32_t> CopyAsColumns(const TDeverirGrid& grid)
{
  const QHeaderView* header = grid.horizontalHeader();
  // Ordered by where each column shows, so that moved columns keep the order the user sees.
  std::set<std::pair<int, int>> shown;
  if (const QItemSelectionModel* selection = grid.selectionModel())
    for (const QModelIndex& index : selection->selectedIndexes())
      if (!grid.isColumnHidden(index.column()))
        shown.insert({header->visualIndex(index.column()), index.column()});
  QList<int32_t> columns;
  for (const auto& [visual, column] : shown)
    columns.append(column);
  // Without a valid current cell the result stays empty.
  if (columns.isEmpty() && grid.currentIndex().isValid())
    columns.append(grid.currentIndex().column());
  return columns;
}

void CopyAs(const TDeverirGrid& grid, const TCCDataset& dataset, TCMDatasetCopyAsFormat format, bool includeFieldName,
            bool includeData)
{
  QList<int32_t> records;
  for (const int row : grid.CopyAsRows())
    records.append(row);
  // Row and column numbers of the grid are passed on unchanged, so they have to match the
  // dataset's own numbering.
  QApplication::clipboard()->setText(CCDeverir->obtainCopyAsData(dataset.CCHandle(), format, CopyAsColumns(grid),
                                                                 records, includeFieldName, includeData));
}
