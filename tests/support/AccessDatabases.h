// Small MS Access (Jet 4) databases for the import tests, built byte by byte from the file
// format's published layout, as nothing on a Linux desktop writes one: a first page naming the
// Jet version, the catalog table MSysObjects with one row for each user table, each table's
// definition and its rows on a data page of their own. Pages are 4 KB; texts are UCS-2; no indexes.
//
// Pages: 0 the database's first page, 1 the tables' usage maps (which pages hold their rows), 2
// the catalog's definition, 3 its rows, then each user table's definition and its rows.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstring>

namespace AccessDatabases {

// Column types as the table definition names them.
enum TColumnType : quint8 {
  Boolean = 0x01,
  Integer = 0x03,
  LongInteger = 0x04,
  Double = 0x07,
  DateTime = 0x08,
  Text = 0x0A,
  LongBinary = 0x0B
};

struct TColumn {
  QString Name;
  TColumnType Type;
};

constexpr int PageSize = 4096;
constexpr int CatalogPage = 2;
constexpr int CatalogRowsPage = 3;
constexpr int TablePage = 4;
constexpr int FirstRowsPage = 5;
// The place of the user table's row count in its definition page.
constexpr int RowCountOffset = 16;

namespace Detail {

inline void Put16(QByteArray& bytes, int at, int value)
{
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char((value >> 8) & 0xFF);
}

inline void Put32(QByteArray& bytes, int at, qint64 value)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline QByteArray Ucs2(const QString& text)
{
  QByteArray bytes;
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

inline bool IsFixed(TColumnType type) { return type != Text && type != LongBinary; }

// The bytes a fixed column takes in a row; a yes/no value lives in the row's null mask alone.
inline int FixedSize(TColumnType type)
{
  switch (type) {
  case Integer:
    return 2;
  case LongInteger:
    return 4;
  case Double:
  case DateTime:
    return 8;
  default:
    return 0;
  }
}

// The rc4 stream the first page's header is hidden under, from offset 0x18 on.
inline void Rc4(QByteArray& bytes, int from, int length)
{
  const quint8 key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  quint8 state[256];
  for (int i = 0; i < 256; ++i)
    state[i] = quint8(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % 4]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  for (int n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    bytes[from + n] = char(quint8(bytes.at(from + n)) ^ state[(state[i] + state[j]) & 0xFF]);
  }
}

inline QByteArray FirstPage()
{
  QByteArray page(PageSize, '\0');
  page[1] = 0x01;
  std::memcpy(page.data() + 4, "Standard Jet DB", 15);
  page[0x14] = 0x01; // Jet 4
  Put16(page, 0x3C, 1252);
  Put32(page, 0x6E, 0x409);
  Rc4(page, 0x18, 128);
  return page;
}

// One value of a fixed column at its place in the row.
inline void PutFixed(QByteArray& row, int at, TColumnType type, const QVariant& value)
{
  switch (type) {
  case Integer:
    Put16(row, at, value.toInt());
    break;
  case LongInteger:
    Put32(row, at, value.toLongLong());
    break;
  case Double:
  case DateTime: {
    // A date-time counts days from 30 December 1899, the time of day as the fraction.
    const QDateTime moment = value.toDateTime();
    const double number = type == Double ? value.toDouble()
                                         : double(QDate(1899, 12, 30).daysTo(moment.date())) +
                                             moment.time().msecsSinceStartOfDay() / 86400000.0;
    std::memcpy(row.data() + at, &number, 8);
    break;
  }
  default:
    break;
  }
}

// A row as the format lays it out: the column count, the fixed columns, the variable ones, then
// from the end backwards the null mask, the count of variable columns, their offsets and the end
// of their data.
inline QByteArray Row(const QList<TColumn>& columns, const QVariantList& values)
{
  const int count = int(columns.size());
  int fixedSize = 0;
  for (const TColumn& column : columns)
    fixedSize += FixedSize(column.Type);
  QByteArray row(2 + fixedSize, '\0');
  Put16(row, 0, count);
  QByteArray mask((count + 7) / 8, '\0');
  QList<int> offsets;
  int fixedAt = 2;
  for (int i = 0; i < count; ++i) {
    const TColumn& column = columns.at(i);
    const QVariant value = values.value(i);
    const bool present = !value.isNull() && (column.Type != Boolean || value.toBool());
    if (present)
      mask[i / 8] = char(quint8(mask.at(i / 8)) | (1 << (i % 8)));
    if (IsFixed(column.Type)) {
      if (!value.isNull())
        PutFixed(row, fixedAt, column.Type, value);
      fixedAt += FixedSize(column.Type);
    } else {
      offsets.append(int(row.size()));
      if (!value.isNull())
        row.append(Ucs2(value.toString()));
    }
  }
  if (!offsets.isEmpty()) {
    offsets.append(int(row.size()));
    for (qsizetype i = offsets.size() - 1; i >= 0; --i) {
      row.append(2, '\0');
      Put16(row, int(row.size()) - 2, offsets.at(i));
    }
    row.append(2, '\0');
    Put16(row, int(row.size()) - 2, int(offsets.size()) - 1);
  }
  return row + mask;
}

// A data page of rows: its header, then the rows' offsets, the rows from the page's end down.
inline QByteArray DataPage(int owner, const QList<QByteArray>& rows)
{
  QByteArray page(PageSize, '\0');
  page[0] = 0x01;
  page[1] = 0x01;
  Put32(page, 4, owner);
  Put16(page, 12, int(rows.size()));
  int end = PageSize;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    end -= int(rows.at(i).size());
    std::memcpy(page.data() + end, rows.at(i).constData(), size_t(rows.at(i).size()));
    Put16(page, 14 + 2 * int(i), end);
  }
  Put16(page, 2, end - 14 - 2 * int(rows.size()));
  return page;
}

// A usage map of the pages given: a map kept in the row itself, starting at page 0.
inline QByteArray UsageMap(const QList<int>& pages)
{
  QByteArray map(5 + 64, '\0');
  for (const int page : pages)
    map[5 + page / 8] = char(quint8(map.at(5 + page / 8)) | (1 << (page % 8)));
  return map;
}

// A table's definition page: the block of counts, one entry and one name per column, no index.
// The usage maps are rows of page 1.
inline QByteArray DefinitionPage(const QList<TColumn>& columns, qint64 rows, bool system, int mapRow)
{
  QByteArray page(PageSize, '\0');
  page[0] = 0x02;
  page[1] = 0x01;
  int variables = 0;
  for (const TColumn& column : columns)
    variables += IsFixed(column.Type) ? 0 : 1;
  Put32(page, RowCountOffset, rows);
  page[24] = 0x01;
  page[40] = system ? 0x53 : 0x4E;
  Put16(page, 41, int(columns.size()));
  Put16(page, 43, variables);
  Put16(page, 45, int(columns.size()));
  Put32(page, 55, (1 << 8) | mapRow);
  Put32(page, 59, (1 << 8) | mapRow);
  int at = 63;
  int fixedAt = 0;
  int variable = 0;
  for (int i = 0; i < columns.size(); ++i) {
    const TColumn& column = columns.at(i);
    page[at] = char(column.Type);
    Put16(page, at + 5, i);
    Put16(page, at + 7, IsFixed(column.Type) ? 0 : variable++);
    Put16(page, at + 9, i);
    if (column.Type == Text)
      Put16(page, at + 11, 0x409);
    page[at + 15] = char(IsFixed(column.Type) ? 0x03 : 0x02);
    Put16(page, at + 21, IsFixed(column.Type) ? fixedAt : 0);
    Put16(page, at + 23, column.Type == Text ? 510 : FixedSize(column.Type));
    fixedAt += FixedSize(column.Type);
    at += 25;
  }
  for (const TColumn& column : columns) {
    const QByteArray name = Ucs2(column.Name);
    Put16(page, at, int(name.size()));
    std::memcpy(page.data() + at + 2, name.constData(), size_t(name.size()));
    at += 2 + int(name.size());
  }
  Put16(page, at, 0xFFFF);
  at += 2;
  Put32(page, 8, at - 8);
  Put16(page, 2, PageSize - at - 8);
  return page;
}

inline QList<TColumn> CatalogColumns()
{
  return {{QStringLiteral("Id"), LongInteger},    {QStringLiteral("ParentId"), LongInteger},
          {QStringLiteral("Name"), Text},         {QStringLiteral("Type"), Integer},
          {QStringLiteral("Flags"), LongInteger}, {QStringLiteral("LvProp"), LongBinary}};
}

} // namespace Detail

struct TTable {
  QString Name;
  QList<TColumn> Columns;
  QList<QVariantList> Rows;
};

// The bytes of a database holding the user tables given, each with its rows (a null QVariant an
// empty value). The first table's definition is page 4 and its rows page 5, the next table's
// pages 6 and 7, and so on; a table's rows must fit in one page's 4 KB.
inline QByteArray Database(const QList<TTable>& tables)
{
  using namespace Detail;
  QList<QByteArray> maps{UsageMap({CatalogRowsPage})};
  QList<QByteArray> catalogRows;
  QByteArray tablePages;
  for (qsizetype i = 0; i < tables.size(); ++i) {
    const TTable& table = tables.at(i);
    const int definition = TablePage + 2 * int(i);
    maps.append(UsageMap({definition + 1}));
    // The catalog's row for the table: its definition page, the tables' folder as its parent, the
    // object type of a table and no flags.
    catalogRows.append(Row(CatalogColumns(), {definition, 0x0F000001, table.Name, 1, 0}));
    QList<QByteArray> rows;
    for (const QVariantList& values : table.Rows)
      rows.append(Row(table.Columns, values));
    tablePages += DefinitionPage(table.Columns, table.Rows.size(), false, int(i) + 1) + DataPage(definition, rows);
  }
  return FirstPage() + DataPage(0, maps) + DefinitionPage(CatalogColumns(), tables.size(), true, 0) +
         DataPage(CatalogPage, catalogRows) + tablePages;
}

inline QByteArray Database(const QString& table, const QList<TColumn>& columns, const QList<QVariantList>& rows)
{
  return Database(QList<TTable>{{table, columns, rows}});
}

} // namespace AccessDatabases
