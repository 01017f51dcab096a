/*
 * Keeps the items in three parallel lists (text, lower-cased text, object) and works out which of
 * them a typed filter shows. The search model stores item positions rather than copies and reads
 * texts and objects back through the item model. An edit makes those positions stale, so the item
 * model's signals make the search model list everything again. That refresh reads the lists at
 * once, so an edit must have brought all three into step before it signals its end.
 */
#include "widgets/DeverirComboBoxItems.h"

#include "model/CMBase.h"

namespace {

// The object of an item that stands for a core-library wrapper.
class TComboItemCMHolder : public QObject {
public:
  // A holder is made per item, so two items for the same wrapper still differ by object pointer.
  // Being a child of the item model, it goes with the model at the latest.
  TComboItemCMHolder(TCMBase* object, QObject* parent) : QObject(parent), Object(object) {}
  TCMBase* const Object;
};

} // namespace

QString AsciiLowerCase(const QString& text)
{
  // Works on a copy and swaps characters one for one, so the length stays: 'B' (66) becomes 'b'
  // (98), 'É' is left alone.
  QString lower = text;
  for (QChar& c : lower)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
      c = QChar(c.unicode() + ('a' - 'A'));
  return lower;
}

// ---- Items

int TDeverirComboBoxItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant TDeverirComboBoxItems::data(const QModelIndex& index, int role) const
{
  // A combo box asks for its current row, none while it has no items: no complaint for that.
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return FTexts[index.row()];
  if (role == ObjectRole)
    return QVariant::fromValue(FObjects[index.row()]);
  return {};
}

bool TDeverirComboBoxItems::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return false;
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    FTexts[index.row()] = value.toString();
    // SetFilter searches the lower-cased copy alone, so it must follow the text before dataChanged
    // goes out.
    FLowerTexts[index.row()] = AsciiLowerCase(FTexts[index.row()]);
  } else if (role == ObjectRole) {
    FObjects[index.row()] = value.value<QObject*>();
  } else {
    return false;
  }
  emit dataChanged(index, index, {role});
  return true;
}

Qt::ItemFlags TDeverirComboBoxItems::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool TDeverirComboBoxItems::insertRows(int row, int count, const QModelIndex& parent)
{
  if (parent.isValid() || row < 0 || row > Count() || count <= 0)
    return false;
  beginInsertRows(QModelIndex(), row, row + count - 1);
  // Blank rows are alike, so each can go in at the same place: row 2 with count 3 fills rows 2 to
  // 4.
  for (int i = 0; i < count; ++i) {
    FTexts.insert(row, QString());
    FLowerTexts.insert(row, QString());
    FObjects.insert(row, nullptr);
  }
  endInsertRows();
  return true;
}

bool TDeverirComboBoxItems::removeRows(int row, int count, const QModelIndex& parent)
{
  if (parent.isValid() || row < 0 || count <= 0 || row + count > Count())
    return false;
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  // Has to run before the lists shrink, since it finds the holders through FObjects.
  ReleaseCMHolders(row, count);
  FTexts.remove(row, count);
  FLowerTexts.remove(row, count);
  FObjects.remove(row, count);
  endRemoveRows();
  return true;
}

int TDeverirComboBoxItems::Add(const QString& text, QObject* object)
{
  Insert(Count(), text, object);
  return Count() - 1;
}

// Expects an index from 0 to Count(); Count() itself appends.
void TDeverirComboBoxItems::Insert(int index, const QString& text, QObject* object)
{
  beginInsertRows(QModelIndex(), index, index);
  FTexts.insert(index, text);
  FLowerTexts.insert(index, AsciiLowerCase(text));
  FObjects.insert(index, object);
  endInsertRows();
}

int TDeverirComboBoxItems::AddCMObject(const QString& text, TCMBase* object)
{
  return Add(text, new TComboItemCMHolder(object, this));
}

TCMBase* TDeverirComboBoxItems::CMObject(int index) const
{
  // An index outside the list gives a null object and so nil. The cast looks into the stored
  // object, which must therefore still be alive.
  const auto* holder = dynamic_cast<const TComboItemCMHolder*>(Object(index));
  return holder ? holder->Object : nullptr;
}

// A removed item's holder goes once the events that may still compare it have run.
void TDeverirComboBoxItems::ReleaseCMHolders(int row, int count)
{
  // Objects passed in by the caller are left alone; the items own just their holders.
  for (int i = row; i < row + count; ++i)
    if (auto* holder = dynamic_cast<TComboItemCMHolder*>(FObjects[i]))
      holder->deleteLater();
}

void TDeverirComboBoxItems::Clear()
{
  // An empty list has no last row to hand to beginRemoveRows.
  if (FTexts.isEmpty())
    return;
  beginRemoveRows(QModelIndex(), 0, Count() - 1);
  ReleaseCMHolders(0, Count());
  FTexts.clear();
  FLowerTexts.clear();
  FObjects.clear();
  endRemoveRows();
}

int TDeverirComboBoxItems::IndexOfTextAndObject(const QString& text, QObject* object, bool exact) const
{
  // With "Prod" (object A) at 0 and "Prod" (object B) at 1, "Prod" with B gives 1. "prod" with B
  // gives -1 when exact, otherwise 0: the fallback ignores the object as well as the case.
  for (int i = 0; i < Count(); ++i)
    if (FTexts[i] == text && (!object || FObjects[i] == object))
      return i;
  return exact ? -1 : IndexOf(text);
}

int TDeverirComboBoxItems::IndexOf(const QString& text) const
{
  // Folds the case of all letters, unlike the filter: "É" finds "é" here but not in SetFilter.
  for (int i = 0; i < Count(); ++i)
    if (FTexts[i].compare(text, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// ---- Search list

TDeverirComboSearchModel::TDeverirComboSearchModel(TDeverirComboBoxItems* items, QObject* parent)
    : QAbstractListModel(parent), FItems(items)
{
  // Any change of the items leaves the search list stale; it shows them all until filtered again.
  auto refresh = [this] { SetFilter(QString()); };
  connect(items, &QAbstractItemModel::rowsInserted, this, refresh);
  connect(items, &QAbstractItemModel::rowsRemoved, this, refresh);
  connect(items, &QAbstractItemModel::dataChanged, this, refresh);
  connect(items, &QAbstractItemModel::modelReset, this, refresh);
  SetFilter(QString());
}

int TDeverirComboSearchModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FShown.size());
}

QVariant TDeverirComboSearchModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  return FItems->data(FItems->index(FShown[index.row()]), role);
}

void TDeverirComboSearchModel::SetFilter(const QString& filter, const std::function<int(QObject*)>& indentLevel)
{
  const QString lowerFilter = AsciiLowerCase(filter);
  const int count = FItems->Count();
  QList<int> matches;
  for (int i = 0; i < count; ++i)
    if (lowerFilter.isEmpty() || FItems->LowerText(i).contains(lowerFilter))
      matches.append(i);

  QList<int> shown;
  if (!indentLevel) {
    shown = std::move(matches);
  } else {
    QList<int> levels(count);
    for (int i = 0; i < count; ++i)
      levels[i] = std::max(0, indentLevel(FItems->Object(i)));
    // A matching ancestor is listed only as the context of its matching descendant.
    QList<bool> isMatch(count, false);
    for (int m : std::as_const(matches))
      isMatch[m] = true;
    // Goes from the last match up, so a descendant is seen before its ancestors. With levels 0, 1,
    // 2, 2 and matches at 0, 1 and 3, the walk from 3 unmarks 1 and 0, and the result is 0, 1, 3.
    // Item 2 stays out, because its parent no longer counts as a match.
    for (qsizetype k = matches.size() - 1; k >= 0; --k) {
      const int position = matches[k];
      if (!isMatch[position])
        continue;
      // The parent is the nearest earlier item exactly one level up, so levels have to deepen one
      // step at a time.
      int wanted = levels[position] - 1;
      for (int i = position - 1; i >= 0 && wanted >= 0; --i)
        if (levels[i] == wanted) {
          isMatch[i] = false;
          --wanted;
        }
    }
    QList<bool> listed(count, false);
    for (int position : std::as_const(matches))
      if (isMatch[position]) {
        shown.append(position);
        listed[position] = true;
        AddContextItems(shown, listed, position, levels[position], levels);
      }
  }
  beginResetModel();
  FShown = std::move(shown);
  endResetModel();
}

void TDeverirComboSearchModel::AddContextItems(QList<int>& shown, QList<bool>& listed, int position, int level,
                                               const QList<int>& levels) const
{
  // Ancestors above the match, top-down.
  const qsizetype matchRow = shown.size() - 1;
  int wanted = level - 1;
  for (int i = position - 1; i >= 0 && wanted >= 0; --i) {
    if (levels[i] != wanted)
      continue;
    // A listed ancestor brought its own ancestors along, so a second match under the same parent
    // adds none again.
    if (listed[i])
      break;
    // Inserting at the same row puts the farther ancestor on top: 3, then 1 3, then 0 1 3.
    shown.insert(matchRow, i);
    listed[i] = true;
    --wanted;
  }
  // Descendants below it.
  for (int i = position + 1; i < levels.size(); ++i) {
    if (listed[i])
      continue;
    // The first item at the match's level or above it ends the branch.
    if (levels[i] <= level)
      break;
    shown.append(i);
    listed[i] = true;
  }
}
