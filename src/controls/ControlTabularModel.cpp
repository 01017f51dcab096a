/*
 * Backs a table view with core library nodes: a row holds a wrapper of its node, and the cells
 * come from that wrapper's cache. Reset sets the titles and empties the table, AppendRows adds
 * rows, and the reread methods refresh the caches under read access. Views are answered from these
 * caches alone, with the cell's kind deciding which wrapper type it is cast to. Combo cells with a
 * number get their text from choice lists, kept per cell or per column. An edit arrives through
 * setData, is written to the node under write access, is copied back into the cache and is then
 * passed to Report, which tells the views and, for a change, the core library.
 */
#include "controls/ControlTabularModel.h"

#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"

#include <QColor>

#include <algorithm>

namespace {

// The text of the choice with the value; empty when there is none.
QString ChoiceText(const TControlChoices& choices, int64_t value)
{
  // The first match wins when two choices share a value: with ("A", 1) and ("B", 1), value 1 gives
  // "A".
  const auto it =
    std::find_if(choices.begin(), choices.end(), [&](const auto& choice) { return choice.second == value; });
  return it == choices.end() ? QString() : it->first;
}

} // namespace

TControlTabularModel::TControlTabularModel(QObject* parent) : QAbstractTableModel(parent) {}

TControlTabularModel::~TControlTabularModel() = default;

void TControlTabularModel::Reset(const QStringList& titles)
{
  // Titles, rows and choices change between the begin and end calls, so views drop their old
  // indexes and never see new titles over old rows. Column choices are keyed by column number and
  // would otherwise attach to whatever column now has that number. Choices kept for a cell go with
  // their row.
  beginResetModel();
  // Goes up with each reset, so a number noted before it no longer matches once the rows have been
  // replaced.
  ++FGeneration;
  FTitles = titles;
  FRows.clear();
  FColumnChoices.clear();
  endResetModel();
}

void TControlTabularModel::AppendRows(const QList<TDeverirHandle>& rows)
{
  // An empty list would announce a range whose last row lies before its first.
  if (rows.isEmpty())
    return;
  // The last row is inclusive: with 3 rows present and 2 appended, the range is 3 to 4.
  beginInsertRows({}, int(FRows.size()), int(FRows.size()) + int(rows.size()) - 1);
  for (const TDeverirHandle handle : rows) {
    TRow row;
    row.Node = std::make_unique<TCMControlTabularViewRow>();
    row.Node->setCCHandle(handle);
    {
      // The row is read before it joins the model, so its cache is filled by the time
      // endInsertRows lets the views ask for it. The inner scope ends the access before the row is
      // moved.
      const TCMReadAccess access(*row.Node);
      row.Node->fetchProperties();
    }
    FRows.push_back(std::move(row));
  }
  endInsertRows();
}

bool TControlTabularModel::RereadRow(TDeverirHandle handle)
{
  // The handle may be the row's own or that of one of its cells; a handle found in no row answers
  // false and changes nothing.
  const int row = RowOf(handle);
  if (row < 0)
    return false;
  TRow& shown = FRows[size_t(row)];
  // This refers to the live cache, not a copy, so the loop has to run before fetchProperties
  // refreshes it. Only the cell whose own handle was given loses its kept choices; given the row's
  // handle, the row's kept choices normally all stay.
  const std::vector<TCMControlTabularViewRow::TCell>& before = shown.Node->CellTexts_Cache;
  for (size_t column = 0; column < before.size(); ++column)
    if (before[column].Handle == handle)
      shown.KeptChoices.remove(int(column));
  {
    const TCMReadAccess access(*shown.Node);
    shown.Node->fetchProperties();
  }
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
  return true;
}

void TControlTabularModel::RereadAllRows()
{
  // Unlike RereadRow, this leaves the choices kept for cells in place.
  for (TRow& row : FRows) {
    const TCMReadAccess access(*row.Node);
    row.Node->fetchProperties();
  }
  // Without rows or columns the last index would be at -1, so there is no range to announce.
  if (!FRows.empty() && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TControlTabularModel::RowOf(TDeverirHandle handle) const
{
  // A cell without a node has handle 0, so searching for 0 would wrongly match the first such
  // cell.
  if (!handle)
    return -1;
  for (size_t row = 0; row < FRows.size(); ++row) {
    const TCMControlTabularViewRow& node = *FRows[row].Node;
    if (node.CCHandle() == handle ||
        std::any_of(node.CellTexts_Cache.begin(), node.CellTexts_Cache.end(),
                    [&](const TCMControlTabularViewRow::TCell& cell) { return cell.Handle == handle; }))
      return int(row);
  }
  return -1;
}

TDeverirHandle TControlTabularModel::RowHandle(int row) const
{
  return row >= 0 && row < rowCount() ? FRows[size_t(row)].Node->CCHandle() : 0;
}

TDeverirHandle TControlTabularModel::CellHandle(int row, int column) const
{
  if (row < 0 || row >= rowCount() || column < 0)
    return 0;
  // Only the row's own cells limit the column here, not the titles as in Cell, so a cell beyond
  // the last title still gives its handle.
  const auto& cells = FRows[size_t(row)].Node->CellTexts_Cache;
  return size_t(column) < cells.size() ? cells[size_t(column)].Handle : 0;
}

TCMControlBase* TControlTabularModel::Cell(int row, int column) const
{
  // A column beyond the row's own cells, or beyond the columns, shows nothing.
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return nullptr;
  const auto& cells = FRows[size_t(row)].Node->CellTexts_Cache;
  // The row's cache keeps the wrapper; callers borrow the pointer and must not hold it past a
  // reset.
  return size_t(column) < cells.size() ? cells[size_t(column)].Wrapper.get() : nullptr;
}

int32_t TControlTabularModel::CellKind(int row, int column) const
{
  // -1 stands for no cell and matches none of the kinds handled below, so a switch on the kind
  // also guards against a null cell pointer.
  if (!Cell(row, column))
    return -1;
  return FRows[size_t(row)].Node->CellTexts_Cache[size_t(column)].Kind;
}

QList<TDeverirHandle> TControlTabularModel::Handles() const
{
  // Each row's handle comes before those of its cells. Cells beyond the last title are included,
  // and cells without a node are skipped.
  QList<TDeverirHandle> handles;
  for (const TRow& row : FRows) {
    handles.append(row.Node->CCHandle());
    for (const TCMControlTabularViewRow::TCell& cell : row.Node->CellTexts_Cache)
      if (cell.Handle)
        handles.append(cell.Handle);
  }
  return handles;
}

void TControlTabularModel::SetColumnChoices(int column, const TControlChoices& choices)
{
  // The list is stored even when there are no rows yet; only the repaint depends on there being
  // cells to show. An empty list also counts as present for HasChoices.
  FColumnChoices.insert(column, choices);
  if (!FRows.empty() && column >= 0 && column < columnCount())
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

TControlChoices TControlTabularModel::Choices(int row, int column) const
{
  // A list kept for the cell hides the column's list, even when it is empty. With neither, the
  // result is an empty list, which HasChoices can tell apart from a stored empty one.
  if (row >= 0 && row < rowCount())
    if (const auto kept = FRows[size_t(row)].KeptChoices.constFind(column);
        kept != FRows[size_t(row)].KeptChoices.constEnd())
      return *kept;
  return FColumnChoices.value(column);
}

bool TControlTabularModel::HasChoices(int row, int column) const
{
  return (row >= 0 && row < rowCount() && FRows[size_t(row)].KeptChoices.contains(column)) ||
         FColumnChoices.contains(column);
}

void TControlTabularModel::KeepChoices(int row, int column, const TControlChoices& choices)
{
  if (row < 0 || row >= rowCount())
    return;
  // Kept with the row rather than by row number, so the list lasts until the row goes or RereadRow
  // is given this cell's handle.
  FRows[size_t(row)].KeptChoices.insert(column, choices);
  emit dataChanged(index(row, column), index(row, column));
}

// The table is flat: below a valid parent there are no rows, and likewise no columns.
int TControlTabularModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TControlTabularModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FTitles.size());
}

QString TControlTabularModel::ShownText(int row, int column) const
{
  TCMControlBase* cell = Cell(row, column);
  switch (CellKind(row, column)) {
  case ControlKindLabel:
  case ControlKindImage:
    return cell->Description_Cache;
  case ControlKindEdit:
    return static_cast<TCMControlEdit*>(cell)->Text_Cache;
  case ControlKindComboBox: {
    const auto* combo = static_cast<TCMControlComboBox*>(cell);
    // A text combo shows its stored string. A number combo is looked up in the choices, so it
    // stays blank until a list holding its value arrives; SetColumnChoices and KeepChoices then
    // announce the change so that it is painted.
    if (combo->ValueType_Cache == ControlComboBoxValueTypeString)
      return combo->StringValue_Cache;
    return ChoiceText(Choices(row, column), combo->IntValue_Cache);
  }
  default:
    return {};
  }
}

QString TControlTabularModel::SortText(int row, int column) const
{
  TCMControlBase* cell = Cell(row, column);
  switch (CellKind(row, column)) {
  case ControlKindCheckBox:
    // A check box shows no text, so it sorts by a digit: unchecked before checked in ascending
    // order.
    return static_cast<TCMControlCheckBox*>(cell)->Checked_Cache ? QStringLiteral("1") : QStringLiteral("0");
  case ControlKindComboBox:
    // The stored string is used even for number combos, so sorting does not depend on whether the
    // choices have arrived.
    return static_cast<TCMControlComboBox*>(cell)->StringValue_Cache;
  default:
    return ShownText(row, column);
  }
}

// An image cell shows a user or a role from the shared collection; other image kinds show none.
QVariant TControlTabularModel::CellImage(int32_t imageType)
{
  int image = -1;
  if (imageType == ControlImageTypeUser)
    image = ImageIndex16x16::OV_User;
  else if (imageType == ControlImageTypeRole)
    image = ImageIndex16x16::OV_Role_Server;
  // Covers both an image type with no icon here and a collection that does not exist.
  if (image < 0 || !ImageCollection16x16)
    return {};
  return ImageCollection16x16->Icon(image, IsDarkTheme());
}

QVariant TControlTabularModel::data(const QModelIndex& index, int role) const
{
  // checkIndex also turns away indexes of another model and positions outside the current table.
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const int row = index.row();
  const int column = index.column();
  TCMControlBase* cell = Cell(row, column);
  const int32_t kind = CellKind(row, column);
  switch (role) {
  case Qt::DisplayRole:
    return ShownText(row, column);
  case Qt::EditRole:
    // The editor gets the stored string, which for a number combo can differ from the looked-up
    // text on display.
    if (kind == ControlKindComboBox)
      return static_cast<TCMControlComboBox*>(cell)->StringValue_Cache;
    return ShownText(row, column);
  case SortTextRole:
    return SortText(row, column);
  case ChoiceValueRole:
    if (kind == ControlKindComboBox)
      return QVariant::fromValue<qlonglong>(static_cast<TCMControlComboBox*>(cell)->IntValue_Cache);
    return {};
  case Qt::DecorationRole:
    if (kind == ControlKindImage)
      return CellImage(static_cast<TCMControlImage*>(cell)->ImageType_Cache);
    return {};
  case Qt::CheckStateRole:
    if (kind == ControlKindCheckBox)
      return static_cast<TCMControlCheckBox*>(cell)->Checked_Cache ? Qt::Checked : Qt::Unchecked;
    return {};
  case Qt::ForegroundRole:
    if (kind == ControlKindLabel) {
      switch (static_cast<TCMControlLabel*>(cell)->ColorStyle_Cache) {
      case ControlColorStyleError:
        return ThemeQColor(TThemeColor::ControlGridErrorText);
      case ControlColorStyleWarning:
        return QColor(0xF7, 0xB9, 0x00);
      default:
        break;
      }
    }
    // An empty value leaves the colour to the view.
    return {};
  default:
    return {};
  }
}

Qt::ItemFlags TControlTabularModel::flags(const QModelIndex& index) const
{
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  TCMControlBase* cell = Cell(index.row(), index.column());
  switch (CellKind(index.row(), index.column())) {
  case ControlKindCheckBox:
    result |= Qt::ItemIsUserCheckable;
    break;
  case ControlKindEdit:
  case ControlKindComboBox:
    // Edit and combo cells open an editor only while the node's cached state is enabled.
    if (cell->Enabled_Cache)
      result |= Qt::ItemIsEditable;
    break;
  default:
    break;
  }
  return result;
}

QVariant TControlTabularModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FTitles.size())
    return FTitles.at(section);
  return {};
}

bool TControlTabularModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  const int row = index.row();
  const int column = index.column();
  const int32_t kind = CellKind(row, column);
  // The role must fit the cell's kind and, for combos, its value type: numbers come in under
  // ChoiceValueRole and text under EditRole. Any other pairing answers false and writes nothing.
  if (role == Qt::CheckStateRole && kind == ControlKindCheckBox)
    return WriteCheck(row, column);
  if (role == Qt::EditRole && kind == ControlKindEdit)
    return WriteText(row, column, value.toString());
  if (kind != ControlKindComboBox)
    return false;
  const auto* combo = static_cast<TCMControlComboBox*>(Cell(row, column));
  if (role == ChoiceValueRole && combo->ValueType_Cache == ControlComboBoxValueTypeInt)
    return WriteChoice(row, column, value.toLongLong());
  if (role == Qt::EditRole && combo->ValueType_Cache == ControlComboBoxValueTypeString)
    return WriteText(row, column, value.toString());
  return false;
}

// A click inverts what the node holds, whatever the row showed.
bool TControlTabularModel::WriteCheck(int row, int column)
{
  auto* check = static_cast<TCMControlCheckBox*>(Cell(row, column));
  {
    // The write access ends with this scope, before Report runs view slots and calls the core
    // library.
    const TCMReadWriteAccess access(*check);
    check->SetChecked(!check->Checked());
    // Read back from the node, so the cache holds what the node kept rather than what was asked
    // for.
    check->Checked_Cache = check->Checked();
  }
  Report(index(row, column), true);
  return true;
}

// An edit's text, or the free text of a combo cell whose value is text (its number goes to -1).
bool TControlTabularModel::WriteText(int row, int column, const QString& text)
{
  TCMControlBase* cell = Cell(row, column);
  bool changed = false;
  {
    const TCMReadWriteAccess access(*cell);
    if (auto* edit = dynamic_cast<TCMControlEdit*>(cell)) {
      // Compared before the write, since afterwards the old text is gone. The same text is still
      // written, but not reported as a change.
      changed = edit->Text() != text;
      edit->SetText(text);
      edit->Text_Cache = edit->Text();
    } else if (auto* combo = dynamic_cast<TCMControlComboBox*>(cell)) {
      changed = combo->StringValue() != text;
      combo->SetIntValue(-1);
      combo->SetStringValue(text);
      combo->IntValue_Cache = -1;
      combo->StringValue_Cache = combo->StringValue();
    }
  }
  Report(index(row, column), changed);
  return true;
}

// A number cell takes the chosen entry's value and its text; -1 takes none. Without choices
// for the cell nothing can have been chosen, and nothing is written.
bool TControlTabularModel::WriteChoice(int row, int column, int64_t value)
{
  // A stored list is enough to pass, even if it lacks the value; the number is then written with
  // an empty text.
  if (!HasChoices(row, column))
    return false;
  // With a choice ("Seven", 7), value 7 writes the number 7 and the text "Seven"; value -1 writes
  // -1 and an empty text.
  const QString text = value < 0 ? QString() : ChoiceText(Choices(row, column), value);
  auto* combo = static_cast<TCMControlComboBox*>(Cell(row, column));
  bool changed = false;
  {
    const TCMReadWriteAccess access(*combo);
    // Only the number decides whether this is a change; a new text for the same number is stored
    // without being reported.
    changed = combo->IntValue() != value;
    combo->SetIntValue(value);
    combo->SetStringValue(text);
    combo->IntValue_Cache = combo->IntValue();
    combo->StringValue_Cache = combo->StringValue();
  }
  Report(index(row, column), changed);
  return true;
}

void TControlTabularModel::Report(const QModelIndex& at, bool changed)
{
  // Views repaint even when nothing changed, because the write refreshed the cache. The core
  // library hears only of real changes, by the cell's handle rather than the row's.
  emit dataChanged(at, at);
  if (changed)
    CCDeverir->controlChanged(ControlService, CellHandle(at.row(), at.column()));
}
