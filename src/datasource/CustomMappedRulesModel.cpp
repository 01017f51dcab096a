/*
 * Feeds the rules grid from one vector of rules and turns what the user does in a cell into
 * changes of that vector. A view reads through data() and flags(), and the delegates write back
 * through setData(), with NullRole carrying a NULL mapped value apart from its text. Source values
 * of Many-to-One and Range rows take another path: the delegate calls OpenValues, and the answer
 * comes in through SetSourceValues(). Changes to the row count are bracketed by Qt's begin and end
 * calls, which views need to keep their indexes right.
 */
#include "datasource/CustomMappedRulesModel.h"

#include "core/Localization.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

int TMappedRulesModel::rowCount(const QModelIndex& parent) const
{
  // A table is flat, so a valid parent, which is a cell, has no children.
  return parent.isValid() ? 0 : int(FRules.size());
}

int TMappedRulesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TMappedRulesModel::data(const QModelIndex& index, int role) const
{
  // Refuses invalid, out of range and foreign indexes, so the row can be used on FRules without a
  // further check.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  const TMappingRule& rule = FRules[size_t(index.row())];
  const bool mappedNull = index.column() == ColumnMappedValue && rule.MappedValueIsNull;
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    switch (index.column()) {
    case ColumnMappingMethod:
      return MappingMethodToText(rule.Method);
    case ColumnSourceValues:
      return MappingSourceValuesText(rule.Method, rule.SourceValues, rule.IncludeLowerBound, rule.IncludeUpperBound);
    default:
      return mappedNull ? MappingNullText() : rule.MappedValue;
    }
  case Qt::ForegroundRole:
    // Other cells return an empty QVariant, which leaves the text colour to the view.
    return mappedNull ? QVariant(QApplication::palette().color(QPalette::PlaceholderText)) : QVariant();
  case NullRole:
    // Lets a delegate tell a NULL from a text that merely looks the same on screen.
    return index.column() == ColumnMappedValue ? QVariant(rule.MappedValueIsNull) : QVariant();
  default:
    return {};
  }
}

// Handles NullRole on the Mapped Value column first; after that just EditRole is accepted, so
// NullRole on another column returns false and changes nothing.
bool TMappedRulesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return false;
  TMappingRule& rule = FRules[size_t(index.row())];
  const int column = index.column();
  if (role == NullRole && column == ColumnMappedValue) {
    rule.MappedValueIsNull = value.toBool();
    // The old text is dropped, so taking the flag off again later leaves an empty text, not the
    // former value.
    if (rule.MappedValueIsNull)
      rule.MappedValue.clear();
  } else if (role != Qt::EditRole) {
    return false;
  } else if (column == ColumnMappingMethod) {
    // The list stays; only its text follows the method.
    rule.Method = MappingMethodFromText(value.toString());
  } else if (column == ColumnSourceValues) {
    // The other methods hold several values or two bounds, which a single cell text cannot
    // replace; they are set by SetSourceValues().
    if (rule.Method != MappingOneToOne)
      return false;
    // Replaces the whole list: a row that still kept A, B and C from Many-to-One holds just X
    // after X is entered.
    rule.SourceValues = {value.toString()};
  } else {
    rule.MappedValue = value.toString();
    rule.MappedValueIsNull = false;
  }
  // Signals the whole row because a new method also changes the text, the "..." button and the
  // editability of the Source Values cell.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnMappedValue));
  return true;
}

Qt::ItemFlags TMappedRulesModel::flags(const QModelIndex& index) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Source Values can be edited in place for One-to-One only, matching the check in setData(); the
  // other two columns are editable for every method.
  if (index.column() != ColumnSourceValues || FRules[size_t(index.row())].Method == MappingOneToOne)
    flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TMappedRulesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole)
    return {};
  if (orientation == Qt::Vertical)
    return section + 1;
  // The order must follow TColumn, since the section number indexes this array.
  const char16_t* titles[] = {u"Mapping Method", u"Source Values", u"Mapped Value"};
  return section >= 0 && section < 3 ? Translate(QString::fromUtf16(titles[section])) : QVariant();
}

bool TMappedRulesModel::removeRows(int row, int count, const QModelIndex& parent)
{
  // With 3 rows, removing 2 from row 2 gives 4 > 3 and is refused as a whole, not cut down to the
  // one row that exists.
  if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
    return false;
  // Qt expects the last row inclusive while erase() takes an exclusive end: row 1 with count 2
  // announces 1 to 2 and erases [1, 3).
  beginRemoveRows({}, row, row + count - 1);
  FRules.erase(FRules.begin() + row, FRules.begin() + row + count);
  endRemoveRows();
  return true;
}

// A model reset makes attached views drop their selection, current cell and open editors, so
// callers must set these up again afterwards.
void TMappedRulesModel::SetRules(std::vector<TMappingRule> rules)
{
  beginResetModel();
  FRules = std::move(rules);
  endResetModel();
}

int TMappedRulesModel::Append(const TMappingRule& rule)
{
  // The row count before the insertion is the index the new rule gets.
  const int row = rowCount();
  beginInsertRows({}, row, row);
  FRules.push_back(rule);
  endInsertRows();
  return row;
}

// Writes directly instead of through setData(), which refuses source values for Many-to-One and
// Range rows. A row out of range is ignored.
void TMappedRulesModel::SetSourceValues(int row, const QStringList& values, bool includeLower, bool includeUpper)
{
  if (row < 0 || row >= rowCount())
    return;
  TMappingRule& rule = FRules[size_t(row)];
  rule.SourceValues = values;
  // For other methods the two flags are ignored and the row keeps the ones it had.
  if (rule.Method == MappingRange) {
    rule.IncludeLowerBound = includeLower;
    rule.IncludeUpperBound = includeUpper;
  }
  emit dataChanged(index(row, ColumnSourceValues), index(row, ColumnSourceValues));
}

// --- Delegates --------------------------------------------------------------------------------

namespace {

QComboBox* NewPickBox(QWidget* parent, const QStringList& items)
{
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  // Typed text must not join the list: an entry added at the end would take the place of the one
  // that stands for NULL.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

} // namespace

TMappingPickDelegate::TMappingPickDelegate(const QStringList* pickList, QObject* parent, bool nullEntry)
    : QStyledItemDelegate(parent), FPickList(pickList), FNullEntry(nullEntry)
{
}

QWidget* TMappingPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
  // The list is read each time an editor opens, so the caller's latest values are offered; the
  // pointer must stay valid as long as the delegate is used.
  return NewPickBox(parent, *FPickList);
}

void TMappingPickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  auto* box = static_cast<QComboBox*>(editor);
  // Selecting the last entry, rather than just showing its text, is what lets setModelData()
  // recognise an untouched NULL and write it back as NULL.
  if (FNullEntry && index.data(TMappedRulesModel::NullRole).toBool() && box->count() > 0)
    box->setCurrentIndex(box->count() - 1);
  else
    box->setEditText(index.data(Qt::EditRole).toString());
}

void TMappingPickDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  const auto* box = static_cast<QComboBox*>(editor);
  const int last = box->count() - 1;
  // Both index and text must match, because typing leaves the index where it was. With 3 entries,
  // picking the last gives index 2 and its own text, so NULL is stored; typing C over it keeps
  // index 2 but stores the text C.
  if (FNullEntry && last >= 0 && box->currentIndex() == last && box->currentText() == box->itemText(last))
    model->setData(index, true, TMappedRulesModel::NullRole);
  else
    model->setData(index, box->currentText(), Qt::EditRole);
}

TMappedRulesDelegate::TMappedRulesDelegate(const QStringList* pickList, QObject* parent)
    : TMappingPickDelegate(pickList, parent, true)
{
}

// Takes the method from the text of the row's first column, so it needs nothing but the index and
// works without access to the rule.
bool TMappedRulesDelegate::HasEllipsis(const QModelIndex& index)
{
  return index.column() == TMappedRulesModel::ColumnSourceValues &&
         MappingMethodFromText(index.sibling(index.row(), 0).data().toString()) != MappingOneToOne;
}

QRect TMappedRulesDelegate::EllipsisRect(const QStyleOptionViewItem& option, const QModelIndex& index)
{
  if (!HasEllipsis(index))
    return {};
  const int side = option.rect.height();
  // A square at the right end of the cell. QRect::right() is the last pixel inside, hence the + 1:
  // a cell from 100 to 299 that is 20 high gets a button from 280 to 299.
  return {option.rect.right() - side + 1, option.rect.top(), side, side};
}

QWidget* TMappedRulesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
  if (index.column() == TMappedRulesModel::ColumnMappingMethod)
    return NewPickBox(parent, MappingMethodTexts());
  return TMappingPickDelegate::createEditor(parent, option, index);
}

void TMappedRulesDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  // Only this column uses the base class's NULL handling; the others are plain text, even when the
  // last entry is picked.
  if (index.column() == TMappedRulesModel::ColumnMappedValue) {
    TMappingPickDelegate::setEditorData(editor, index);
    return;
  }
  static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
}

void TMappedRulesDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  if (index.column() == TMappedRulesModel::ColumnMappedValue) {
    TMappingPickDelegate::setModelData(editor, model, index);
    return;
  }
  model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

void TMappedRulesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QRect button = EllipsisRect(option, index);
  if (button.isNull()) {
    TMappingPickDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem text = option;
  // Ends the text area just before the button so that long value lists do not run under it.
  text.rect.setRight(button.left() - 1);
  TMappingPickDelegate::paint(painter, text, index);
  QStyleOptionButton ellipsis;
  ellipsis.rect = button.adjusted(1, 1, -1, -1);
  ellipsis.text = u"..."_s;
  ellipsis.state = QStyle::State_Enabled | QStyle::State_Raised;
  ellipsis.palette = option.palette;
  // The option may carry no widget; the application's style then draws the button.
  const QWidget* widget = option.widget;
  (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &ellipsis, painter, widget);
}

bool TMappedRulesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
  // The button is only painted, so clicks are tested here against the rectangle that paint() uses.
  // A left press counts on the button alone, a left double-click anywhere in the cell.
  if (HasEllipsis(index) && OpenValues) {
    const auto* mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
                          ? static_cast<QMouseEvent*>(event)
                          : nullptr;
    if (mouse && mouse->button() == Qt::LeftButton &&
        (event->type() == QEvent::MouseButtonDblClick || EllipsisRect(option, index).contains(mouse->position().toPoint()))) {
      OpenValues(index);
      return true;
    }
  }
  return TMappingPickDelegate::editorEvent(event, model, option, index);
}

// Call this before reading the model, as text in an open editor has not reached it yet. It finds
// the editor through the current cell and signals through the view's own delegate, so that
// delegate must be the one set for the whole view. Committing comes before closing, which discards
// the editor.
void CommitOpenEditor(QAbstractItemView* view)
{
  QWidget* editor = view->indexWidget(view->currentIndex());
  if (!editor)
    return;
  emit view->itemDelegate()->commitData(editor);
  emit view->itemDelegate()->closeEditor(editor);
}
