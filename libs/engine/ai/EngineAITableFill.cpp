/*
 * Has an AI fill fields of a table's records, or generate new records, and puts the checked values
 * into a result table. RunTableFill resolves the dataset and fields, takes the needed rows into
 * one TTableFillPage and works in batches: TableFillPrompt writes the turn, ask gets the answer,
 * ParseTableFillAnswer checks it. Only after every batch has passed does MakeTableFillDatasets
 * build the result in an in-memory SQLite table. Rows count from 0 in the code and from 1 in the
 * texts. A batch with empty Rows means new records throughout.
 */
#include "ai/EngineAITableFill.h"

#include "ai/EngineAIChats.h"
#include "query/EngineDatasetItems.h"
#include "query/EngineTableView.h"
#include "sql/EngineConnections.h"
#include "store/EngineObjects.h"
#include "store/EngineVariants.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The suggested records' table is no connection of the user's: the program gives its fields the
// kinds of a dataset of no connection (the check column shows as check boxes).
constexpr int32_t NoConnType = 0;

QStringList StringList(TDeverirHandle value)
{
  QStringList strings;
  const TDeverirHandle list = VariantAsList(value);
  // A value that is no list gives an empty result, and items that do not read as strings are left
  // out.
  for (int64_t index = 0, count = list ? VariantListSize(list) : 0; index < count; ++index) {
    QByteArray text;
    if (VariantAsString(VariantListGet(list, index), text))
      strings.append(QString::fromUtf8(text));
  }
  return strings;
}

QString RecordName(const TTableFillBatch& batch, int32_t row, qsizetype ordinal)
{
  // A new record has no row on the page, so its place in the answer names it.
  return batch.Rows.isEmpty() ? u"New record %1"_s.arg(ordinal + 1) : u"Record %1"_s.arg(row + 1);
}

// The column's kind as the request names it.
QString KindName(TCMDatasetFieldType type)
{
  // These words go into the prompt and also into the refusal of a bad date or time, as in "is not
  // a date, YYYY-MM-DD".
  switch (type) {
  case DatasetFieldTypeBool:
    return u"true or false"_s;
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
  case DatasetFieldTypeBit:
    return u"whole number"_s;
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return u"number"_s;
  case DatasetFieldTypeDate:
    return u"date, YYYY-MM-DD"_s;
  case DatasetFieldTypeTime:
    return u"time, HH:MM:SS"_s;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
  case DatasetFieldTypeTimeWithTimeZone:
    return u"date and time, YYYY-MM-DD HH:MM:SS"_s;
  default:
    return u"text"_s;
  }
}

bool IsWhole(TCMDatasetFieldType type)
{
  return type == DatasetFieldTypeInt || type == DatasetFieldTypeUInt || type == DatasetFieldTypeInt64 ||
         type == DatasetFieldTypeUInt64 || type == DatasetFieldTypeBit;
}

bool IsTemporalText(TCMDatasetFieldType type, const QString& text)
{
  // The prompt asks for a space between date and time, while ISO format has a T there: "2024-05-01
  // 10:30:00" is tested as "2024-05-01T10:30:00".
  const QString iso = QString(text).replace(u' ', u'T');
  switch (type) {
  case DatasetFieldTypeDate:
    return QDate::fromString(text, Qt::ISODate).isValid();
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
    return QTime::fromString(text, Qt::ISODate).isValid() || QTime::fromString(text, Qt::ISODateWithMs).isValid();
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return QDateTime::fromString(iso, Qt::ISODate).isValid() || QDateTime::fromString(iso, Qt::ISODateWithMs).isValid();
  default:
    return true;
  }
}

// The JSON value as a value of the column, or the reason it is none.
bool ColumnValue(const QJsonValue& json, const TDatasetColumn& column, QVariant& value, QString& why)
{
  // Null is accepted for a column of any type, before the type is looked at.
  if (json.isNull()) {
    value = QVariant();
    return true;
  }
  const TCMDatasetFieldType type = column.Type;
  if (type == DatasetFieldTypeBool) {
    // The numbers 0 and 1 pass as false and true; 2 or the string "true" is refused.
    if (json.isBool() || (json.isDouble() && (json.toDouble() == 0 || json.toDouble() == 1))) {
      value = json.isBool() ? json.toBool() : json.toDouble() == 1;
      return true;
    }
    why = u"is not true or false"_s;
    return false;
  }
  if (IsWhole(type)) {
    const double number = json.toDouble();
    const bool unsignedType = type == DatasetFieldTypeUInt || type == DatasetFieldTypeUInt64;
    if (!json.isDouble() || std::floor(number) != number || std::abs(number) > 9007199254740992.0 ||
        (unsignedType && number < 0)) {
      why = u"is not a whole number"_s;
      return false;
    }
    value = qint64(number);
    return true;
  }
  if (type == DatasetFieldTypeDouble || type == DatasetFieldTypeFloat) {
    if (!json.isDouble()) {
      why = u"is not a number"_s;
      return false;
    }
    value = json.toDouble();
    return true;
  }
  // Arrays and objects stop here; numbers and booleans are turned into text below.
  if (!json.isString() && !json.isDouble() && !json.isBool()) {
    why = u"is not a single value"_s;
    return false;
  }
  // 17 significant digits are enough to tell any two doubles apart.
  const QString text = json.isString() ? json.toString()
                       : json.isBool() ? (json.toBool() ? u"true"_s : u"false"_s)
                                       : QString::number(json.toDouble(), 'g', 17);
  if (text.size() > MaxFillValueLength) {
    why = u"is longer than %1 characters"_s.arg(MaxFillValueLength);
    return false;
  }
  // Only date and time columns can fail here: "2024-02-30" is refused for a date. A text that
  // passes is kept as the string it came as, not as a QDate or QTime.
  if (!IsTemporalText(type, text)) {
    why = u"is not a %1"_s.arg(KindName(type));
    return false;
  }
  value = text;
  return true;
}

QJsonValue JsonOf(const QVariant& value)
{
  if (value.isNull())
    return QJsonValue::Null;
  switch (value.metaType().id()) {
  case QMetaType::Bool:
    return value.toBool();
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
    return value.toDouble();
  // Binary content is not sent to the AI; such a cell looks like a null one in the prompt.
  case QMetaType::QByteArray:
    return QJsonValue::Null;
  default:
    return DatasetCellText(value);
  }
}

// The code blocks of the answer that read as a JSON array, the first of them.
bool AnswerArray(const QString& answer, QJsonArray& array)
{
  // A block that is broken JSON or holds an object is passed over, so an array in a later block
  // still counts. Text outside code blocks is ignored.
  for (const TAIChatPart& part : AIChatParts(answer)) {
    if (!part.Code)
      continue;
    const QJsonDocument document = QJsonDocument::fromJson(part.Text.toUtf8());
    if (document.isArray()) {
      array = document.array();
      return true;
    }
  }
  return false;
}

bool IsBinary(TCMDatasetFieldType type)
{
  return type == DatasetFieldTypeBlob || type == DatasetFieldTypeBinary || type == DatasetFieldTypeFile;
}

QString SqliteType(TCMDatasetFieldType type)
{
  switch (type) {
  case DatasetFieldTypeBool:
    return u"BOOLEAN"_s;
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return u"REAL"_s;
  case DatasetFieldTypeDate:
    return u"DATE"_s;
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
    return u"TIME"_s;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return u"DATETIME"_s;
  default:
    // Whatever is neither binary nor whole ends as TEXT, matching the default of KindName.
    return IsBinary(type) ? u"BLOB"_s : IsWhole(type) ? u"INTEGER"_s : u"TEXT"_s;
  }
}

// A name for a column of the result table that none of the page's columns has.
QString FreeName(const QString& wanted, const QList<TDatasetColumn>& columns)
{
  QString name = wanted;
  // SQLite compares column names without case, so this must too: with page columns "record" and
  // "Record_", the wanted "Record" becomes "Record__".
  while (std::any_of(columns.begin(), columns.end(), [&name](const TDatasetColumn& column) {
    return column.Name.compare(name, Qt::CaseInsensitive) == 0;
  }))
    name += u'_';
  return name;
}

QList<TDatasetColumn> DatasetColumns(const TDatasetItem& dataset)
{
  QList<TDatasetColumn> columns;
  for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
    columns.append(dataset.Column(column));
  return columns;
}

// An empty table in a database of its own in memory: the check, the record number (its key)
// and the page's columns; its view, opened.
std::shared_ptr<TTableView> OpenResultTable(const QList<TDatasetColumn>& columns, QString& problem)
{
  // An in-memory SQLite database belongs to its connection, so the table has to be made and viewed
  // through this same executor.
  auto executor = std::make_shared<TConnectionExecutor>();
  // Here and below an empty text means success, and the assignment leaves any failure in problem
  // for the caller.
  if (problem = executor->Open(SqliteConnection(u":memory:"_s)); !problem.isEmpty())
    return nullptr;
  // The order is fixed: MakeTableFillDatasets writes the check to column 0, the record number to
  // column 1 and the page's column n to column n + 2.
  QStringList definitions{QuoteIdentifier(FreeName(u"Selected"_s, columns), TConnectionKind::Sqlite) + u" BOOLEAN"_s,
                          QuoteIdentifier(FreeName(u"Record"_s, columns), TConnectionKind::Sqlite) +
                            u" INTEGER PRIMARY KEY"_s};
  for (const TDatasetColumn& column : columns)
    definitions.append(QuoteIdentifier(column.Name, TConnectionKind::Sqlite) + u' ' + SqliteType(column.Type));
  const QString create = u"CREATE TABLE fill (%1)"_s.arg(definitions.join(u", "_s));
  problem = executor->Run([&create](QSqlDatabase& database) {
    QSqlQuery query(database);
    return query.exec(create) ? QString() : query.lastError().text();
  });
  if (!problem.isEmpty())
    return nullptr;
  TTableViewSource source;
  source.Table = u"fill"_s;
  auto view = std::make_shared<TTableView>(executor, source);
  if (problem = view->Open(); !problem.isEmpty())
    return nullptr;
  return view;
}

} // namespace

// Reads the action's map into request. On failure request may be partly filled, so it counts only
// when the result is true.
bool TableFillRequestOf(TDeverirHandle value, TTableFillRequest& request, QString& problem)
{
  request = {};
  const TDeverirHandle map = VariantAsMap(value);
  if (!map) {
    problem = u"The AI Action holds no table fill request."_s;
    return false;
  }
  // The map refers to the dataset only weakly, so the handle can outlive the dataset; the Find
  // below checks that it still stands for one.
  request.Dataset = TDeverirHandle(reinterpret_cast<uintptr_t>(VariantAsWeakPointer(VariantMapGet(map, "dataset"))));
  request.TargetFields = StringList(VariantMapGet(map, "targetfields"));
  request.SourceFields = StringList(VariantMapGet(map, "sourcefields"));
  QByteArray records;
  // The meaning of this text depends on Insert: a count of records to generate, or else the page's
  // records to fill, such as "1-5, 8".
  if (VariantAsString(VariantMapGet(map, "records"), records))
    request.Records = QString::fromUtf8(records).trimmed();
  request.Insert = VariantAsBool(VariantMapGet(map, "insert"));
  if (!Find<TDatasetItem>(request.Dataset)) {
    problem = u"The table's records are no longer there to fill."_s;
    return false;
  }
  if (request.TargetFields.isEmpty()) {
    problem = u"Choose the destination fields to fill."_s;
    return false;
  }
  return true;
}

// Turns the user's record numbers into sorted rows without duplicates: "1-3, 2-4" gives 0, 1, 2,
// 3. An empty text means every row of the page.
bool TableFillRows(const QString& records, int32_t rowCount, QList<int32_t>& rows, QString& problem)
{
  rows.clear();
  const QString text = records.trimmed();
  if (text.isEmpty()) {
    for (int32_t row = 0; row < rowCount; ++row)
      rows.append(row);
    return true;
  }
  // The whole text is matched first, because the item pattern below finds numbers anywhere and
  // would read "1-5 x 8" without complaint.
  static const QRegularExpression whole(u"^\\d+(-\\d+)?(\\s*,\\s*\\d+(-\\d+)?)*$"_s);
  if (!whole.match(text).hasMatch()) {
    problem = u"\"%1\" names no records: write numbers and ranges such as 1-5, 8."_s.arg(text);
    return false;
  }
  QSet<int32_t> named;
  static const QRegularExpression item(u"(\\d+)(?:-(\\d+))?"_s);
  for (QRegularExpressionMatchIterator it = item.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    bool firstOk = false;
    bool lastOk = true;
    const int32_t first = match.captured(1).toInt(&firstOk);
    const int32_t last = match.hasCaptured(2) ? match.captured(2).toInt(&lastOk) : first;
    // Refuses 0, a backward range such as "5-2", a number past the page's end, and one too large
    // for an int, for which toInt reports failure.
    if (!firstOk || !lastOk || first < 1 || last < first || last > rowCount) {
      problem = u"\"%1\" is not among the %2 records of the page."_s.arg(match.captured(0)).arg(rowCount);
      return false;
    }
    for (int32_t row = first; row <= last; ++row)
      named.insert(row - 1);
  }
  rows = named.values();
  // A QSet has no order of its own, and the batches are cut from this list in sequence.
  std::sort(rows.begin(), rows.end());
  return true;
}

// Names must match exactly, case included. The indexes come in the order of fields, and the parser
// and the result table rely on that: indexes[i] is the column of fields[i].
bool TableFillColumns(const QList<TDatasetColumn>& columns, const QStringList& fields, QList<int32_t>& indexes,
                      QString& problem)
{
  indexes.clear();
  for (const QString& field : fields) {
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&field](const TDatasetColumn& column) { return column.Name == field; });
    if (found == columns.end()) {
      problem = u"The table has no field \"%1\"."_s.arg(field);
      return false;
    }
    indexes.append(int32_t(found - columns.begin()));
  }
  return true;
}

QString TableFillAnswerForm(bool insert)
{
  // ParseTableFillAnswer enforces these rules on count, "row" and members, so a change of the
  // wording must agree with its checks.
  return insert ? u"Answer with one fenced json code block holding a JSON array: one object for each new record, "
                  "with exactly the fields asked for as its members, and nothing else."_s
                : u"Answer with one fenced json code block holding a JSON array: one object for each record given, "
                  "with its \"row\" and exactly the fields asked for as its members, and nothing else."_s;
}

TTableFillPage::TTableFillPage(const TDatasetItem& dataset, const QList<int32_t>& rows)
    : FRows(rows), FRecords(dataset.Snapshot(rows))
{
  // Maps a row of the dataset to its place among the rows taken: for rows 4 and 7, row 7 is found
  // at place 1.
  for (qsizetype index = 0; index < rows.size(); ++index)
    FIndex.insert(rows.at(index), int32_t(index));
}

QVariant TTableFillPage::Value(int32_t column, int32_t row) const
{
  const auto found = FIndex.constFind(row);
  // A row that was not taken into the page gives a null value rather than an error.
  const QVariant* value = found == FIndex.constEnd() ? nullptr : FRecords.Cell(column, *found);
  return value ? *value : QVariant();
}

QString TableFillPrompt(const TTableFillPage& page, const QList<int32_t>& targets, const QList<int32_t>& sources,
                        const TTableFillBatch& batch)
{
  QStringList fields;
  for (const int32_t column : targets) {
    const TDatasetColumn field = page.Columns().value(column);
    fields.append(u"- %1 (%2)"_s.arg(field.Name, KindName(field.Type)));
  }
  // For new records every row the page holds goes in as an example; for a fill, just the rows of
  // this batch.
  const QList<int32_t> rows = batch.Rows.isEmpty() ? page.Rows() : batch.Rows;
  QJsonArray records;
  for (const int32_t row : rows) {
    QJsonObject record;
    // Only a fill numbers its records, from 1; the parser matches the answer to the rows by this
    // number.
    if (!batch.Rows.isEmpty())
      record.insert(u"row"_s, row + 1);
    for (const int32_t column : sources)
      record.insert(page.Columns().value(column).Name, JsonOf(page.Value(column, row)));
    records.append(record);
  }
  QStringList parts{
    batch.Rows.isEmpty()
      ? u"Generate %1 new records of the table with these fields:\n%2"_s.arg(batch.NewRecords).arg(fields.join(u'\n'))
      : u"Fill these fields of each record below:\n%1"_s.arg(fields.join(u'\n'))};
  const QString json = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
  // Without source fields a fill still sends the bare row numbers, since the answer must repeat
  // them, while a request for new records sends no block at all.
  if (!sources.isEmpty())
    parts.append((batch.Rows.isEmpty() ? u"Records of the table, for reference:\n"_s
                                       : u"The records, with \"row\" their number on the page:\n"_s) +
                 u"```json\n"_s + json + u"\n```"_s);
  else if (!batch.Rows.isEmpty())
    parts.append(u"The records' numbers on the page:\n```json\n"_s + json + u"\n```"_s);
  return parts.join(u"\n\n"_s);
}

// Accepts an answer whole or not at all: the records gather in a local list and reach checked only
// at the end, so a failure leaves checked empty.
bool ParseTableFillAnswer(const QString& answer, const QList<TDatasetColumn>& columns, const QStringList& fields,
                          const QList<int32_t>& targets, const TTableFillBatch& batch, QList<TTableFillRecord>& checked,
                          QString& problem)
{
  checked.clear();
  QList<TTableFillRecord> records;
  QJsonArray array;
  if (!AnswerArray(answer, array)) {
    problem = u"The AI's answer holds no JSON code block with the records."_s;
    return false;
  }
  const qsizetype expected = batch.Rows.isEmpty() ? batch.NewRecords : batch.Rows.size();
  // Together with the pending set below, equal counts ensure that each row asked for is answered
  // exactly once.
  if (array.size() != expected) {
    problem = u"The AI's answer holds %1 records where %2 were asked for."_s.arg(array.size()).arg(expected);
    return false;
  }
  QSet<int32_t> pending(batch.Rows.begin(), batch.Rows.end());
  for (qsizetype ordinal = 0; ordinal < array.size(); ++ordinal) {
    const QJsonObject object = array.at(ordinal).toObject();
    TTableFillRecord record;
    QString name = RecordName(batch, -1, ordinal);
    if (!array.at(ordinal).isObject()) {
      problem = u"%1 of the AI's answer is no record."_s.arg(name);
      return false;
    }
    if (!batch.Rows.isEmpty()) {
      // A missing "row" gives -1 - 1 = -2, which is never pending.
      const double row = object.value(u"row"_s).toDouble(-1) - 1;
      // Removing the row makes a second record for it fail. With "row" 3.5 the cast finds row 2,
      // and the floor test then refuses 2.5.
      if (!pending.remove(int32_t(row)) || std::floor(row) != row) {
        problem = u"The AI's answer holds a record with the row %1, which was not asked for or came twice."_s.arg(
          object.value(u"row"_s).toVariant().toString());
        return false;
      }
      record.Row = int32_t(row);
      name = RecordName(batch, record.Row, ordinal);
    }
    for (auto it = object.begin(); it != object.end(); ++it)
      if (it.key() != u"row"_s || batch.Rows.isEmpty())
        if (!fields.contains(it.key())) {
          problem = u"%1 of the AI's answer holds the field \"%2\", which was not asked for."_s.arg(name, it.key());
          return false;
        }
    for (qsizetype field = 0; field < fields.size(); ++field) {
      // A missing member is an error, whereas one that is present and null is a valid empty value.
      if (!object.contains(fields.at(field))) {
        problem = u"%1 of the AI's answer lacks the field \"%2\"."_s.arg(name, fields.at(field));
        return false;
      }
      QVariant value;
      QString why;
      if (!ColumnValue(object.value(fields.at(field)), columns.at(targets.at(field)), value, why)) {
        // The name now stands inside the sentence, so "Record 3" becomes "record 3".
        problem = u"In %1 of the AI's answer the value of \"%2\" %3."_s.arg(name.at(0).toLower() + name.mid(1),
                                                                            fields.at(field), why);
        return false;
      }
      // Values keep the order of fields, which is also that of targets; MakeTableFillDatasets
      // pairs them by position.
      record.Values.append(value);
    }
    records.append(record);
  }
  checked = records;
  return true;
}

// Builds the two datasets to show side by side, the source records and the suggestions. On failure
// it returns no datasets and problem tells why.
TTableFillDatasets MakeTableFillDatasets(const TTableFillPage& page, const QList<int32_t>& targets,
                                         const QList<TTableFillRecord>& records, bool insert, QString& problem)
{
  const QList<TDatasetColumn> columns = page.Columns();
  const std::shared_ptr<TTableView> view = OpenResultTable(columns, problem);
  if (!view)
    return {};
  // The suggestions stand in the page's order, beside the records they are for.
  QList<TTableFillRecord> ordered = records;
  // The sort is stable, so records with an equal Row stay in the order of the answers.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TTableFillRecord& a, const TTableFillRecord& b) { return a.Row < b.Row; });
  for (qsizetype index = 0; index < ordered.size(); ++index) {
    const TTableFillRecord& record = ordered.at(index);
    QVariantList values(columns.size() + 2);
    values[0] = true;
    // This is the table's primary key: the number on the page for a fill, or 1, 2, 3 and on for
    // new records.
    values[1] = qint64(insert ? index + 1 : record.Row + 1);
    // The page's values go in first and the suggestions overwrite their targets after, so the
    // order of these two loops matters. A new record keeps null in each field that was not asked
    // for.
    for (int32_t column = 0; column < columns.size() && !insert; ++column)
      values[column + 2] = page.Value(column, record.Row);
    for (qsizetype field = 0; field < targets.size(); ++field)
      values[targets.at(field) + 2] = record.Values.at(field);
    if (problem = view->AddRow(); !problem.isEmpty())
      return {};
    QList<TTableView::TCellEdit> edits;
    // The table starts empty and gains one row per turn of the loop, so index is also the number
    // of the row just added.
    for (int32_t column = 0; column < values.size(); ++column)
      edits.append({column, index, values.at(column)});
    if (problem = view->SetCells(edits); !problem.isEmpty())
      return {};
  }
  // New records have nothing to stand beside, so their source has the page's columns but no rows.
  TDataset source = insert ? TDataset(columns, {}, 0, false) : page.Records();
  return {AddItem(std::make_shared<TPreviewDatasetItem>(std::move(source))),
          AddItem(std::make_shared<TTableViewDatasetItem>(view, NoConnType))};
}

// The counterpart of the two AddItem calls in MakeTableFillDatasets: it takes both items out of
// the store again.
void FreeTableFillDatasets(const TTableFillDatasets& datasets)
{
  TakeItem(datasets.Source);
  TakeItem(datasets.Result);
}

// Runs the whole fill. A failure or a cancel in any batch ends it without datasets, and the
// records of earlier batches are dropped; ask must be callable, while progressed may be empty.
TTableFillOutcome RunTableFill(const TTableFillRequest& request, const QString& instruction,
                               const std::function<TTableFillAsk(const QString& turn)>& ask,
                               const std::function<void(int64_t done, int64_t total)>& progressed)
{
  TTableFillOutcome outcome;
  // The shared pointer keeps the dataset alive until the run ends, even if the store lets go of it
  // meanwhile.
  const std::shared_ptr<TDatasetItem> dataset = Find<TDatasetItem>(request.Dataset);
  if (!dataset) {
    outcome.Problem = u"The table's records are no longer there to fill."_s;
    return outcome;
  }
  const QList<TDatasetColumn> columns = DatasetColumns(*dataset);
  QList<int32_t> targets, sources, rows;
  if (!TableFillColumns(columns, request.TargetFields, targets, outcome.Problem) ||
      !TableFillColumns(columns, request.SourceFields, sources, outcome.Problem))
    return outcome;
  // Only destination fields are refused for being binary; a binary source field is allowed.
  for (const int32_t column : targets)
    if (IsBinary(columns.at(column).Type)) {
      outcome.Problem = u"The field \"%1\" holds binary data, which the AI cannot fill."_s.arg(columns.at(column).Name);
      return outcome;
    }
  int64_t total = 0;
  if (request.Insert) {
    bool ok = false;
    // Here Records must be a plain number: "5" asks for five new records, while "1-5" is refused.
    total = request.Records.toInt(&ok);
    if (!ok || total < 1) {
      outcome.Problem = u"\"%1\" is not a number of records to generate."_s.arg(request.Records);
      return outcome;
    }
  } else {
    if (!TableFillRows(request.Records, dataset->RowCount(), rows, outcome.Problem))
      return outcome;
    total = rows.size();
    if (total == 0) {
      outcome.Problem = u"The page holds no records to fill."_s;
      return outcome;
    }
  }
  // The rows to read are those to fill or, for new records, at most the first SampleRecords rows
  // of the page as examples.
  QList<int32_t> read = rows;
  if (request.Insert)
    for (int32_t row = 0; row < std::min(dataset->RowCount(), SampleRecords); ++row)
      read.append(row);
  // Taken once before the first question, so all batches and the result table work from the same
  // page.
  const TTableFillPage page(*dataset, read);
  QList<TTableFillRecord> records;
  QStringList answers;
  for (int64_t done = 0; done < total;) {
    TTableFillBatch batch;
    // The last batch takes what is left: if the limit were 20, a total of 45 would go as 20, 20
    // and 5.
    const int32_t count = int32_t(std::min<int64_t>(TableFillBatchRecords, total - done));
    if (request.Insert)
      batch.NewRecords = count;
    else
      batch.Rows = rows.mid(done, count);
    QString turn = TableFillPrompt(page, targets, sources, batch);
    if (!instruction.trimmed().isEmpty())
      turn = instruction.trimmed() + u"\n\n"_s + turn;
    // Only the first batch's turn is kept as the request, while the answers of all batches are
    // joined at the end.
    if (outcome.Request.isEmpty())
      outcome.Request = turn;
    const TTableFillAsk reply = ask(turn);
    if (reply.Cancelled || !reply.Problem.isEmpty()) {
      outcome.Cancelled = reply.Cancelled;
      outcome.Problem = reply.Problem;
      return outcome;
    }
    answers.append(reply.Text);
    QList<TTableFillRecord> batchRecords;
    if (!ParseTableFillAnswer(reply.Text, columns, request.TargetFields, targets, batch, batchRecords, outcome.Problem))
      return outcome;
    records.append(batchRecords);
    // The parser has accepted exactly count records by now, so done matches the number gathered.
    done += count;
    if (progressed)
      progressed(done, total);
  }
  outcome.Answer = answers.join(u"\n\n"_s);
  // This step can still fail; the outcome then holds the answer together with a problem and no
  // datasets.
  outcome.Datasets = MakeTableFillDatasets(page, targets, records, request.Insert, outcome.Problem);
  return outcome;
}

} // namespace Engine
