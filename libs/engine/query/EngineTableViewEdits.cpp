// The edits of a table view, their save in one transaction, and the statements of Copy As.
#include "query/EngineTableView.h"

#include "query/EngineChartQuery.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Accepts plain decimal text such as "12", "5.", ".5" or "-1e3", and rejects empty text, a decimal
// comma, "nan" and "inf". Blanks around the number fail too, so callers trim first. SqlLiteral
// leaves a text unquoted on the strength of this check.
bool IsNumberText(const QString& text)
{
  static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"_s);
  return number.match(text).hasMatch();
}

QString QuotedText(const QString& text, TConnectionKind kind)
{
  QString quoted = text;
  // Quotes are doubled for every kind: O'Hara becomes 'O''Hara'.
  quoted.replace(u'\'', u"''"_s);
  if (kind == TConnectionKind::MySql) {
    // MySQL and MariaDB read a backslash in a literal as an escape (unless NO_BACKSLASH_ESCAPES).
    quoted.replace(u'\\', u"\\\\"_s);
    // This has to follow the doubling of backslashes. Done before it, the backslash written here
    // for a NUL character would be doubled as well, and the server would read a backslash and a
    // zero.
    quoted.replace(QChar(0), u"\\0"_s);
  }
  return u'\'' + quoted + u'\'';
}

// Hex digits need no escaping, so the bytes never pass through QuotedText. The bytes 0A FF become
// '\x0AFF'::bytea for PostgreSQL and X'0AFF' for the other kinds.
QString BinaryLiteral(const QByteArray& bytes, TConnectionKind kind)
{
  const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
  if (kind == TConnectionKind::PostgreSql)
    return u"'\\x"_s + hex + u"'::bytea"_s;
  return u"X'"_s + hex + u'\'';
}

bool IsNumberColumn(TCMDatasetFieldType type) { return FieldTypeCategory(type) == FieldTypeCategoryNumber; }

// What a text edit holds for a column of the type: the text itself, checked.
bool TextFits(const QString& text, TCMDatasetFieldType type)
{
  switch (type) {
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  // Signed is tried first, then unsigned: 18446744073709551615 fails toLongLong and passes
  // toULongLong. A number of 25 digits fails both and passes only by the last check.
  case DatasetFieldTypeUInt64: {
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    if (!ok)
      text.trimmed().toULongLong(&ok);
    // A column of exact numbers wider than 64 bits (PostgreSQL numeric) still takes digits.
    return ok || IsNumberText(text.trimmed());
  }
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return IsNumberText(text.trimmed()) || text.trimmed().compare(u"nan"_s, Qt::CaseInsensitive) == 0 ||
           text.trimmed().contains(u"inf"_s, Qt::CaseInsensitive);
  case DatasetFieldTypeBool: {
    static const QStringList values{u"0"_s, u"1"_s, u"-1"_s, u"true"_s, u"false"_s, u"t"_s, u"f"_s};
    return values.contains(text.trimmed(), Qt::CaseInsensitive);
  }
  case DatasetFieldTypeDate:
    return QDate::fromString(text.trimmed(), Qt::ISODate).isValid();
  case DatasetFieldTypeTime:
    return QTime::fromString(text.trimmed(), Qt::ISODateWithMs).isValid();
  // A blank between date and time, as in "2024-05-01 10:20:30", sits at index 10 and becomes a T
  // before the text is parsed as ISO. A bare date has only ten characters and is left as it is;
  // the size check also keeps at(10) within the text.
  case DatasetFieldTypeDateTime: {
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == u' ')
      iso[10] = u'T';
    return QDateTime::fromString(iso, Qt::ISODateWithMs).isValid();
  }
  // Text for a column of any other type is accepted here, so only the database can still refuse
  // it.
  default:
    return true;
  }
}

// Milliseconds are written only when there are some, and no zone or offset is written at all: the
// literal holds the date and time as the value itself shows them.
QString DateTimeLiteralText(const QDateTime& value)
{
  return value.toString(value.time().msec() != 0 ? u"yyyy-MM-dd HH:mm:ss.zzz"_s : u"yyyy-MM-dd HH:mm:ss"_s);
}

// Gives one placeholder per key column, joined with AND. The placeholders are positional, so the
// key values have to be bound in the order of this list, after any values of a SET clause.
QString KeyCondition(const QList<int32_t>& key, const QList<TDatasetColumn>& columns, TConnectionKind kind)
{
  QStringList parts;
  for (const int32_t column : key)
    parts.append(QuoteIdentifier(columns.at(column).Name, kind) + u" = ?"_s);
  return parts.join(u" AND "_s);
}

// The texts of a save's statements by the columns they write: rows changed in the same columns
// run the same text, made once.
class TSaveTexts {
public:
  TSaveTexts(const QString& table, const QList<int32_t>& key, const QList<TDatasetColumn>& columns,
             TConnectionKind kind)
      : FTable(table), FWhere(u" WHERE "_s + KeyCondition(key, columns, kind)), FColumns(columns), FKind(kind)
  {}

  QString Delete() const { return u"DELETE FROM "_s + FTable + FWhere; }

  // The list of columns, order included, is the map's key, and its order is also that of the
  // placeholders: the caller binds the new values in it and the key values after them. The
  // returned reference stays valid while other texts are added, since a std::map doesn't move its
  // entries.
  const QString& Update(const QList<int32_t>& changed)
  {
    QString& sql = FUpdates[changed];
    if (sql.isEmpty()) {
      QStringList sets;
      for (const int32_t column : changed)
        sets.append(Name(column) + u" = ?"_s);
      sql = u"UPDATE "_s + FTable + u" SET "_s + sets.join(u", "_s) + FWhere;
    }
    return sql;
  }

  const QString& Insert(const QList<int32_t>& given)
  {
    QString& sql = FInserts[given];
    if (sql.isEmpty()) {
      QStringList names;
      for (const int32_t column : given)
        names.append(Name(column));
      sql = u"INSERT INTO "_s + FTable;
      // An added row with no cell filled in still has to be inserted, with the defaults of all its
      // columns. MySQL doesn't know DEFAULT VALUES and takes two empty lists instead.
      if (names.isEmpty())
        sql += FKind == TConnectionKind::MySql ? u" () VALUES ()"_s : u" DEFAULT VALUES"_s;
      else
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + QStringList(names.size(), u"?"_s).join(u", "_s) +
               u")"_s;
    }
    return sql;
  }

private:
  QString Name(int32_t column) const { return QuoteIdentifier(FColumns.at(column).Name, FKind); }

  const QString FTable;
  const QString FWhere;
  // Held by reference, so the column list must outlive this object and stay unchanged meanwhile.
  // Save meets this by using the object only inside the block that holds the view's lock.
  const QList<TDatasetColumn>& FColumns;
  const TConnectionKind FKind;
  std::map<QList<int32_t>, QString> FUpdates;
  std::map<QList<int32_t>, QString> FInserts;
};

// Binds a cell's value for a save: an edit's text as it stands (the database converts it to the
// column's type), bytes as bytes, null as null.
QVariant BoundValue(const QVariant& value)
{
  if (value.isNull())
    return {};
  // The drivers bind a null QString as NULL: an empty text stays an empty text.
  if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull())
    return QString(u""_s);
  return value;
}

// The statements of one save, each text prepared once: rows changed alike run the same statement
// with other values.
using TPreparedStatements = std::map<QString, QSqlQuery>;

// Returns an empty text on success and the message to show otherwise. It neither commits nor rolls
// back: that is left to the caller, which has to undo the transaction on any message, including
// one about the row count, where the statement itself has already run.
QString RunBound(QSqlDatabase& database, TPreparedStatements& prepared, const QString& sql, const QVariantList& values,
                 bool expectOneRow, TConnectionKind kind, int& affected)
{
  affected = 0;
  auto found = prepared.find(sql);
  if (found == prepared.end()) {
    QSqlQuery fresh(database);
    // A text that fails to prepare is not stored; only prepared queries enter the map.
    if (!fresh.prepare(sql))
      return DatabaseMessage(fresh.lastError());
    found = prepared.emplace(sql, std::move(fresh)).first;
  }
  QSqlQuery& query = found->second;
  // Values are added by position. Running a query sets the position back to the first placeholder,
  // so a reused query takes its next set of values from the start.
  for (const QVariant& value : values)
    query.addBindValue(BoundValue(value));
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  // MySQL counts only rows whose values changed, so an update to equal values touches none.
  affected = query.numRowsAffected();
  // With a key in the WHERE clause exactly one row should be hit. More than one means that the key
  // doesn't single out a row; none means that the row is gone or its key has changed. For MySQL a
  // count of 0 has to pass, as it can't be told from an update to equal values.
  if (expectOneRow && (affected > 1 || (affected == 0 && kind != TConnectionKind::MySql)))
    return u"The row is no longer in the table as it was read: another change reached it first."_s;
  return {};
}

} // namespace

// The type that the value holds decides the form of the literal; the column's type matters only
// for what falls through to the text branch at the end.
QString SqlLiteral(const QVariant& value, TCMDatasetFieldType type, TConnectionKind kind)
{
  if (value.isNull() || !value.isValid())
    return u"NULL"_s;
  switch (value.metaType().id()) {
  case QMetaType::Bool:
    // PostgreSQL doesn't convert an integer literal to boolean on assignment, so 1 would be
    // refused there.
    if (kind == TConnectionKind::PostgreSql)
      return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    return value.toBool() ? u"1"_s : u"0"_s;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return value.toString();
  case QMetaType::Double:
  case QMetaType::Float: {
    const double number = value.toDouble();
    // Infinity and NaN have no bare numeric literal, so they go out as quoted text, 'inf' for
    // example.
    if (!std::isfinite(number))
      return QuotedText(QString::number(number), kind);
    // The shortest form that reads back as the same double: 0.1 stays 0.1 instead of gaining
    // digits.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
  }
  case QMetaType::QByteArray:
    return BinaryLiteral(value.toByteArray(), kind);
  case QMetaType::QDate:
    return QuotedText(value.toDate().toString(Qt::ISODate), kind);
  case QMetaType::QTime:
    return QuotedText(value.toTime().toString(u"HH:mm:ss.zzz"_s), kind);
  case QMetaType::QDateTime:
    return QuotedText(DateTimeLiteralText(value.toDateTime()), kind);
  case QMetaType::QUuid:
    return QuotedText(value.toUuid().toString(QUuid::WithoutBraces), kind);
  default:
    break;
  }
  const QString text = value.toString();
  // Only these exact spellings turn into keywords. Any other text for a boolean column, "T" for
  // example, goes out quoted.
  if (type == DatasetFieldTypeBool && kind == TConnectionKind::PostgreSql) {
    if (text == u"t"_s || text == u"true"_s)
      return u"TRUE"_s;
    if (text == u"f"_s || text == u"false"_s)
      return u"FALSE"_s;
  }
  // Text in a number column goes out bare only if all of it reads as a number: " 42 " gives 42,
  // while "nan" ends up quoted below.
  if (IsNumberColumn(type) && IsNumberText(text.trimmed()))
    return text.trimmed();
  return QuotedText(text, kind);
}

// Checks text only: null and values that already have another type pass without a look at the
// column. The column index must be valid, which CellRefusalLocked checks before it calls this.
QString TTableView::TypeError(int32_t column, const QVariant& value) const
{
  if (value.isNull() || value.metaType().id() != QMetaType::QString)
    return {};
  const TDatasetColumn& field = FColumns.at(column);
  if (TextFits(value.toString(), field.Type))
    return {};
  return u"\"%1\" is not a value of the column \"%2\"."_s.arg(value.toString(), field.Name);
}

// Both null, or the same bytes or text. A value read cut short is never the same: its full value
// is not known.
bool TTableView::IsOriginalValue(const TRowEdit& edit, int32_t column, const QVariant& value)
{
  if (column >= edit.Original.size() || edit.CutSizes.contains(column))
    return false;
  const QVariant& original = edit.Original.at(column);
  if (original.isNull() || value.isNull())
    return original.isNull() && value.isNull();
  if (value.typeId() == QMetaType::QByteArray || original.typeId() == QMetaType::QByteArray)
    return value.toByteArray() == original.toByteArray();
  // Compared as text, so the edit "5" equals an integer 5 as read, but "5.0" doesn't and stays an
  // edit.
  return value.toString() == original.toString();
}

// Returns why the cell can't take the value, or an empty text if it can. Callers hold FLock and
// run this before WriteCellLocked, which relies on it for the index ranges and for the row being
// available.
QString TTableView::CellRefusalLocked(int32_t column, int64_t row, const QVariant& value) const
{
  if (!FReadOnlyReason.isEmpty())
    return FReadOnlyReason;
  if (column < 0 || column >= FColumns.size() || row < 0 || row >= FKnownRows + FAdded.size())
    return u"There is no such cell."_s;
  if (QString error = TypeError(column, value); !error.isEmpty())
    return error;
  // Rows from FKnownRows on are the added ones, kept only in FAdded: there is nothing to read
  // first and no deletion mark to respect.
  if (row >= FKnownRows)
    return {};
  const auto edit = FEdits.find(row);
  // A row without an edit must be in the cache, because its first edit copies the values as read.
  // A row already edited carries that copy itself and needs no cached row.
  if (edit == FEdits.end())
    return CachedRowLocked(row) ? QString() : u"The row is not read yet."_s;
  return edit->second.Deleted ? u"The row is marked for deletion."_s : QString();
}

// Expects a cell that CellRefusalLocked has accepted: the index into FAdded and the cached row are
// used without a further check.
void TTableView::WriteCellLocked(int32_t column, int64_t row, const QVariant& value)
{
  if (row >= FKnownRows) {
    SetChangedLocked(FAdded[row - FKnownRows], column, value);
    return;
  }
  auto edit = FEdits.find(row);
  // The first edit of a row takes a copy of the row as read. Save finds the row by the key values
  // in that copy, and IsOriginalValue compares against it.
  if (edit == FEdits.end())
    edit = FEdits.emplace(row, TRowEdit{*CachedRowLocked(row), RowCutSizesLocked(row), {}, false}).first;
  if (IsOriginalValue(edit->second, column, value)) {
    // A cell given back its value as read is no longer an edit.
    DropChangedLocked(edit->second, column);
    // An entry of FEdits has at least one changed cell or is marked as deleted. Erasing it here
    // keeps that rule, without which Save would build an UPDATE with an empty SET list.
    if (edit->second.Changed.isEmpty())
      FEdits.erase(edit);
    return;
  }
  SetChangedLocked(edit->second, column, value);
}

// The check and the write share one lock, so the row can't change its state between them.
QString TTableView::SetCell(int32_t column, int64_t row, const QVariant& value)
{
  const std::lock_guard lock(FLock);
  const QString refused = CellRefusalLocked(column, row, value);
  if (refused.isEmpty())
    WriteCellLocked(column, row, value);
  return refused;
}

// All or nothing: the first pass only checks, and a single refusal leaves every cell as it was. On
// refusal refusedAt, if given, receives the index in the list, while the message counts rows from
// 1, so row 4 is told as "Row 5". On success refusedAt is not touched.
QString TTableView::SetCells(const QList<TCellEdit>& edits, qsizetype* refusedAt)
{
  const std::lock_guard lock(FLock);
  for (qsizetype i = 0; i < edits.size(); ++i) {
    const TCellEdit& edit = edits.at(i);
    if (const QString refused = CellRefusalLocked(edit.Column, edit.Row, edit.Value); !refused.isEmpty()) {
      if (refusedAt)
        *refusedAt = i;
      return u"Row %1: %2"_s.arg(edit.Row + 1).arg(refused);
    }
  }
  for (const TCellEdit& edit : edits)
    WriteCellLocked(edit.Column, edit.Row, edit.Value);
  return {};
}

// FChangedCells counts, for each column, the rows that hold a pending value in it. Writing over a
// cell that is already changed must not count it twice, hence the check before the insert. Changes
// to single cells go through here and DropChangedLocked to keep the counts right.
void TTableView::SetChangedLocked(TRowEdit& edit, int32_t column, const QVariant& value)
{
  if (!edit.Changed.contains(column))
    ++FChangedCells[column];
  edit.Changed.insert(column, value);
}

void TTableView::DropChangedLocked(TRowEdit& edit, int32_t column)
{
  if (edit.Changed.remove(column) == 0)
    return;
  // The entry goes when its count reaches zero, because ColumnIsChanged asks only whether there is
  // one. With two rows changed in a column, dropping the first leaves 1 and dropping the second
  // erases the entry.
  if (const auto count = FChangedCells.find(column); count != FChangedCells.end() && --count.value() <= 0)
    FChangedCells.erase(count);
}

void TTableView::DropEditsLocked()
{
  FEdits.clear();
  FAdded.clear();
  FChangedCells.clear();
}

QString TTableView::AddRow()
{
  const std::lock_guard lock(FLock);
  if (!FReadOnlyReason.isEmpty())
    return FReadOnlyReason;
  // The new row gets the number FKnownRows plus its index in FAdded. It has no values as read, and
  // cells left untouched are left out of its INSERT.
  FAdded.append(TRowEdit());
  return {};
}

QString TTableView::DeleteRow(int64_t row)
{
  const std::lock_guard lock(FLock);
  if (!FReadOnlyReason.isEmpty())
    return FReadOnlyReason;
  // An added row isn't in the database yet, so it is simply removed, and the added rows after it
  // move up by one number. Its cells are dropped one by one first, so that the column counts lose
  // them.
  if (row >= FKnownRows && row < FKnownRows + FAdded.size()) {
    TRowEdit& added = FAdded[row - FKnownRows];
    for (const int32_t column : added.Changed.keys())
      DropChangedLocked(added, column);
    FAdded.removeAt(row - FKnownRows);
    return {};
  }
  if (row < 0 || row >= FKnownRows)
    return u"There is no such row."_s;
  auto edit = FEdits.find(row);
  if (edit == FEdits.end()) {
    const QVariantList* cached = CachedRowLocked(row);
    if (!cached)
      return u"The row is not read yet."_s;
    // Even an untouched row needs the copy of its values, as the DELETE finds it by the key in
    // them.
    edit = FEdits.emplace(row, TRowEdit{*cached, RowCutSizesLocked(row), {}, false}).first;
  }
  // Cells changed earlier stay in the edit and in the column counts, but Save sends only the
  // DELETE.
  edit->second.Deleted = true;
  return {};
}

void TTableView::CancelCell(int32_t column, int64_t row)
{
  const std::lock_guard lock(FLock);
  if (row >= FKnownRows) {
    // An added row stays in place even when its last value is dropped.
    if (row - FKnownRows < FAdded.size())
      DropChangedLocked(FAdded[row - FKnownRows], column);
    return;
  }
  const auto edit = FEdits.find(row);
  if (edit == FEdits.end())
    return;
  DropChangedLocked(edit->second, column);
  // A row marked for deletion keeps its entry, otherwise cancelling a cell would also cancel the
  // deletion.
  if (edit->second.Changed.isEmpty() && !edit->second.Deleted)
    FEdits.erase(edit);
}

void TTableView::CancelAll()
{
  const std::lock_guard lock(FLock);
  DropEditsLocked();
}

TRowStatus TTableView::RowStatus(int64_t row) const
{
  const std::lock_guard lock(FLock);
  // With 100 known rows and 2 added, rows 100 and 101 are the inserted ones; a number past them
  // finds no edit and counts as unchanged.
  if (row >= FKnownRows && row < FKnownRows + FAdded.size())
    return TRowStatus::Inserted;
  const auto edit = FEdits.find(row);
  if (edit == FEdits.end())
    return TRowStatus::Unchanged;
  return edit->second.Deleted ? TRowStatus::Deleted : TRowStatus::Updated;
}

bool TTableView::CellIsChanged(int32_t column, int64_t row) const
{
  const std::lock_guard lock(FLock);
  if (row >= FKnownRows && row < FKnownRows + FAdded.size())
    return FAdded.at(row - FKnownRows).Changed.contains(column);
  const auto edit = FEdits.find(row);
  return edit != FEdits.end() && edit->second.Changed.contains(column);
}

bool TTableView::ColumnIsChanged(int32_t column) const
{
  // Asked for each column whenever the grid's header is painted: answered without a walk over
  // the edits.
  const std::lock_guard lock(FLock);
  return FChangedCells.contains(column);
}

bool TTableView::IsChanged() const
{
  const std::lock_guard lock(FLock);
  return !FEdits.empty() || !FAdded.isEmpty();
}

int64_t TTableView::PendingCount(TRowStatus status) const
{
  const std::lock_guard lock(FLock);
  switch (status) {
  case TRowStatus::Inserted:
    return FAdded.size();
  case TRowStatus::Updated:
    // A row both changed and marked for deletion counts only as deleted, in line with RowStatus.
    return std::count_if(FEdits.begin(), FEdits.end(), [](const auto& e) { return !e.second.Deleted; });
  case TRowStatus::Deleted:
    return std::count_if(FEdits.begin(), FEdits.end(), [](const auto& e) { return e.second.Deleted; });
  case TRowStatus::Unchanged:
    break;
  }
  return 0;
}

QList<int64_t> TTableView::ChangedRows() const
{
  const std::lock_guard lock(FLock);
  QList<int64_t> rows;
  for (const auto& [row, edit] : FEdits)
    rows.append(row);
  for (qsizetype i = 0; i < FAdded.size(); ++i)
    rows.append(FKnownRows + i);
  return rows;
}

// Tells whether the pending values leave each row at its place. A new value in a key, sort or
// filter column could move a row or take it out of the view, so a change in any of them gives
// false. Added and deleted rows aren't looked at here: Save checks those itself.
bool TTableView::ChangesKeepRowsLocked() const
{
  QStringList placing;
  for (const int32_t column : FKey)
    placing.append(FColumns.at(column).Name);
  if (FSortOrder != TColumnSortType::Default)
    placing.append(FSortColumn);
  for (const TTableViewFilter& filter : FFilters)
    placing.append(filter.Column);
  for (auto count = FChangedCells.cbegin(); count != FChangedCells.cend(); ++count)
    if (count.key() >= FColumns.size() || placing.contains(FColumns.at(count.key()).Name))
      return false;
  return true;
}

// Takes the lock held and returns with it held, but releases it in between, so state read before
// the call may have changed after it.
QString TTableView::RereadSavedRowsLocked(std::unique_lock<std::mutex>& lock)
{
  // Chunk numbers are collected before the edits are dropped, since the edits are the only record
  // of which rows were written. With 100 rows to a chunk, row 250 lies in chunk 2.
  std::set<int64_t> chunks;
  for (const auto& [row, edit] : FEdits)
    chunks.insert(row / FOptions.ChunkRows);
  DropEditsLocked();
  for (const int64_t chunk : chunks) {
    FChunks.erase(chunk);
    FChunkUse.remove(chunk);
  }
  // Rows read before the save was written are dropped when they come, and so is a count still
  // running: it is posted anew once the first rows are in (nothing is posted when the total is).
  ++FGeneration;
  // The job is copied under the lock and cancelled after its release; the read of the first chunk
  // also runs unlocked. Other chunks are only dropped from the cache here.
  TExecutorJob oldCount = FCountJob;
  lock.unlock();
  oldCount.Cancel();
  QString error = chunks.contains(0) ? ReadChunk(0) : QString();
  lock.lock();
  if (error.isEmpty())
    PostCountLocked();
  return error;
}

// Works in three steps: it builds the statements under the lock, runs them through the executor
// without it, and takes it again to drop the edits and read the rows anew. If the transaction
// fails, the edits stay pending and can be saved again. A failure carries the row whose statement
// failed, or -1 where this code ties it to no row.
std::optional<TSaveFailure> TTableView::Save()
{
  struct TStatement {
    int64_t Row;
    QString Sql;
    QVariantList Values;
    bool OneRow;
  };
  QList<TStatement> statements;
  bool keepsRows = false;
  {
    const std::lock_guard lock(FLock);
    if (FEdits.empty() && FAdded.isEmpty())
      return std::nullopt;
    if (!FReadOnlyReason.isEmpty())
      return TSaveFailure{-1, FReadOnlyReason};
    TSaveTexts texts(QualifiedTable(), FKey, FColumns, FKind);
    const QString deleteSql = texts.Delete();
    statements.reserve(qsizetype(FEdits.size()) + FAdded.size());
    // Starts true only without added rows and without changes that could move a row; a single
    // deletion below turns it off.
    keepsRows = FAdded.isEmpty() && ChangesKeepRowsLocked();
    for (const auto& [row, edit] : FEdits) {
      keepsRows = keepsRows && !edit.Deleted;
      QVariantList values;
      values.reserve((edit.Deleted ? 0 : edit.Changed.size()) + FKey.size());
      if (!edit.Deleted)
        for (const QVariant& value : edit.Changed)
          values.append(value);
      // The key comes from the values as read, not from the edit. When a key of 7 is changed to 9,
      // the values are 9 for SET and then 7 for WHERE; with the new value in both, the row
      // wouldn't be found.
      for (const int32_t column : FKey)
        values.append(edit.Original.value(column));
      statements.append({row, edit.Deleted ? deleteSql : texts.Update(edit.Changed.keys()), std::move(values), true});
    }
    // Inserts run after the updates and deletes, so an added row can take a key value that a
    // deleted row gives up in the same save.
    for (qsizetype i = 0; i < FAdded.size(); ++i) {
      const TRowEdit& added = FAdded.at(i);
      statements.append({FKnownRows + i, texts.Insert(added.Changed.keys()), added.Changed.values(), false});
    }
  }
  // Shared between this method and the job, which captures copies and touches no member of the
  // view. That is why it can run without FLock.
  auto failure = std::make_shared<TSaveFailure>();
  // What each statement did, told once the save has ended: one history entry at a time would cost
  // more than the statements themselves.
  auto runs = std::make_shared<QList<TStatementRun>>();
  const QString error = FExecutor->Run([statements, failure, runs, kind = FKind](QSqlDatabase& database) -> QString {
    if (!database.isOpen())
      return failure->Message = u"The connection is not open."_s;
    if (!database.transaction())
      return failure->Message = DatabaseMessage(database.lastError());
    TPreparedStatements prepared;
    runs->reserve(statements.size() + 2);
    // Nearly every statement writes one row: its text is made once.
    int written = -1;
    QString writtenText;
    for (const TStatement& statement : statements) {
      int affected = 0;
      const QString message =
        RunBound(database, prepared, statement.Sql, statement.Values, statement.OneRow, kind, affected);
      if (!message.isEmpty()) {
        runs->append({statement.Sql, message, true});
        // The first failing statement ends the save, and those before it are undone with it.
        database.rollback();
        runs->append({u"ROLLBACK"_s, u"The statements before it were undone."_s, false});
        failure->Row = statement.Row;
        return failure->Message = message;
      }
      if (affected != written)
        writtenText = RowsText(written = affected, "written");
      runs->append({statement.Sql, writtenText, false});
    }
    if (!database.commit()) {
      failure->Message = DatabaseMessage(database.lastError());
      runs->append({u"COMMIT"_s, failure->Message, true});
      database.rollback();
      return failure->Message;
    }
    return {};
  });
  TellStatements(*runs);
  if (!error.isEmpty()) {
    // The executor can return an error of its own without the job having set a message.
    if (failure->Message.isEmpty())
      failure->Message = error;
    return *failure;
  }
  std::unique_lock lock(FLock);
  QString reread;
  // If the rows kept their places, only the chunks with saved rows are stale; otherwise the whole
  // view starts over.
  if (keepsRows) {
    reread = RereadSavedRowsLocked(lock);
  } else {
    DropEditsLocked();
    reread = RestartLocked(lock);
  }
  // The transaction is committed and the edits are gone by now, so this failure concerns only the
  // display. A caller must not take it as a save that was undone.
  if (!reread.isEmpty())
    return TSaveFailure{-1, u"The changes were saved, but the rows could not be read again: "_s + reread};
  return std::nullopt;
}

// Gives an empty text if the view has no table or the row's values can't be had. Values are
// written as literals, not placeholders, so the text can run on its own.
QString TTableView::InsertStatement(int64_t row) const
{
  if (FSource.Table.isEmpty())
    return {};
  const QList<TDatasetColumn> columns = Columns();
  const std::optional<QVariantList> values = StatementRow(row, int32_t(columns.size()));
  if (!values)
    return {};
  QStringList names;
  QStringList literals;
  for (int32_t column = 0; column < columns.size(); ++column) {
    names.append(QuoteIdentifier(columns.at(column).Name, FKind));
    literals.append(SqlLiteral(values->at(column), columns.at(column).Type, FKind));
  }
  return u"INSERT INTO "_s + QualifiedTable() + u" ("_s + names.join(u", "_s) + u") VALUES ("_s +
         literals.join(u", "_s) + u");"_s;
}

QString TTableView::UpdateStatement(int64_t row) const
{
  const QList<int32_t> key = KeyColumns();
  if (FSource.Table.isEmpty() || key.isEmpty())
    return {};
  const QList<TDatasetColumn> columns = Columns();
  const std::optional<QVariantList> values = StatementRow(row, int32_t(columns.size()));
  if (!values)
    return {};
  QStringList sets;
  QStringList keys;
  for (int32_t column = 0; column < columns.size(); ++column) {
    const QString assignment = QuoteIdentifier(columns.at(column).Name, FKind) + u" = "_s +
                               SqlLiteral(values->at(column), columns.at(column).Type, FKind);
    (key.contains(column) ? keys : sets).append(assignment);
  }
  // A table whose columns all belong to the key leaves nothing to set.
  if (sets.isEmpty())
    return {};
  return u"UPDATE "_s + QualifiedTable() + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s + keys.join(u" AND "_s) +
         u";"_s;
}

// Puts up to batchSize rows into one INSERT; zero or less puts them all into one. Five rows with a
// batch of 2 give statements of 2, 2 and 1 rows. Rows whose values can't be had are skipped and
// don't count towards a batch.
QString TTableView::InsertBatchStatement(const QList<int64_t>& rows, int64_t batchSize) const
{
  const QList<TDatasetColumn> columns = Columns();
  if (FSource.Table.isEmpty() || columns.isEmpty())
    return {};
  QStringList names;
  for (const TDatasetColumn& column : columns)
    names.append(QuoteIdentifier(column.Name, FKind));
  const QString head = u"INSERT INTO "_s + QualifiedTable() + u" ("_s + names.join(u", "_s) + u") VALUES\r\n"_s;
  QStringList statements;
  QStringList tuples;
  const auto flush = [&] {
    // Without this check the last call would add a statement with no rows when the list is empty
    // or the final batch was just full.
    if (!tuples.isEmpty())
      statements.append(head + tuples.join(u",\r\n"_s) + u";"_s);
    tuples.clear();
  };
  for (const int64_t row : rows) {
    const std::optional<QVariantList> values = StatementRow(row, int32_t(columns.size()));
    if (!values)
      continue;
    QStringList literals;
    for (int32_t column = 0; column < columns.size(); ++column)
      literals.append(SqlLiteral(values->at(column), columns.at(column).Type, FKind));
    tuples.append(u"("_s + literals.join(u", "_s) + u")"_s);
    if (batchSize > 0 && tuples.size() >= batchSize)
      flush();
  }
  // Writes out the last batch, which may be smaller than the others.
  flush();
  return statements.join(u"\r\n"_s);
}

} // namespace Engine
