// MS Access databases (.mdb, .accdb) through mdbtools, in the import reader process
// (ImportReaderProtocol.h): mdbtools walks the catalog, a table's definition and its data pages
// in code of its own, which a damaged file can crash or hold in a loop. It hands every value over
// as text; the reader turns it back into a value by the column's type: whole numbers, floating
// and currency numbers, date-times, yes/no as booleans, texts and memos as texts (mdbtools decodes
// them to UTF-8), exact numerics as their digits (as a dBase or Paradox BCD value), binary columns
// as bytes. OLE objects are kept on pages of their own and are not read; empty values are nothing.
// The process keeps the C locale, so that the numbers mdbtools prints with printf read back.
#include "ImportReaderProtocol.h"

#include <mdbtools.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace ImportFormats {

namespace {

constexpr char DateTimeFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char DateFormat[] = "%Y-%m-%d";

struct TMdbClose {
  void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using TMdb = std::unique_ptr<MdbHandle, TMdbClose>;

struct TTableDefFree {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

TMdb OpenDatabase(const char* path)
{
  TMdb mdb(mdb_open(path, MDB_NOFLAGS));
  if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
    return nullptr;
  mdb_set_date_fmt(mdb.get(), DateTimeFormat);
  mdb_set_shortdate_fmt(mdb.get(), DateFormat);
  mdb_set_boolean_fmt_numbers(mdb.get());
  return mdb;
}

// The tables a user made, in the catalog's order; the database's own (MSys…) left out.
QStringList UserTables(MdbHandle* mdb)
{
  QStringList tables;
  for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
      tables.append(QString::fromUtf8(entry->object_name));
  }
  return tables;
}

// An open table: its definition, its columns and the buffers mdbtools fills at each row.
class TAccessTable {
public:
  TAccessTable(MdbHandle* mdb, MdbTableDef* table) : FMdb(mdb), FTable(table) {}
  // Reads the columns and writes the row count and the column names; the exit status when it
  // cannot.
  bool Open(const QString& name, int& status);
  // Writes every record, then the end; the process's exit status.
  int WriteRecords();

private:
  QVariant ColumnValue(int index) const;

  MdbHandle* FMdb;
  std::unique_ptr<MdbTableDef, TTableDefFree> FTable;
  QList<MdbColumn*> FColumns;
  std::vector<QByteArray> FBuffers;
  std::vector<int> FLengths;
  qint64 FCount = 0;
};

bool TAccessTable::Open(const QString& name, int& status)
{
  if (!FTable || !mdb_read_columns(FTable.get()) || FTable->num_cols == 0) {
    status = Refuse(name, u"the table's columns cannot be read"_s);
    return false;
  }
  mdb_rewind_table(FTable.get());
  FCount = FTable->num_rows;
  const size_t bindSize = FMdb->bind_size;
  FBuffers.resize(FTable->num_cols);
  FLengths.resize(FTable->num_cols);
  QVariantList names;
  for (unsigned int i = 0; i < FTable->num_cols; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(FTable->columns, i));
    FColumns.append(column);
    names.append(QString::fromUtf8(column->name));
    FBuffers[i].resize(qsizetype(bindSize) + 1);
    mdb_bind_column(FTable.get(), int(i) + 1, FBuffers[i].data(), &FLengths[i]);
  }
  if (!WriteFrame(FrameRowCount, FCount) || !WriteFrame(FrameRow, names)) {
    status = 1;
    return false;
  }
  return true;
}

QVariant TAccessTable::ColumnValue(int index) const
{
  const MdbColumn* column = FColumns.at(index);
  const int length = FLengths.at(size_t(index));
  if (length <= 0 && column->col_type != MDB_BOOL)
    return {};
  const QString text = QString::fromUtf8(FBuffers.at(size_t(index)).constData(), length);
  switch (column->col_type) {
  case MDB_BOOL:
    return text == u"1"_s;
  case MDB_BYTE:
  case MDB_INT:
  case MDB_LONGINT: {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? QVariant(value) : QVariant(text);
  }
  case MDB_MONEY:
  case MDB_FLOAT:
  case MDB_DOUBLE: {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant(text);
  }
  case MDB_DATETIME: {
    const QDateTime moment = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (moment.isValid())
      return moment;
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return date.isValid() ? QVariant(date) : QVariant(text);
  }
  case MDB_BINARY:
    return QByteArray(reinterpret_cast<const char*>(FMdb->pg_buf) + column->cur_value_start, column->cur_value_len);
  case MDB_OLE:
    return {};
  default:
    return text;
  }
}

// The records the definition counts; a table whose pages hold fewer is refused at the first one
// missing, as the caller asks for exactly that many.
int TAccessTable::WriteRecords()
{
  for (qint64 number = 1; number <= FCount; ++number) {
    if (!mdb_fetch_row(FTable.get()))
      return Refuse(u"record %1"_s.arg(number), u"the record cannot be read"_s);
    QVariantList values;
    for (int i = 0; i < FColumns.size(); ++i)
      values.append(ColumnValue(i));
    if (!WriteFrame(FrameRow, values))
      return 1;
  }
  return WriteFrame(FrameEnd, {}) ? 0 : 1;
}

} // namespace

int WriteAccessAnswer(const char* path, const char* table)
{
  const TMdb mdb = OpenDatabase(path);
  if (!mdb)
    return Refuse({}, u"the file is not a readable MS Access database"_s);
  const QStringList tables = UserTables(mdb.get());
  if (tables.isEmpty())
    return Refuse({}, u"the database holds no tables"_s);
  if (!table)
    return WriteFrame(FrameSheets, tables) && WriteFrame(FrameEnd, {}) ? 0 : 1;
  // A database of one table is read without naming it; otherwise the name must be a user table.
  const QString asked = QString::fromUtf8(table);
  if (asked.isEmpty() && tables.size() > 1)
    return Refuse({}, u"the database holds %1 tables and none was named"_s.arg(tables.size()));
  const QString name = asked.isEmpty() ? tables.front() : asked;
  if (!tables.contains(name))
    return Refuse(name, u"the database has no such table"_s);
  QByteArray utf8 = name.toUtf8();
  TAccessTable reader(mdb.get(), mdb_read_table_by_name(mdb.get(), utf8.data(), MDB_TABLE));
  int status = 0;
  return reader.Open(name, status) ? reader.WriteRecords() : status;
}

} // namespace ImportFormats
