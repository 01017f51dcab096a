/*
 * Turns a dataset's cells and field names into copy texts, and finds or replaces text in them
 * without changing the dataset. The copy functions drop bad indexes first, then build separated
 * lines or JSON members by hand. A search flattens what it may visit into one list of places and
 * steps an index through it forward or backward, starting at the caller's current place. Matching
 * works in QString characters while callers give and get UTF-8 byte offsets, so selections are
 * converted on the way in and out. The replace functions share the search's matching rules and
 * return a plan of new cell texts for the caller to apply.
 */
#include "query/EngineDatasetTexts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

QString Quoted(const QString& text, QChar separator)
{
  // A lone carriage return also forces quoting. With a comma separator, a,"b" becomes "a,""b""",
  // while a;b stays as it is.
  if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
    return text;
  QString doubled = text;
  doubled.replace(u"\""_s, u"\"\""_s);
  return u'"' + doubled + u'"';
}

QString JsonString(const QString& text)
{
  // QJsonDocument takes an array or object at its top, not a bare string, so the text is wrapped
  // in a one-element array for Qt to escape and the two brackets are then cut off.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonValue(const TDataset& dataset, int32_t column, int32_t row)
{
  if (dataset.DataIsNull(column, row))
    return u"null"_s;
  const QString text = dataset.StringData(column, row);
  const TCMDatasetFieldType type = dataset.FieldType(column);
  // Only 0 and false, in whatever case, give false; other texts, an empty one included, give true.
  if (type == DatasetFieldTypeBool)
    return text == u"0"_s || text.compare(u"false"_s, Qt::CaseInsensitive) == 0 ? u"false"_s : u"true"_s;
  bool number = false;
  const double value = text.toDouble(&number);
  // The parsed double serves as a check only. The cell's own text is written, so a long integer or
  // decimal keeps digits that a double would round away. Text that does not parse, and nan or
  // infinity, which JSON has no number for, falls through to a quoted string.
  if (FieldTypeCategory(type) == FieldTypeCategoryNumber && number && std::isfinite(value))
    return text;
  return JsonString(text);
}

// Keeps the caller's order and repeated indexes, so a column listed twice is copied twice.
QList<int32_t> InRange(const QList<int32_t>& indexes, int32_t count)
{
  QList<int32_t> valid;
  for (const int32_t index : indexes)
    if (index >= 0 && index < count)
      valid.append(index);
  return valid;
}

QString JsonObject(const TDataset& dataset, const QList<int32_t>& columns, int32_t row)
{
  // The members are joined as text because a QJsonObject would sort them by key and keep one of
  // several columns sharing a name. The indexes must already be in range.
  QStringList members;
  for (const int32_t column : columns)
    members.append(JsonString(dataset.FieldName(column)) + u':' + JsonValue(dataset, column, row));
  return u'{' + members.join(u',') + u'}';
}

QString SeparatedText(const TDataset& dataset, QChar separator, const QList<int32_t>& columns,
                      const QList<int32_t>& rows, bool includeFieldName, bool includeData)
{
  QStringList lines;
  // Field names and data rows go through the same lambda, so both get the same quoting and column
  // order. The lines are joined afterwards, which leaves no line break after the last one.
  const auto line = [&](const auto& cellText) {
    QStringList cells;
    for (const int32_t column : columns)
      cells.append(Quoted(cellText(column), separator));
    lines.append(cells.join(separator));
  };
  if (includeFieldName)
    line([&](int32_t column) { return dataset.FieldName(column); });
  if (includeData)
    for (const int32_t row : rows)
      line([&](int32_t column) { return dataset.StringData(column, row); });
  return lines.join(u'\n');
}

// Counts the UTF-8 bytes before a character position: in "é1" the position 1 is byte 2, as é takes
// two bytes.
int64_t ByteOffset(const QString& text, qsizetype characters) { return text.left(characters).toUtf8().size(); }

// The reverse of ByteOffset: byte 2 of "é1" is character 1. An offset past the end gives the
// text's length.
qsizetype CharacterOffset(const QString& text, int64_t bytes)
{
  return QString::fromUtf8(text.toUtf8().left(bytes)).size();
}

// The texts searched, in walking order: the field names, or every visible cell row by row.
struct TPlace {
  // -1 marks a field name, which has no row; the sign is what tells names from cells later on.
  int32_t Row;
  int32_t Column;
};

// The columns searched, in walking order.
QList<int32_t> SearchedColumns(const TDataset& dataset, const TDatasetSearch& search)
{
  QList<int32_t> order = search.Columns;
  if (order.isEmpty())
    for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
      order.append(column);
  QList<int32_t> columns;
  // Hiding goes by name, so it drops every column that carries a hidden name, even one the caller
  // listed in Columns.
  for (const int32_t column : std::as_const(order))
    if (column >= 0 && column < dataset.ColumnCount() && !search.HiddenColumns.contains(dataset.FieldName(column)))
      columns.append(column);
  return columns;
}

// The list is built whole, one entry per row and searched column, so that the next and previous
// match are the same walk with a step of 1 or -1.
QList<TPlace> Places(const TDataset& dataset, const TDatasetSearch& search)
{
  const QList<int32_t> columns = SearchedColumns(dataset, search);
  QList<TPlace> places;
  if (search.ColumnNames) {
    for (const int32_t column : columns)
      places.append({-1, column});
    return places;
  }
  for (int32_t row = 0; row < dataset.RowCount(); ++row)
    for (const int32_t column : columns)
      places.append({row, column});
  return places;
}

QString PlaceText(const TDataset& dataset, const TPlace& place)
{
  return place.Row < 0 ? dataset.FieldName(place.Column) : dataset.StringData(place.Column, place.Row);
}

Qt::CaseSensitivity SensitivityOf(const TDatasetSearch& search)
{
  return search.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Whether a cell's text is one the search may match at all.
bool CellTextSearched(const QString& text, const TDatasetSearch& search)
{
  return search.Excluded.isNull() || text != search.Excluded;
}

// Where the search's text starts in a place's text: forward, the first match from the character
// position on; backward, the last that ends at or before it. -1 for none.
qsizetype MatchIn(const QString& text, const TDatasetSearch& search, bool cell, qsizetype bound)
{
  const Qt::CaseSensitivity sensitivity = SensitivityOf(search);
  if (cell && !CellTextSearched(text, search))
    return -1;
  // A whole-value match spans the entire text, so it counts only if the walk has not yet entered
  // the cell: bound 0 forward, or the text's end backward. Once that match is selected, the bound
  // lies on its far side and the search moves on instead of finding it again.
  if (cell && search.WholeValue) {
    const bool whole = QString::compare(text, search.Text, sensitivity) == 0;
    return whole && (search.Next ? bound == 0 : bound >= text.size()) ? 0 : -1;
  }
  if (search.Next)
    return text.indexOf(search.Text, bound, sensitivity);
  // The match has to end by the bound, so it may start no later than bound minus its length: for
  // "ab" in "abab" with bound 3, the search runs back from 1 and finds 0. The size check is needed
  // because lastIndexOf reads a negative start as counted from the text's end.
  return bound >= search.Text.size() ? text.lastIndexOf(search.Text, bound - search.Text.size(), sensitivity) : -1;
}

// The length of a match found in a place's text.
qsizetype MatchLength(const QString& text, const TDatasetSearch& search, bool cell)
{
  return cell && search.WholeValue ? text.size() : search.Text.size();
}

// Whether the cell holds a text that replacing may change.
bool ReplaceableCell(const TDataset& dataset, const TDatasetSearch& search, int32_t column, int32_t row)
{
  return dataset.FieldType(column) != DatasetFieldTypeBlob &&
         !search.HiddenColumns.contains(dataset.FieldName(column)) && !dataset.DataIsNull(column, row);
}

// The index of the current place in the walking order, or where a walk starts without one.
std::optional<qsizetype> CurrentPlace(const TDataset& dataset, const TDatasetSearch& search,
                                      const QList<TPlace>& places)
{
  // The first place with the current column's name is taken; the row is ignored when field names
  // are searched. A current column that is hidden or not searched gives no place, and the walk
  // then starts at its outer end.
  for (qsizetype i = 0; i < places.size(); ++i)
    if ((search.ColumnNames || places[i].Row == search.Row) && dataset.FieldName(places[i].Column) == search.Column)
      return i;
  return std::nullopt;
}

} // namespace

QString CopyAsText(const TDataset& dataset, TDatasetCopyAsFormat format, const QList<int32_t>& columns,
                   const QList<int32_t>& rows, bool includeFieldName, bool includeData)
{
  // Filtering here lets the helpers below read cells without checking indexes again.
  const QList<int32_t> validColumns = InRange(columns, dataset.ColumnCount());
  const QList<int32_t> validRows = InRange(rows, dataset.RowCount());
  switch (format) {
  case CopyAsTabSeparated:
    return SeparatedText(dataset, u'\t', validColumns, validRows, includeFieldName, includeData);
  case CopyAsCommaSeparated:
    return SeparatedText(dataset, u',', validColumns, validRows, includeFieldName, includeData);
  case CopyAsJson: {
    QStringList objects;
    // includeFieldName has no effect on JSON, whose members carry the names anyway; without
    // includeData the result is an empty array.
    if (includeData)
      for (const int32_t row : validRows)
        objects.append(JsonObject(dataset, validColumns, row));
    return u'[' + objects.join(u',') + u']';
  }
  }
  return {};
}

QString RowAsJson(const TDataset& dataset, int32_t row)
{
  if (row < 0 || row >= dataset.RowCount())
    return {};
  QList<int32_t> columns;
  for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
    columns.append(column);
  return JsonObject(dataset, columns, row);
}

int64_t CellMatchCount(const QString& text, const TDatasetSearch& search)
{
  // The empty check also keeps the loop below finite, as an empty search text would never move it
  // forward.
  if (search.Text.isEmpty() || !CellTextSearched(text, search))
    return 0;
  if (search.WholeValue)
    return QString::compare(text, search.Text, SensitivityOf(search)) == 0 ? 1 : 0;
  int64_t count = 0;
  // The next look starts behind the match just counted, so matches do not overlap: "aa" is found
  // once in "aaa", at 0, since the search from 2 finds nothing.
  for (qsizetype at = text.indexOf(search.Text, 0, SensitivityOf(search)); at >= 0;
       at = text.indexOf(search.Text, at + search.Text.size(), SensitivityOf(search)))
    ++count;
  return count;
}

TDatasetSearchResult SearchDataset(const TDataset& dataset, const TDatasetSearch& search)
{
  TDatasetSearchResult result;
  // The current place is filled in first, so that a search without a match returns it unchanged.
  result.Row = search.Row;
  result.Column = search.Column;
  if (search.Text.isEmpty())
    return result;
  const QList<TPlace> places = Places(dataset, search);
  // Counting covers the full list of places, whatever the current place or direction, and happens
  // even if no further match is found.
  if (search.CountMatches)
    for (const TPlace& place : places)
      result.MatchedCount += place.Row < 0
                               ? PlaceText(dataset, place).count(search.Text, SensitivityOf(search))
                               : CellMatchCount(PlaceText(dataset, place), search);

  const std::optional<qsizetype> current = CurrentPlace(dataset, search, places);
  const qsizetype step = search.Next ? 1 : -1;
  qsizetype index = current.value_or(search.Next ? 0 : places.size() - 1);
  // Inside the current text, the search goes on past (or before) the selection.
  bool inCurrent = current.has_value() && search.SelectStart >= 0;
  // Without a selection the current place counts as done and the walk begins at its neighbour.
  // With one, the walk stays there first to look at the rest of its text.
  if (current.has_value() && search.SelectStart < 0)
    index += step;
  // Only the first round can be inside the current text; later places are searched from their
  // beginning, or from their end when going backward.
  for (; index >= 0 && index < places.size(); index += step, inCurrent = false) {
    const QString text = PlaceText(dataset, places[index]);
    const bool cell = places[index].Row >= 0;
    // Forward a match starts after the current selection; backward it ends before it starts.
    const qsizetype bound = !inCurrent     ? (search.Next ? 0 : text.size())
                            : search.Next ? CharacterOffset(text, search.SelectStart + search.SelectLength)
                                          : CharacterOffset(text, search.SelectStart);
    // Null cells are passed over by their null state, whatever text they are shown with.
    const qsizetype found = cell && dataset.DataIsNull(places[index].Column, places[index].Row)
                              ? -1
                              : MatchIn(text, search, cell, bound);
    if (found >= 0) {
      result.Found = true;
      result.Row = search.ColumnNames ? search.Row : places[index].Row;
      result.Column = dataset.FieldName(places[index].Column);
      // For "1" in "é1 é1" the first match is character 1, giving start 2 and length 1. Passed
      // back, these end at byte 3, which is character 2, so the next match is character 4, byte 6.
      result.SelectStart = ByteOffset(text, found);
      result.SelectLength = ByteOffset(text, found + MatchLength(text, search, cell)) - result.SelectStart;
      return result;
    }
  }
  return result;
}

TDatasetReplacePlan PlanReplaceAll(const TDataset& dataset, const TDatasetSearch& search, const QString& replacement)
{
  TDatasetReplacePlan plan;
  if (search.Text.isEmpty())
    return plan;
  const QList<int32_t> columns = SearchedColumns(dataset, search);
  for (int32_t row = 0; row < dataset.RowCount(); ++row)
    for (const int32_t column : columns) {
      if (!ReplaceableCell(dataset, search, column, row))
        continue;
      QString text = dataset.StringData(column, row);
      // Counting first applies the Excluded and WholeValue rules, which the plain replace below
      // knows nothing of; a cell with no match gets no entry in the plan.
      const int64_t matches = CellMatchCount(text, search);
      if (matches == 0)
        continue;
      plan.MatchedCount += matches;
      plan.ReplacedCount += matches;
      plan.Cells.append(
        {column, row, search.WholeValue ? replacement : text.replace(search.Text, replacement, SensitivityOf(search))});
    }
  return plan;
}

TDatasetReplacePlan PlanReplaceOne(const TDataset& dataset, const TDatasetSearch& search, const QString& replacement)
{
  TDatasetReplacePlan plan;
  int32_t column = 0;
  // Ends at ColumnCount when no column has the name, which the check below turns into an empty
  // plan.
  while (column < dataset.ColumnCount() && dataset.FieldName(column) != search.Column)
    ++column;
  if (search.Text.isEmpty() || column == dataset.ColumnCount() || search.Row < 0 || search.Row >= dataset.RowCount() ||
      !ReplaceableCell(dataset, search, column, search.Row))
    return plan;
  const QString text = dataset.StringData(column, search.Row);
  // The search runs forward from the selection's start, not its end, whatever direction the caller
  // last used, so a match that SearchDataset has just selected is the one replaced.
  TDatasetSearch forward = search;
  forward.Next = true;
  const qsizetype found =
    MatchIn(text, forward, true, search.SelectStart >= 0 ? CharacterOffset(text, search.SelectStart) : 0);
  if (found < 0)
    return plan;
  const QString changed = text.left(found) + replacement + text.mid(found + MatchLength(text, search, true));
  plan.MatchedCount = plan.ReplacedCount = 1;
  plan.Cells.append({column, search.Row, changed});
  // Measured in the changed text, as the replacement may differ in bytes: "1" replaced by "é2" in
  // "a1b" gives "aé2b", start 1 and length 3.
  plan.SelectStart = ByteOffset(changed, found);
  plan.SelectLength = ByteOffset(changed, found + replacement.size()) - plan.SelectStart;
  return plan;
}

} // namespace Engine
