// MS Access databases (.mdb, .accdb) through mdbtools: the user tables of the catalog, and a
// table's columns and rows. mdbtools hands every value over as text; the reader turns it back
// into a value by the column's type: whole numbers, floating and currency numbers, date-times,
// yes/no as booleans, texts and memos as texts (mdbtools decodes them to UTF-8), exact numerics
// as their digits (as a dBase or Paradox BCD value), binary columns as bytes. OLE objects are
// kept on pages of their own and are not read; empty values are nothing.
#include "ImportFormatReaders.h"

#include <mdbtools.h>

#include <QDateTime>
#include <QFile>

#include <clocale>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

constexpr char DateTimeFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char DateFormat[] = "%Y-%m-%d";

struct TMdbClose {
  void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using TMdb = std::unique_ptr<MdbHandle, TMdbClose>;

// mdbtools prints numbers with the C library's printf: the reading thread takes the C numeric
// conventions while it reads, whatever the program's locale, so that the texts read back.
class TCNumericLocale {
public:
  TCNumericLocale() : FLocale(newlocale(LC_NUMERIC_MASK, "C", nullptr))
  {
    if (FLocale)
      FPrevious = uselocale(FLocale);
  }
  ~TCNumericLocale()
  {
    if (!FLocale)
      return;
    uselocale(FPrevious);
    freelocale(FLocale);
  }
  TCNumericLocale(const TCNumericLocale&) = delete;
  TCNumericLocale& operator=(const TCNumericLocale&) = delete;

private:
  locale_t FLocale;
  locale_t FPrevious = LC_GLOBAL_LOCALE;
};

QString NotAccessText(const QString& path)
{
  return ImportPlaceText(path, {}, u"the file is not a readable MS Access database"_s);
}

TMdb OpenDatabase(const QString& path, QString& error)
{
  TMdb mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
  if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) {
    error = NotAccessText(path);
    return nullptr;
  }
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

class TAccessReader final : public TImportTableReader {
public:
  ~TAccessReader() override
  {
    if (FTable)
      mdb_free_tabledef(FTable);
  }
  bool Open(const QString& path, const QString& table, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FRow; }
  qint64 Size() const override { return FCount; }

private:
  QVariant ColumnValue(int index) const;

  TMdb FMdb;
  MdbTableDef* FTable = nullptr;
  QList<MdbColumn*> FColumns;
  // One bound buffer and length per column, which mdbtools fills at each row.
  std::vector<QByteArray> FBuffers;
  std::vector<int> FLengths;
  QStringList FFields;
  qint64 FCount = 0;
  qint64 FRow = 0;
};

bool TAccessReader::Open(const QString& path, const QString& table, QString& error)
{
  FMdb = OpenDatabase(path, error);
  if (!FMdb)
    return false;
  // A database of one table is read without naming it; otherwise the name must be a user table.
  const QStringList tables = UserTables(FMdb.get());
  const QString name = table.isEmpty() && tables.size() == 1 ? tables.front() : table;
  if (!tables.contains(name)) {
    error = ImportPlaceText(path, name, u"the database has no such table"_s);
    return false;
  }
  QByteArray utf8 = name.toUtf8();
  FTable = mdb_read_table_by_name(FMdb.get(), utf8.data(), MDB_TABLE);
  if (!FTable || !mdb_read_columns(FTable) || FTable->num_cols == 0) {
    error = ImportPlaceText(path, name, u"the table's columns cannot be read"_s);
    return false;
  }
  mdb_rewind_table(FTable);
  FCount = FTable->num_rows;
  const size_t bindSize = FMdb->bind_size;
  FBuffers.resize(FTable->num_cols);
  FLengths.resize(FTable->num_cols);
  QStringList names;
  for (unsigned int i = 0; i < FTable->num_cols; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(FTable->columns, i));
    FColumns.append(column);
    names.append(QString::fromUtf8(column->name));
    FBuffers[i].resize(qsizetype(bindSize) + 1);
    mdb_bind_column(FTable, int(i) + 1, FBuffers[i].data(), &FLengths[i]);
  }
  FFields = UniqueFieldNames(names);
  return true;
}

QVariant TAccessReader::ColumnValue(int index) const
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

TImportTableReader::TNext TAccessReader::Next(TImportRecord& record)
{
  const TCNumericLocale numbers;
  if (!mdb_fetch_row(FTable))
    return End;
  record.Values.clear();
  for (int i = 0; i < FColumns.size(); ++i)
    record.Values.append(ColumnValue(i));
  record.Problem.clear();
  record.Number = ++FRow;
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenAccessReader(const QString& path, const QString& table, QString& error)
{
  auto reader = std::make_unique<TAccessReader>();
  if (!reader->Open(path, table, error))
    return nullptr;
  return reader;
}

bool AccessTables(const QString& path, QStringList& tables, QString& error)
{
  const TMdb mdb = OpenDatabase(path, error);
  if (!mdb)
    return false;
  tables = UserTables(mdb.get());
  if (tables.isEmpty())
    error = ImportPlaceText(path, {}, u"the database holds no tables"_s);
  return !tables.isEmpty();
}

} // namespace ImportFormats
