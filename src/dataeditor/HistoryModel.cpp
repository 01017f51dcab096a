/*
 * Turns the flat history into a tree of two levels: neighbouring statements that
 * HistoryEntriesGroup accepts share a top row, with the first as the row itself and the others as
 * its children. Groups hold positions in the entry list, so SetEntries replaces both within one
 * model reset. An index carries 0 for a top row, or its group's number plus one for a child. Texts
 * and roles are read through ShownEntry, which makes a closed group stand for its last statement
 * and an open one for its first.
 */
#include "dataeditor/HistoryModel.h"

#include "model/CMTableViewForm.h"

#include <QDate>
#include <QSet>
#include <QStringView>

#include <optional>

namespace {

// The number of the two ASCII digits at the place; -1 when either character is no digit.
int TwoDigits(QStringView text, qsizetype at)
{
  // Both places must lie inside the text; HistorySeconds checks the length before it calls.
  const char16_t tens = text.at(at).unicode();
  const char16_t ones = text.at(at + 1).unicode();
  if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
    return -1;
  return (tens - u'0') * 10 + (ones - u'0');
}

// A timestamp in the core library's own form ("yyyy-MM-dd HH:mm:ss", never the user's locale) as
// seconds of the wall clock it was written by, counted from a fixed day; none for any other text.
// No time zone's rules are consulted and the time of day is read digit by digit: grouping a full
// history reads two timestamps a statement, after every save.
std::optional<qint64> HistorySeconds(QStringView timestamp)
{
  constexpr int DateLength = 10;
  // The length is tested first, so the reads at 10, 13 and 16 stay inside the text.
  if (timestamp.size() != DateLength + 9 || timestamp.at(DateLength) != u' ' || timestamp.at(DateLength + 3) != u':' ||
      timestamp.at(DateLength + 6) != u':')
    return std::nullopt;
  const QDate date = QDate::fromString(timestamp.left(DateLength), Qt::ISODate);
  const int hours = TwoDigits(timestamp, DateLength + 1);
  const int minutes = TwoDigits(timestamp, DateLength + 4);
  const int seconds = TwoDigits(timestamp, DateLength + 7);
  if (!date.isValid() || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
    return std::nullopt;
  constexpr qint64 SecondsPerDay = 24 * 60 * 60;
  // Counting whole days keeps midnight from splitting a group: 23:59:58 and 00:00:01 on the next
  // day are 3 seconds apart.
  return date.toJulianDay() * SecondsPerDay + hours * 60 * 60 + minutes * 60 + seconds;
}

QString PlainLineBreaks(QString text)
{
  // The pairs go first; replacing single returns first would make two breaks out of each pair.
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

constexpr int GroupSeconds = 6;

} // namespace

bool HistoryEntriesGroup(const THistoryEntry& previous, const THistoryEntry& current)
{
  if (previous.QueryType == hqtUnknown || previous.QueryType != current.QueryType)
    return false;
  // A failed statement keeps a row of its own, so a closed group cannot hide an error.
  if (previous.IsError || current.IsError || previous.Timestamp.isEmpty() || current.Timestamp.isEmpty())
    return false;
  const std::optional<qint64> before = HistorySeconds(previous.Timestamp);
  const std::optional<qint64> after = HistorySeconds(current.Timestamp);
  // Five seconds apart still group, six do not, and the list may run in either time order. As
  // neighbours are compared, a run at 0, 5 and 10 seconds makes one group although its ends are 10
  // apart.
  return before && after && qAbs(*after - *before) < GroupSeconds;
}

THistoryCounts CountHistory(const QList<THistoryEntry>& entries)
{
  THistoryCounts counts;
  for (const THistoryEntry& entry : entries) {
    ++counts.Total;
    // Each comparison adds 0 or 1. A failed statement counts under its type and under Errors, and
    // one of another type only in Total, so the parts need not add up to Total.
    counts.Select += entry.QueryType == hqtSelect;
    counts.Insert += entry.QueryType == hqtInsert;
    counts.Update += entry.QueryType == hqtUpdate;
    counts.Delete += entry.QueryType == hqtDelete;
    counts.Errors += entry.IsError;
  }
  return counts;
}

bool HistoryEntryPasses(const THistoryEntry& entry, int filter)
{
  // The filter is compared with the query type directly, so the hf values from hfSelect to
  // hfDelete must equal the matching hqt values. A filter outside the known ones lets everything
  // pass.
  if (filter >= hfSelect && filter <= hfDelete)
    return entry.QueryType == filter;
  if (filter == hfErrors)
    return entry.IsError;
  return true;
}

THistoryModel::THistoryModel(QObject* parent) : QAbstractItemModel(parent) {}

void THistoryModel::SetEntries(const QList<THistoryEntry>& entries)
{
  // Open groups are remembered by the handle of their first statement, as row numbers may shift.
  // This has to be read before the old entries are replaced.
  QSet<TDeverirHandle> openHeads;
  for (const TGroup& group : FGroups)
    if (group.Open)
      openHeads.insert(FEntries.at(group.Entries.first()).Handle);
  beginResetModel();
  FEntries = entries;
  FGroups.clear();
  for (int i = 0; i < FEntries.size(); ++i) {
    // Compares with the entry just before, not with the group's head. The first entry always opens
    // a group, so last() has one to return.
    if (i > 0 && HistoryEntriesGroup(FEntries.at(i - 1), FEntries.at(i)))
      FGroups.last().Entries.append(i);
    else
      FGroups.append({{i}, false});
  }
  // A group left with one entry, or with a different first statement, comes back closed.
  for (TGroup& group : FGroups)
    group.Open = group.Entries.size() > 1 && openHeads.contains(FEntries.at(group.Entries.first()).Handle);
  endResetModel();
}

bool THistoryModel::IsGroup(const QModelIndex& index) const
{
  return index.isValid() && !index.parent().isValid() && FGroups.at(index.row()).Entries.size() > 1;
}

bool THistoryModel::IsGroupOpen(const QModelIndex& index) const
{
  return IsGroup(index) && FGroups.at(index.row()).Open;
}

// Records the state and changes what the row shows; expanding the row is the view's part. A call
// that changes nothing emits nothing.
void THistoryModel::SetGroupOpen(const QModelIndex& index, bool open)
{
  if (!IsGroup(index) || FGroups.at(index.row()).Open == open)
    return;
  FGroups[index.row()].Open = open;
  // The row now stands for another statement.
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(hcCount - 1));
}

QModelIndex THistoryModel::GroupOf(const QModelIndex& index) const
{
  if (!index.isValid())
    return {};
  const QModelIndex parent = index.parent();
  // Column 0 is used because only its indexes have children.
  return parent.isValid() ? parent : index.siblingAtColumn(0);
}

// The pointer leads into the entry list, so it must not be kept past the next SetEntries.
const THistoryEntry* THistoryModel::OwnEntry(const QModelIndex& index) const
{
  if (!index.isValid())
    return nullptr;
  const quintptr group = index.internalId();
  if (group == 0)
    return &FEntries.at(FGroups.at(index.row()).Entries.first());
  // The head takes the first place in the group, so child row 0 is the second entry: with entries
  // 3, 4 and 5 it is 4.
  return &FEntries.at(FGroups.at(int(group - 1)).Entries.at(index.row() + 1));
}

const THistoryEntry* THistoryModel::ShownEntry(const QModelIndex& index) const
{
  if (IsGroup(index) && !IsGroupOpen(index))
    return &FEntries.at(FGroups.at(index.row()).Entries.last());
  return OwnEntry(index);
}

QString THistoryModel::CellText(const QModelIndex& index) const
{
  const THistoryEntry* entry = ShownEntry(index);
  if (!entry)
    return {};
  switch (index.column()) {
  case hcQuery: {
    // A closed group of three reads "(3) " before its last query; opening it drops the count.
    const QString prefix = IsGroup(index) && !IsGroupOpen(index)
                             ? QStringLiteral("(%1) ").arg(FGroups.at(index.row()).Entries.size())
                             : QString();
    return prefix + PlainLineBreaks(entry->Query);
  }
  case hcMessage:
    return PlainLineBreaks(entry->Message);
  case hcTimestamp:
    return entry->Timestamp;
  default:
    return {};
  }
}

QModelIndex THistoryModel::index(int row, int column, const QModelIndex& parent) const
{
  if (!hasIndex(row, column, parent))
    return {};
  // A child of top row 2 carries 3, from which parent() gets back row 2. The added one keeps
  // children of row 0 apart from top rows.
  return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex THistoryModel::parent(const QModelIndex& child) const
{
  if (!child.isValid() || child.internalId() == 0)
    return {};
  return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
  if (!parent.isValid())
    return int(FGroups.size());
  if (parent.column() != 0 || parent.internalId() != 0)
    return 0;
  // The head is the row itself and no child, so a single statement has none.
  return int(FGroups.at(parent.row()).Entries.size()) - 1;
}

int THistoryModel::columnCount(const QModelIndex&) const { return hcCount; }

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
  const THistoryEntry* entry = ShownEntry(index);
  if (!entry)
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::ToolTipRole:
    return CellText(index);
  case IsErrorRole:
    return entry->IsError;
  case FullTextRole:
    // The text as stored, without the count and with its own line breaks, unlike the displayed
    // text.
    return index.column() == hcQuery ? entry->Query : index.column() == hcMessage ? entry->Message : QString();
  default:
    return {};
  }
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  switch (section) {
  case hcQuery:
    return QStringLiteral("Query");
  case hcMessage:
    return QStringLiteral("Message");
  case hcTimestamp:
    return QStringLiteral("Timestamp");
  default:
    return {};
  }
}
