/*
 * Turns schemaless documents into one page of a grid dataset. A first pass over the documents
 * gathers the columns, a second fills the rows through CellOf while noting which value types each
 * column meets, and a last loop settles each column's type and rewrites the cells that do not fit
 * it. Columns and types come from the given documents alone, so two pages of one result can differ
 * in both.
 */
#include "query/EngineDocumentsDataset.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>
#include <map>
#include <string>

namespace Engine {

namespace {

using Docs::TBsonType;
using Docs::TDocument;
using Docs::TValue;

bool IsNumberCell(QMetaType type) { return type.id() == QMetaType::LongLong || type.id() == QMetaType::Double; }

// A whole number as a double where the double holds it exactly; a larger one keeps its digits.
QVariant AsDoubleCell(const QVariant& cell)
{
  // Above 2^53 neighbouring integers share a double: 9007199254740993 would become
  // 9007199254740992, so it stays a LongLong even in a Double column.
  constexpr qlonglong exact = qlonglong(1) << 53;
  if (cell.metaType().id() != QMetaType::LongLong || std::llabs(cell.toLongLong()) > exact)
    return cell;
  return cell.toDouble();
}

} // namespace

QVariant CellOf(const Docs::TValue& value)
{
  switch (value.Type()) {
  case TBsonType::Missing:
  case TBsonType::Null:
  case TBsonType::Undefined:
    return {};
  case TBsonType::Int32:
  case TBsonType::Int64:
    // Both widths become LongLong, so a column mixing Int32 and Int64 does not count as
    // disagreeing.
    return QVariant(qlonglong(value.Integer()));
  case TBsonType::Double:
    return value.DoubleValue();
  case TBsonType::Decimal128:
    return double(value.Number());
  case TBsonType::Bool:
    return value.Integer() != 0;
  case TBsonType::DateTime:
    return QDateTime::fromMSecsSinceEpoch(value.Integer(), QTimeZone::utc());
  case TBsonType::String:
  case TBsonType::Symbol:
    return QString::fromStdString(value.Text());
  case TBsonType::ObjectId:
    return QString::fromLatin1(QByteArray::fromStdString(value.Text()).toHex());
  default:
    return QString::fromStdString(Docs::DisplayText(value));
  }
}

TDataset DocumentsDataset(const std::vector<TDocument>& documents, int64_t firstRow, bool more)
{
  // Key to column index; emplace succeeds only for a new key, so columns keep the order of first
  // appearance: {a, b} then {c, a} gives a, b, c.
  std::map<std::string, int> places;
  QList<TDatasetColumn> columns;
  for (const TDocument& document : documents)
    for (const auto& [key, value] : document.Fields)
      if (places.emplace(key, int(columns.size())).second)
        columns.append({QString::fromStdString(key), DatasetFieldTypeDefault, 0});
  QList<QVariantList> rows;
  rows.reserve(qsizetype(documents.size()));
  std::vector<QMetaType> types(size_t(columns.size()));
  std::vector<bool> mixed(size_t(columns.size()), false), numbers(size_t(columns.size()), false);
  for (const TDocument& document : documents) {
    // Cells start as invalid variants, so a field the document lacks stays null.
    QVariantList row(columns.size());
    for (const auto& [key, value] : document.Fields) {
      const size_t place = size_t(places.at(key));
      row[qsizetype(place)] = CellOf(value);
      const QMetaType type = row[qsizetype(place)].metaType();
      if (!row[qsizetype(place)].isValid())
        continue;
      if (!types[place].isValid())
        types[place] = type;
      else if (types[place] != type && IsNumberCell(types[place]) && IsNumberCell(type))
        numbers[place] = true;
      else if (types[place] != type)
        mixed[place] = true;
    }
    rows.append(std::move(row));
  }
  // A column whose documents disagree on the type shows every value as text; one of whole
  // numbers and fractions shows numbers.
  for (qsizetype column = 0; column < columns.size(); ++column) {
    // Tested before numbers because both can be set: 1, 2.5, "x" marks numbers first, then mixed,
    // and must end as text.
    if (mixed[size_t(column)]) {
      columns[column].Type = DatasetFieldTypeString;
      for (QVariantList& row : rows)
        if (row[column].isValid())
          row[column] = DatasetCellText(row[column]);
    } else if (numbers[size_t(column)]) {
      columns[column].Type = DatasetFieldTypeDouble;
      for (QVariantList& row : rows)
        row[column] = AsDoubleCell(row[column]);
    } else {
      // The type is still unset when the column held only nulls; it then falls back to text.
      columns[column].Type =
        types[size_t(column)].isValid() ? DatasetFieldTypeOf(types[size_t(column)]) : DatasetFieldTypeString;
    }
  }
  return TDataset(std::move(columns), std::move(rows), firstRow, more);
}

} // namespace Engine
