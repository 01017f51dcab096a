/*
 * Shows the rows of one table or one query in fixed-size chunks, read on demand through an
 * executor and kept in a small cache. Opening reads the table's definition (key, ENUM/SET columns,
 * binary columns), then chunk 0, then posts a row count; a new page, sort or filter list or a
 * refresh starts again from chunk 0. FLock guards the shared state and is released while a read's
 * job runs, so results are stored only if the generation number is still the one the read started
 * with. Methods ending in Locked expect FLock to be held. Unsaved edits and added rows lie over
 * the cached rows, and lookups consult them first.
 */
#include "query/EngineTableView.h"

#include "query/EngineChartQuery.h"
#include "sql/EngineBoundStatements.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

// Scans a type text such as enum('a','b''c') for its quoted literals and gives their bodies as
// written, here a and b''c. The doubled quotes and backslash pairs stay, the same form
// EscapedLiteralBody gives for PostgreSQL's labels.
QStringList EnumTypeValues(const QString& columnType)
{
  QStringList values;
  qsizetype at = columnType.indexOf(u'(');
  // A type without a list in brackets has no values, which is not an error.
  if (at < 0)
    return values;
  while (++at < columnType.size()) {
    if (columnType.at(at) != u'\'')
      continue;
    QString body;
    for (++at; at < columnType.size(); ++at) {
      const QChar c = columnType.at(at);
      // A backslash takes the next character with it, so an escaped quote does not end the
      // literal.
      if (c == u'\\' && at + 1 < columnType.size()) {
        body += c;
        body += columnType.at(++at);
      } else if (c == u'\'' && at + 1 < columnType.size() && columnType.at(at + 1) == u'\'') {
        // Two quotes in a row are one quote inside the literal; both are kept and the second is
        // stepped over, or it would be taken for the end.
        body += u"''"_s;
        ++at;
      } else if (c == u'\'') {
        break;
      } else {
        body += c;
      }
    }
    // An empty literal counts too: '' right after the bracket or a comma enters the inner loop at
    // its closing quote and gives an empty body.
    values.append(body);
  }
  return values;
}

// Turns a plain text into the body of a quoted SQL literal: it's becomes it''s, and one backslash
// becomes two. The two replacements touch different characters, so neither doubles the other's
// work.
QString EscapedLiteralBody(const QString& text)
{
  QString body = text;
  body.replace(u'\\', u"\\\\"_s);
  body.replace(u'\'', u"''"_s);
  return body;
}

// One cached block of consecutive rows. A row's place in Rows is its row number modulo ChunkRows,
// and CutSizes uses that same place.
struct TTableView::TChunk {
  QList<QVariantList> Rows;
  // The full lengths of the values read bounded, by row of the chunk and column.
  QMap<qsizetype, QMap<int32_t, int64_t>> CutSizes;
};

namespace {

// The key of a table: its primary key's columns, else those of a unique key whose columns are
// all declared not null; in key order. The statement binds the table's name.
struct TKeyQuery {
  QString Sql;
  QVariantList Bindings;
};

// Each statement gives three columns: a label for the key, a column name and the column's place in
// the key. Sorting by label and then place lets ReadKeyNames take the first group and stop.
// Bindings must match the question marks one for one, in order.
TKeyQuery KeyQuery(const TTableViewSource& source, TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::Sqlite: {
    // The primary key first (pk numbers its columns), then each unique index whose columns all
    // are not null. The index list of a table names its primary key "pk" when it has one.
    const QString schema = source.Schema.isEmpty() ? u"main"_s : source.Schema;
    return {u"SELECT 0 AS k, name, pk AS pos FROM pragma_table_info(?, ?) WHERE pk > 0 "
            "UNION ALL "
            "SELECT 1 + il.seq, ii.name, ii.seqno FROM pragma_index_list(?, ?) AS il "
            "JOIN pragma_index_info(il.name, ?) AS ii "
            "WHERE il.\"unique\" = 1 AND il.origin <> 'pk' AND NOT EXISTS ("
            "  SELECT 1 FROM pragma_index_info(il.name, ?) AS c "
            "  JOIN pragma_table_info(?, ?) AS t ON t.name = c.name WHERE t.\"notnull\" = 0 OR c.name IS NULL) "
            "ORDER BY 1, 3"_s,
            {source.Table, schema, source.Table, schema, schema, schema, source.Table, schema}};
  }
  case TConnectionKind::PostgreSql:
    // The primary key gets the empty label, which sorts before any constraint name. An empty
    // schema falls back to the connection's current one.
    return {u"SELECT CASE WHEN tc.constraint_type = 'PRIMARY KEY' THEN '' ELSE tc.constraint_name END AS k, "
            "kcu.column_name, kcu.ordinal_position "
            "FROM information_schema.table_constraints tc "
            "JOIN information_schema.key_column_usage kcu ON kcu.constraint_schema = tc.constraint_schema "
            "AND kcu.constraint_name = tc.constraint_name AND kcu.table_name = tc.table_name "
            "WHERE tc.table_schema = COALESCE(NULLIF(?, ''), current_schema()) AND tc.table_name = ? "
            "AND tc.constraint_type IN ('PRIMARY KEY', 'UNIQUE') "
            "AND NOT EXISTS (SELECT 1 FROM information_schema.key_column_usage k2 "
            "  JOIN information_schema.columns c ON c.table_schema = k2.table_schema "
            "  AND c.table_name = k2.table_name AND c.column_name = k2.column_name "
            "  WHERE k2.constraint_schema = tc.constraint_schema AND k2.constraint_name = tc.constraint_name "
            "  AND c.is_nullable = 'YES') "
            "ORDER BY 1, 3"_s,
            {source.Schema, source.Table}};
  case TConnectionKind::MySql:
    // As for PostgreSQL, the empty label puts the primary key ahead of the named unique indexes;
    // an empty schema means the connection's current database.
    return {u"SELECT CASE WHEN s.index_name = 'PRIMARY' THEN '' ELSE s.index_name END AS k, "
            "s.column_name, s.seq_in_index FROM information_schema.statistics s "
            "WHERE s.table_schema = COALESCE(NULLIF(?, ''), DATABASE()) AND s.table_name = ? AND s.non_unique = 0 "
            "AND NOT EXISTS (SELECT 1 FROM information_schema.statistics s2 "
            "  JOIN information_schema.columns c ON c.table_schema = s2.table_schema "
            "  AND c.table_name = s2.table_name AND c.column_name = s2.column_name "
            "  WHERE s2.table_schema = s.table_schema AND s2.table_name = s.table_name "
            "  AND s2.index_name = s.index_name AND c.is_nullable = 'YES') "
            "ORDER BY 1, 3"_s,
            {source.Schema, source.Table}};
  case TConnectionKind::Odbc:
    break;
  }
  return {};
}

// Appends the key's column names in key order. A table without a usable key leaves the list empty
// and gives no error; the caller then shows its rows read-only.
QString ReadKeyNames(QSqlDatabase& database, const TTableViewSource& source, TConnectionKind kind, QStringList& key)
{
  const TKeyQuery keyQuery = KeyQuery(source, kind);
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.prepare(keyQuery.Sql))
    return DatabaseMessage(query.lastError());
  for (const QVariant& value : keyQuery.Bindings)
    query.addBindValue(value);
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  // The rows come grouped by key, the primary key first: the first group is the key.
  QVariant first;
  while (query.next()) {
    // A new label after at least one column means the next key has begun. Rows (0, a), (0, b), (1,
    // c) give the key a, b.
    if (!key.isEmpty() && query.value(0) != first)
      break;
    first = query.value(0);
    key.append(query.value(1).toString());
  }
  return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
}

// The ENUM and SET columns of a table (MySQL/MariaDB's information_schema, PostgreSQL's pg_enum),
// or only the one named: each with its type and its allowed values in their order, each value the
// body of a quoted SQL literal (a quote doubled, a backslash escaped). Other kinds have none.
QString ReadEnumColumns(QSqlDatabase& database, const TTableViewSource& source, TConnectionKind kind,
                        const QString& onlyColumn, std::map<QString, TEnumColumn>& columns)
{
  // Both statements give column name, kind and value text, but MySQL returns one row per column
  // with the whole type text, while PostgreSQL returns one row per label.
  QString sql;
  if (kind == TConnectionKind::MySql)
    sql = u"SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE FROM information_schema.COLUMNS "
          "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND TABLE_NAME = ? "
          "AND DATA_TYPE IN ('enum', 'set') AND (COALESCE(?, '') = '' OR COLUMN_NAME = ?) ORDER BY ORDINAL_POSITION"_s;
  else if (kind == TConnectionKind::PostgreSql)
    sql = u"SELECT a.attname, 'enum', e.enumlabel FROM pg_attribute a "
          "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
          "JOIN pg_enum e ON e.enumtypid = a.atttypid "
          "WHERE n.nspname = COALESCE(NULLIF(?, ''), current_schema()) AND c.relname = ? "
          "AND a.attnum > 0 AND NOT a.attisdropped AND (COALESCE(CAST(? AS text), '') = '' OR a.attname = CAST(? AS text)) "
          "ORDER BY a.attnum, e.enumsortorder"_s;
  else
    return {};
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.prepare(sql))
    return DatabaseMessage(query.lastError());
  // An empty name may cross as NULL: the statement takes NULL like the empty text.
  for (const QString& value : {source.Schema, source.Table, onlyColumn, onlyColumn})
    query.addBindValue(value);
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  while (query.next()) {
    // The entry is made by a column's first row and found again by the later ones, so PostgreSQL's
    // labels gather in their sort order.
    TEnumColumn& column = columns[query.value(0).toString()];
    column.Type = query.value(1).toString().compare(u"set"_s, Qt::CaseInsensitive) == 0 ? DatasetFieldTypeSet
                                                                                        : DatasetFieldTypeEnum;
    if (kind == TConnectionKind::MySql)
      column.Values = EnumTypeValues(query.value(2).toString());
    else
      column.Values.append(EscapedLiteralBody(query.value(2).toString()));
  }
  return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
}

// The text that follows the column in a condition. Each operator but the two null tests holds
// exactly one question mark, and SelectLocked must add a value for just those.
QString FilterOperatorText(TFilterOperator op)
{
  switch (op) {
  case TFilterOperator::Equal:
    return u" = ?"_s;
  case TFilterOperator::NotEqual:
    return u" <> ?"_s;
  case TFilterOperator::Less:
    return u" < ?"_s;
  case TFilterOperator::LessOrEqual:
    return u" <= ?"_s;
  case TFilterOperator::Greater:
    return u" > ?"_s;
  case TFilterOperator::GreaterOrEqual:
    return u" >= ?"_s;
  case TFilterOperator::Contains:
    // The escape character has to be the one ContainsPattern puts before wildcards.
    return u" LIKE ? ESCAPE '!'"_s;
  case TFilterOperator::IsNull:
    return u" IS NULL"_s;
  case TFilterOperator::IsNotNull:
    return u" IS NOT NULL"_s;
  }
  return {};
}

// The pattern of "contains": the text between wildcards, its own wildcards taken literally.
QString ContainsPattern(const QString& text)
{
  QString escaped = text;
  // The exclamation mark is doubled first; done later, it would also double the marks added before
  // % and _. The text 50%_! becomes %50!%!_!!% in the end.
  escaped.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
  return u'%' + escaped + u'%';
}

// Prepares the statement on the open database, binds the values in order and runs it; the error
// of the step that failed.
QString RunBoundQuery(QSqlDatabase& database, QSqlQuery& query, const QString& sql, const QVariantList& bindings)
{
  if (!database.isOpen())
    return u"The connection is not open."_s;
  return RunBoundStatement(query, sql, bindings);
}

// The byte length of a binary column's value, and the stretch of its bytes from a 1-based
// position: a literal count (the head a chunk reads) or two bound values.
QString BlobLengthExpression(const QString& column, TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::Sqlite:
    // The cast makes LENGTH count bytes; on a text SQLite would count characters.
    return u"LENGTH(CAST("_s + column + u" AS BLOB))"_s;
  case TConnectionKind::PostgreSql:
    return u"OCTET_LENGTH("_s + column + u")"_s;
  case TConnectionKind::MySql:
  case TConnectionKind::Odbc:
    break;
  }
  return u"LENGTH("_s + column + u")"_s;
}

QString BlobPartExpression(const QString& column, TConnectionKind kind, const QString& from, const QString& count)
{
  switch (kind) {
  case TConnectionKind::Sqlite:
    // Passing all three texts in one arg call fills the places at once, so a column name that
    // itself holds %2 is not filled in again.
    return u"SUBSTR(CAST(%1 AS BLOB), %2, %3)"_s.arg(column, from, count);
  case TConnectionKind::PostgreSql:
    // The casts give the question marks a definite integer type when the position and count are
    // bound values.
    return u"SUBSTRING(%1 FROM CAST(%2 AS INTEGER) FOR CAST(%3 AS INTEGER))"_s.arg(column, from, count);
  case TConnectionKind::MySql:
  case TConnectionKind::Odbc:
    break;
  }
  return u"SUBSTRING(%1, %2, %3)"_s.arg(column, from, count);
}

// A table's columns as its definition gives them, and which of them are binary: a statement that
// finds no row still names its columns and their declared types.
QString ReadTableColumns(QSqlDatabase& database, const QString& table, QStringList& names, QList<int32_t>& blobs)
{
  QSqlQuery query(database);
  // The table name goes into the statement as it is, so the caller passes it already quoted and
  // qualified.
  if (const QString error = RunBoundStatement(query, u"SELECT * FROM "_s + table + u" WHERE 1 = 0"_s, {});
      !error.isEmpty())
    return error;
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) {
    names.append(record.fieldName(i));
    // Binary columns are noted by their place in names, in rising order. ReadChunk relies on that
    // order to match the lengths to their columns.
    if (DatasetFieldTypeOf(record.field(i).metaType()) == DatasetFieldTypeBlob)
      blobs.append(i);
  }
  return {};
}

// How a table's definition changed: the columns dropped and added, else that its key or its
// column types did.
QString DefinitionChange(const QStringList& before, const QStringList& after)
{
  // Columns are compared by name alone, so a rename shows as both: name changed to title gives
  // "columns dropped: name; columns added: title".
  QStringList dropped;
  for (const QString& column : before)
    if (!after.contains(column))
      dropped.append(column);
  QStringList added;
  for (const QString& column : after)
    if (!before.contains(column))
      added.append(column);
  QStringList parts;
  if (!dropped.isEmpty())
    parts.append(u"columns dropped: "_s + dropped.join(u", "_s));
  if (!added.isEmpty())
    parts.append(u"columns added: "_s + added.join(u", "_s));
  return parts.isEmpty() ? u"its key or its column types changed"_s : parts.join(u"; "_s);
}

// Joins the parts as they stand, leaving out an empty WHERE or ORDER BY. Names must be quoted by
// the caller, and bound values must follow the order select list, condition, then whatever the
// caller appends.
QString StatementOf(const QString& columns, const QString& from, const QString& where, const QString& orderBy)
{
  QString sql = u"SELECT "_s + columns + u" FROM "_s + from;
  if (!where.isEmpty())
    sql += u" WHERE "_s + where;
  if (!orderBy.isEmpty())
    sql += u" ORDER BY "_s + orderBy;
  return sql;
}

} // namespace

// FKind asks FExecutor, since the parameter has been moved from by then. FExecutor must therefore
// be declared before FKind in the class.
TTableView::TTableView(std::shared_ptr<TConnectionExecutor> executor, TTableViewSource source, TOptions options)
    : FExecutor(std::move(executor)), FSource(std::move(source)), FOptions(options), FKind(FExecutor->Kind())
{}

// Cancels the jobs and then waits for them, because the count job uses this object. The wait
// happens without FLock: the count job takes that lock to store its result and could not finish
// otherwise.
TTableView::~TTableView()
{
  Stop();
  std::list<TExecutorJob> jobs;
  {
    const std::lock_guard lock(FLock);
    jobs = FRunning;
    jobs.push_back(FCountJob);
  }
  for (const TExecutorJob& job : jobs)
    job.Wait();
}

// The quoted table name, with the quoted schema before it when there is one.
QString TTableView::QualifiedTable() const
{
  const QString table = QuoteIdentifier(FSource.Table, FKind);
  return FSource.Schema.isEmpty() ? table : QuoteIdentifier(FSource.Schema, FKind) + u'.' + table;
}

// Fills the definition on the executor with FLock released. The job may refer to the caller's
// variable because RunStoppable returns only after waiting for it. A query has no definition to
// read, so it stays empty without an error.
QString TTableView::ReadDefinitionLocked(std::unique_lock<std::mutex>& lock, TDefinition& definition)
{
  if (FSource.Table.isEmpty())
    return {};
  return RunStoppable(lock, [&](QSqlDatabase& database) {
    if (!database.isOpen())
      return u"The connection is not open."_s;
    if (const QString keyError = ReadKeyNames(database, FSource, FKind, definition.KeyNames); !keyError.isEmpty())
      return keyError;
    // The empty column name asks for all ENUM and SET columns at once.
    if (const QString enumError = ReadEnumColumns(database, FSource, FKind, QString(), definition.EnumColumns);
        !enumError.isEmpty())
      return enumError;
    return ReadTableColumns(database, QualifiedTable(), definition.Columns, definition.BlobColumns);
  });
}

// Takes over a newly read definition and drops all pending edits, since their column numbers and
// keys belong to the old one. Callers must check for edits worth keeping first.
void TTableView::ApplyDefinitionLocked(const TDefinition& definition)
{
  FColumns.clear();
  FKey.clear();
  DropEditsLocked();
  // A key is read whole: rows are found and paged by it.
  FBlobColumns = definition.BlobColumns;
  // The binary columns are known by number and the key by name, so each number is looked up in the
  // definition's column list.
  FBlobColumns.removeIf(
    [&](int32_t column) { return definition.KeyNames.contains(definition.Columns.value(column)); });
  if (FSource.Table.isEmpty())
    FReadOnlyReason = u"The rows of a query are shown read-only."_s;
  else if (definition.KeyNames.isEmpty())
    FReadOnlyReason =
      u"The table \"%1\" has no primary key and no unique key of columns that are not null: "
      "its rows are shown read-only, since a change could not be told which row it is for."_s.arg(FSource.Table);
  else
    FReadOnlyReason.clear();
  FDefinition = definition;
  // The key's names stand in as columns until the first chunk brings the real ones.
  for (const QString& name : definition.KeyNames)
    FColumns.append({name, DatasetFieldTypeDefault, 0});
  // For now FKey points into this list of key names. With columns a, b and key b it is 0 here and
  // becomes 1 once ReadChunk has the real columns.
  for (int i = 0; i < definition.KeyNames.size(); ++i)
    FKey.append(i);
}

// Reads the definition, applies it and loads the first rows. A failed definition read leaves the
// view closed; a failure of the first chunk is returned while the view stays open.
QString TTableView::Open()
{
  std::unique_lock lock(FLock);
  if (FSource.Table.isEmpty() && FSource.Sql.trimmed().isEmpty())
    return u"There is no table and no query to show."_s;
  FOpen = false;
  TDefinition definition;
  if (const QString error = ReadDefinitionLocked(lock, definition); !error.isEmpty())
    return error;
  ApplyDefinitionLocked(definition);
  // Must be set before the restart, as ReadChunk refuses to work on a closed view.
  FOpen = true;
  return RestartLocked(lock);
}

bool TTableView::IsOpen() const
{
  const std::lock_guard lock(FLock);
  return FOpen;
}

// Gives texts such as "1 row read" or "250 rows counted".
QString TTableView::RowsText(int64_t rows, const char* done)
{
  return QStringLiteral("%1 %2 %3").arg(rows).arg(rows == 1 ? u"row"_s : u"rows"_s, QLatin1StringView(done));
}

void TTableView::TellStatement(const QString& sql, const QString& message, bool isError) const
{
  TellStatements({{sql, message, isError}});
}

// The observer is called from inside the count job, and by ReadChunk while FLock is held. It must
// not call back into methods of this view that take the lock.
void TTableView::TellStatements(const QList<TStatementRun>& runs) const
{
  if (FStatementObserver && !runs.isEmpty())
    FStatementObserver(runs);
}

// Posts the work and waits for it with FLock released; the lock must be held on entry and is held
// again on return. Other calls may have changed the view meanwhile, so a caller must compare the
// generation before it stores results.
QString TTableView::RunStoppable(std::unique_lock<std::mutex>& lock, TConnectionExecutor::TWork work)
{
  TExecutorJob job = FExecutor->Post(std::move(work));
  // Entered before the lock is released, so that a Stop from another thread finds the job.
  FRunning.push_back(job);
  lock.unlock();
  job.Wait();
  lock.lock();
  // Removes each finished job, also those of other calls that have not got the lock back yet.
  FRunning.remove_if([](const TExecutorJob& running) { return running.Finished(); });
  return job.Error();
}

// Copies the job handles under the lock and cancels them outside it. It does not wait for the jobs
// to end; the destructor does that itself.
void TTableView::Stop()
{
  std::list<TExecutorJob> jobs;
  {
    const std::lock_guard lock(FLock);
    jobs = FRunning;
    jobs.push_back(FCountJob);
  }
  for (TExecutorJob& job : jobs)
    job.Cancel();
}

QList<TDatasetColumn> TTableView::Columns() const
{
  const std::lock_guard lock(FLock);
  return FColumns;
}

int32_t TTableView::ColumnCount() const
{
  const std::lock_guard lock(FLock);
  return int32_t(FColumns.size());
}

QList<int32_t> TTableView::KeyColumns() const
{
  const std::lock_guard lock(FLock);
  return FKey;
}

bool TTableView::IsEditable() const
{
  const std::lock_guard lock(FLock);
  return FOpen && FReadOnlyReason.isEmpty();
}

QString TTableView::ReadOnlyReason() const
{
  const std::lock_guard lock(FLock);
  return FReadOnlyReason;
}

int64_t TTableView::ReadRowCount() const
{
  const std::lock_guard lock(FLock);
  return FKnownRows;
}

int64_t TTableView::RowCount() const
{
  const std::lock_guard lock(FLock);
  // Added rows follow the known ones: with 10 known rows and 2 added, the added ones are rows 10
  // and 11.
  return FKnownRows + FAdded.size();
}

int64_t TTableView::TotalRowCount() const
{
  const std::lock_guard lock(FLock);
  return FTotalRows;
}

// Waits until the source's total is known and returns it, or -1 when the time runs out first.
int64_t TTableView::WaitForTotalRowCount(int timeoutMs) const
{
  std::unique_lock lock(FLock);
  FCountChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FTotalRows >= 0; });
  return FTotalRows;
}

TRowCountState TTableView::CountState() const
{
  const std::lock_guard lock(FLock);
  return FCountState;
}

// Waits for the end of the rows shown, which can be known before the total: a full page is
// complete while FTotalRows is still -1.
bool TTableView::WaitForCount(int timeoutMs) const
{
  std::unique_lock lock(FLock);
  return FCountChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return FCountState == TRowCountState::Complete; });
}

uint64_t TTableView::Generation() const { return FGeneration.load(); }

// Builds the parts shared by the row, count, sample and raw reads from the current filters, sort
// and key. Bindings follow the order of the conditions.
TTableView::TSelect TTableView::SelectLocked() const
{
  TSelect select;
  // A query becomes a subquery named q, where a closing semicolon would be a syntax error, so one
  // is cut off.
  select.From = FSource.Table.isEmpty()
                  ? u"("_s + FSource.Sql.trimmed().chopped(FSource.Sql.trimmed().endsWith(u';') ? 1 : 0) + u") AS q"_s
                  : QualifiedTable();
  QStringList conditions;
  for (const TTableViewFilter& filter : FFilters) {
    QString column = QuoteIdentifier(filter.Column, FKind);
    // PostgreSQL has no LIKE for numbers or dates, so the column is compared as text.
    if (filter.Operator == TFilterOperator::Contains && FKind == TConnectionKind::PostgreSql)
      column = u"CAST("_s + column + u" AS TEXT)"_s;
    conditions.append(column + FilterOperatorText(filter.Operator));
    if (filter.Operator == TFilterOperator::Contains)
      select.Bindings.append(ContainsPattern(filter.Value.toString()));
    else if (filter.Operator != TFilterOperator::IsNull && filter.Operator != TFilterOperator::IsNotNull)
      select.Bindings.append(filter.Value);
  }
  select.Where = conditions.join(u" AND "_s);
  QStringList order;
  if (FSortOrder != TColumnSortType::Default)
    order.append(QuoteIdentifier(FSortColumn, FKind) +
                 (FSortOrder == TColumnSortType::Ascending ? u" ASC"_s : u" DESC"_s));
  // The key comes after the chosen sort column and settles ties; without it, rows with equal
  // values could change places between two chunk reads.
  for (const int32_t column : FKey)
    order.append(QuoteIdentifier(FColumns.at(column).Name, FKind));
  select.OrderBy = order.join(u", "_s);
  // Reading on from the last key works only when the rows are ordered by the key alone. Pages
  // begin at a row number, so they use offsets.
  select.KeyPaging = !FKey.isEmpty() && FSortOrder == TColumnSortType::Default && !FUsePages;
  select.Columns = u"*"_s;
  if (!FBlobColumns.isEmpty()) {
    // A binary value longer than the head comes as its head; its length follows the columns.
    const QString head = QString::number(FOptions.BlobHeadBytes);
    QStringList items;
    QStringList lengths;
    for (int32_t i = 0; i < FDefinition.Columns.size(); ++i) {
      const QString column = QuoteIdentifier(FDefinition.Columns.at(i), FKind);
      if (!FBlobColumns.contains(i)) {
        items.append(column);
        continue;
      }
      const QString length = BlobLengthExpression(column, FKind);
      // With a head of 3 bytes, a 5-byte value comes as its first 3 bytes and its length as 5. The
      // alias gives the expression the column's own name back.
      items.append(u"CASE WHEN %1 > %2 THEN %3 ELSE %4 END AS %4"_s.arg(
        length, head, BlobPartExpression(column, FKind, u"1"_s, head), column));
      lengths.append(length);
    }
    // All values come first and the lengths after them. For columns a and b with b binary the list
    // is a, b's head, b's length, and ValueColumns is 2.
    select.Columns = (items + lengths).join(u", "_s);
    select.ValueColumns = int32_t(items.size());
  }
  return select;
}

// Forgets the rows, the anchors and the count. Raising the generation makes reads and counts
// already under way discard their results. Pending edits are left alone.
void TTableView::ResetRowsLocked()
{
  FChunks.clear();
  FChunkUse.clear();
  FAnchors.clear();
  FKnownRows = 0;
  FTotalRows = -1;
  FCountState = TRowCountState::Unknown;
  ++FGeneration;
}

// Starts the rows afresh. FLock must be held on entry and is held again on return, but is released
// in between because ReadChunk takes it itself.
QString TTableView::RestartLocked(std::unique_lock<std::mutex>& lock)
{
  TExecutorJob oldCount = FCountJob;
  ResetRowsLocked();
  lock.unlock();
  oldCount.Cancel();
  QString error = ReadChunk(0);
  lock.lock();
  // Posted after the first chunk, since a short source is already counted by then and
  // PostCountLocked returns at once.
  if (error.isEmpty())
    PostCountLocked();
  return error;
}

// Posts a COUNT over the same source and filters without waiting for it. Values are copied into
// the job, so later changes to the view do not alter the statement.
void TTableView::PostCountLocked()
{
  // A full page is complete before the count, yet the pages need the total.
  if (FTotalRows >= 0)
    return;
  const TSelect select = SelectLocked();
  QString sql = u"SELECT COUNT(*) FROM "_s + select.From;
  if (!select.Where.isEmpty())
    sql += u" WHERE "_s + select.Where;
  const uint64_t generation = FGeneration.load();
  const int64_t pageBase = FUsePages ? FPage * FPageRows : 0;
  const int64_t pageRows = FUsePages ? FPageRows : -1;
  FCountJob = FExecutor->Post(
    [this, sql, bindings = select.Bindings, generation, pageBase, pageRows](QSqlDatabase& database) -> QString {
      QSqlQuery query(database);
      QString error = RunBoundQuery(database, query, sql, bindings);
      if (error.isEmpty() && !query.next())
        error = DatabaseMessage(query.lastError());
      if (!error.isEmpty()) {
        TellStatement(sql, error, true);
        return error;
      }
      const int64_t total = query.value(0).toLongLong();
      TellStatement(sql, RowsText(total, "counted"), false);
      // The rows of the page shown: a total of 250 with 100 rows a page gives page 2 a base of 200
      // and so 50 rows. A page past the end gives 0; pageRows is -1 when pages are off.
      int64_t rows = std::max<int64_t>(0, total - pageBase);
      if (pageRows >= 0)
        rows = std::min<int64_t>(rows, pageRows);
      {
        const std::lock_guard lock(FLock);
        // The rows were reset while the count ran, so the number may belong to other filters or
        // another page.
        if (FGeneration.load() != generation)
          return {};
        FKnownRows = rows;
        FTotalRows = total;
        FCountState = TRowCountState::Complete;
      }
      FCountChanged.notify_all();
      return {};
    });
}

// Reads one chunk, stores it in the cache and learns from it what it can about the row count. The
// chunk number is relative to the page when pages are used. Must be called without FLock.
QString TTableView::ReadChunk(int64_t chunk)
{
  std::unique_lock lock(FLock);
  if (!FOpen)
    return u"The view is not open."_s;
  const TSelect select = SelectLocked();
  const uint64_t generation = FGeneration.load();
  const int64_t chunkRows = FOptions.ChunkRows;
  int64_t first = chunk * chunkRows;
  int64_t limit = chunkRows;
  if (FUsePages) {
    // The page's last chunk may be short. With 250 rows a page and chunks of 100, chunk 2 of page
    // 1 reads 50 rows from row 450; chunk 3 lies outside the page and reads nothing.
    limit = std::min<int64_t>(limit, FPageRows - first);
    first += FPage * FPageRows;
    if (limit <= 0)
      return {};
  }
  QString where = select.Where;
  QVariantList bindings = select.Bindings;
  bool useOffset = true;
  if (select.KeyPaging && chunk > 0) {
    // Continues after the last key of the chunk before, which spares the database from skipping
    // rows. When that chunk was not read, the offset is used instead.
    const auto anchor = FAnchors.find(chunk - 1);
    if (anchor != FAnchors.end()) {
      QStringList keyColumns;
      QStringList marks;
      for (const int32_t column : FKey) {
        keyColumns.append(QuoteIdentifier(FColumns.at(column).Name, FKind));
        marks.append(u"?"_s);
      }
      // The comparison of several columns goes left to right, the same order as ORDER BY over the
      // key.
      const QString condition = FKey.size() == 1
                                  ? keyColumns.first() + u" > ?"_s
                                  : u"("_s + keyColumns.join(u", "_s) + u") > ("_s + marks.join(u", "_s) + u")"_s;
      where = where.isEmpty() ? condition : u"("_s + where + u") AND "_s + condition;
      // Appends the key values one by one after the filter values, then come limit and offset, as
      // their marks stand in the statement.
      bindings.append(anchor->second);
      useOffset = false;
    }
  }
  QString sql = StatementOf(select.Columns, select.From, where, select.OrderBy) + u" LIMIT ?"_s;
  // One row more than wanted is asked for; if it arrives, rows follow this chunk. It is not
  // stored.
  bindings.append(QVariant::fromValue<qlonglong>(limit + 1));
  if (useOffset) {
    sql += u" OFFSET ?"_s;
    bindings.append(QVariant::fromValue<qlonglong>(first));
  }
  const bool needColumns = chunk == 0;
  // The job fills these shared objects and works on copies of the rest. It touches no member,
  // because FLock is released while it runs.
  auto result = std::make_shared<TChunk>();
  auto columns = std::make_shared<QList<TDatasetColumn>>();
  auto more = std::make_shared<bool>(false);
  const int32_t valueColumns = select.ValueColumns;
  const int32_t headBytes = FOptions.BlobHeadBytes;
  const QList<int32_t> blobColumns = valueColumns >= 0 ? FBlobColumns : QList<int32_t>();
  const QString error = RunStoppable(lock, [sql, bindings, limit, needColumns, result, columns, more, valueColumns,
                                            headBytes, blobColumns](QSqlDatabase& database) {
    QSqlQuery query(database);
    // Exact numbers stay texts instead of rounding through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (const QString error = RunBoundQuery(database, query, sql, bindings); !error.isEmpty())
      return error;
    // The length columns at the end are helpers and are neither shown nor counted as values.
    const int count = valueColumns >= 0 ? valueColumns : query.record().count();
    // A SQLite column declared as a date or a time keeps that type, though its driver reads text.
    if (needColumns)
      *columns = DatasetColumnsOf(query).mid(0, count);
    while (query.next()) {
      if (result->Rows.size() == limit) {
        *more = true;
        break;
      }
      QVariantList row;
      row.reserve(count);
      for (int i = 0; i < count; ++i)
        row.append(query.value(i));
      // Length i belongs to the binary column i of the list, since both are in rising column
      // order. A NULL reads as 0 and is not cut.
      for (qsizetype i = 0; i < blobColumns.size(); ++i) {
        const int64_t length = query.value(count + int(i)).toLongLong();
        // Rows.size() is the place this row is about to take, so this has to happen before the row
        // is appended.
        if (length > headBytes)
          result->CutSizes[result->Rows.size()][blobColumns.at(i)] = length;
      }
      result->Rows.append(std::move(row));
    }
    return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
  });
  TellStatement(sql, error.isEmpty() ? RowsText(result->Rows.size(), "read") : error, !error.isEmpty());
  // When the rows were reset meanwhile, the result is dropped and an empty error returned.
  if (!error.isEmpty() || FGeneration.load() != generation)
    return error;
  if (needColumns) {
    // The key's columns by name in the columns the statement brought.
    QStringList keyNames;
    // The names are collected before FColumns is replaced, as FKey still points into the old list.
    for (const int32_t column : FKey)
      keyNames.append(FColumns.at(column).Name);
    FColumns = *columns;
    // A head's expression has no declared type of its own on every kind.
    for (const int32_t column : FBlobColumns)
      if (column < FColumns.size())
        FColumns[column].Type = DatasetFieldTypeBlob;
    // The driver reads an ENUM or SET as a text; the table's definition tells them apart.
    for (TDatasetColumn& column : FColumns)
      if (const auto found = FDefinition.EnumColumns.find(column.Name); found != FDefinition.EnumColumns.end())
        column.Type = found->second.Type;
    FKey.clear();
    for (const QString& name : keyNames)
      for (int32_t i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name == name)
          FKey.append(i);
    // A missing or repeated key name makes the sizes differ. Without a definite key the rows
    // become read-only, and further chunks are read by offset.
    if (FKey.size() != keyNames.size()) {
      FKey.clear();
      if (FReadOnlyReason.isEmpty())
        FReadOnlyReason = u"The key's columns are not among the columns shown."_s;
    }
  }
  if (!result->Rows.isEmpty() && !FKey.isEmpty()) {
    QVariantList anchor;
    for (const int32_t column : FKey)
      anchor.append(result->Rows.last().value(column));
    // The anchor for the next chunk. It stays when the chunk itself leaves the cache, so reading
    // by key can still go on from there.
    FAnchors[chunk] = anchor;
  }
  const int64_t end = chunk * chunkRows + result->Rows.size();
  // A chunk past the end tells nothing of where the end is.
  if (FCountState != TRowCountState::Complete && !(result->Rows.isEmpty() && chunk > 0)) {
    // The end of the source, or of a full page, ends the count; the source's total is known
    // only at its end.
    const bool pageFull = FUsePages && end >= FPageRows;
    // With pages and chunks of 100 rows, a full first chunk completes the page even though more
    // rows follow; the total then stays unknown until the count arrives.
    if (!*more || pageFull) {
      FKnownRows = end;
      // The total includes the pages before: 30 last rows on page 2 with 100 rows a page make 230.
      if (!*more)
        FTotalRows = (FUsePages ? FPage * FPageRows : 0) + end;
      FCountState = TRowCountState::Complete;
      FCountChanged.notify_all();
    } else if (end > FKnownRows) {
      // More rows follow, so the number only grows and is a lower bound until the count is
      // complete.
      FKnownRows = end;
      FCountState = TRowCountState::Partial;
    }
  }
  FChunks[chunk] = result;
  // The front of the list is the chunk used last. Chunks beyond the limit go from the back, and at
  // least one is always kept.
  FChunkUse.remove(chunk);
  FChunkUse.push_front(chunk);
  while (FChunkUse.size() > size_t(std::max(1, FOptions.CachedChunks))) {
    FChunks.erase(FChunkUse.back());
    FChunkUse.pop_back();
  }
  return {};
}

// Makes sure the given rows are cached, reading only missing chunks. Rows 150 to 249 with chunks
// of 100 need chunks 1 and 2. The first error ends the loop; chunks read before it stay.
QString TTableView::LoadRows(int64_t first, int64_t count)
{
  if (first < 0 || count <= 0)
    return {};
  const int64_t chunkRows = FOptions.ChunkRows;
  for (int64_t chunk = first / chunkRows; chunk <= (first + count - 1) / chunkRows; ++chunk) {
    {
      const std::lock_guard lock(FLock);
      if (FChunks.contains(chunk)) {
        FChunkUse.remove(chunk);
        FChunkUse.push_front(chunk);
        continue;
      }
      // The end is known and this chunk starts at or past it, so there is nothing more to read.
      if (FCountState == TRowCountState::Complete && chunk * chunkRows >= FKnownRows)
        break;
    }
    const QString error = ReadChunk(chunk);
    if (!error.isEmpty())
      return error;
  }
  return {};
}

// The pointer leads into the cached chunk, so it holds only while FLock is held and the chunk
// stays in the cache. Null means the row is not cached.
const QVariantList* TTableView::CachedRowLocked(int64_t row) const
{
  if (row < 0 || row >= FKnownRows)
    return nullptr;
  const auto chunk = FChunks.find(row / FOptions.ChunkRows);
  if (chunk == FChunks.end())
    return nullptr;
  const qsizetype index = row % FOptions.ChunkRows;
  return index < chunk->second->Rows.size() ? &chunk->second->Rows.at(index) : nullptr;
}

bool TTableView::IsRowLoaded(int64_t row) const
{
  const std::lock_guard lock(FLock);
  if (row >= FKnownRows)
    return row < FKnownRows + FAdded.size();
  // An edited row carries its original values with it, so it counts as loaded even after its chunk
  // has left the cache.
  return FEdits.contains(row) || CachedRowLocked(row) != nullptr;
}

// Looks in order at added rows, a changed cell, the edit's original row and the cache. No value
// means the cell is not available, which differs from a NULL, an existing null variant.
std::optional<QVariant> TTableView::ValueLocked(int32_t column, int64_t row) const
{
  if (column < 0 || column >= FColumns.size() || row < 0)
    return std::nullopt;
  if (row >= FKnownRows) {
    const int64_t added = row - FKnownRows;
    if (added >= FAdded.size())
      return std::nullopt;
    // A column not yet filled in on an added row gives a null variant.
    return FAdded.at(added).Changed.value(column);
  }
  if (const auto edit = FEdits.find(row); edit != FEdits.end()) {
    if (const auto changed = edit->second.Changed.find(column); changed != edit->second.Changed.end())
      return *changed;
    return edit->second.Original.value(column);
  }
  if (const QVariantList* cached = CachedRowLocked(row))
    return cached->value(column);
  return std::nullopt;
}

std::optional<QVariant> TTableView::Value(int32_t column, int64_t row) const
{
  const std::lock_guard lock(FLock);
  return ValueLocked(column, row);
}

// The value as it was read, ignoring pending changes. Added rows, and binary values of which only
// the head was read, give nothing.
std::optional<QVariant> TTableView::ReadValue(int32_t column, int64_t row) const
{
  const std::lock_guard lock(FLock);
  if (column < 0 || column >= FColumns.size() || row < 0 || row >= FKnownRows ||
      RowCutSizesLocked(row).contains(column))
    return std::nullopt;
  if (const auto edit = FEdits.find(row); edit != FEdits.end())
    return edit->second.Original.value(column);
  if (const QVariantList* cached = CachedRowLocked(row))
    return cached->value(column);
  return std::nullopt;
}

// The full lengths of the row's cut values by column. An edit keeps its own copy, so it is asked
// before the cache.
QMap<int32_t, int64_t> TTableView::RowCutSizesLocked(int64_t row) const
{
  if (row < 0 || row >= FKnownRows)
    return {};
  if (const auto edit = FEdits.find(row); edit != FEdits.end())
    return edit->second.CutSizes;
  const auto chunk = FChunks.find(row / FOptions.ChunkRows);
  return chunk != FChunks.end() ? chunk->second->CutSizes.value(row % FOptions.ChunkRows) : QMap<int32_t, int64_t>();
}

// The full length of a value held only as its head, or -1 when it is held whole. A changed cell is
// whole, whatever was read before.
int64_t TTableView::CutSizeLocked(int32_t column, int64_t row) const
{
  if (const auto edit = FEdits.find(row); edit != FEdits.end() && edit->second.Changed.contains(column))
    return -1;
  return RowCutSizesLocked(row).value(column, -1);
}

// Byte size of a cell, from the length read with it if it was cut; -1 when the cell is not
// available.
int64_t TTableView::RawSize(int32_t column, int64_t row) const
{
  const std::lock_guard lock(FLock);
  const std::optional<QVariant> value = ValueLocked(column, row);
  if (!value)
    return -1;
  const int64_t cut = CutSizeLocked(column, row);
  return cut >= 0 ? cut : DatasetRawBytes(*value).size();
}

// Gives a stretch of a cell's bytes: from memory when the value is whole, otherwise from the
// database. The offset counts from 0.
QString TTableView::ReadRaw(int32_t column, int64_t row, int64_t offset, int64_t count, QByteArray& bytes) const
{
  bytes.clear();
  std::unique_lock lock(FLock);
  const std::optional<QVariant> value = ValueLocked(column, row);
  if (!value)
    return u"The row is not read yet."_s;
  offset = std::max<int64_t>(0, offset);
  const int64_t size = CutSizeLocked(column, row);
  if (size < 0) {
    bytes = DatasetRawBytes(*value).mid(offset, count);
    return {};
  }
  // Keeps the stretch inside the value: size 1000, offset 900 and count 200 leave 100 bytes. From
  // the end onwards the result is empty without an error.
  count = std::min(count, size - offset);
  if (count <= 0)
    return {};
  // The stretch is read by the row's key, or without one by its place in the rows as shown.
  const TSelect select = SelectLocked();
  const QString part = BlobPartExpression(QuoteIdentifier(FColumns.at(column).Name, FKind), FKind, u"?"_s, u"?"_s);
  // These two come first because their marks stand in the select list, before those of the
  // condition. SQL counts positions from 1, hence the added 1.
  QVariantList bindings{QVariant::fromValue<qlonglong>(offset + 1), QVariant::fromValue<qlonglong>(count)};
  QString sql;
  if (!FKey.isEmpty()) {
    // The original key values are used, since a key changed in an edit is not yet in the table.
    const QVariantList original =
      FEdits.contains(row) ? FEdits.at(row).Original : (CachedRowLocked(row) ? *CachedRowLocked(row) : QVariantList());
    QStringList conditions;
    for (const int32_t key : FKey) {
      conditions.append(QuoteIdentifier(FColumns.at(key).Name, FKind) + u" = ?"_s);
      bindings.append(original.value(key));
    }
    sql = StatementOf(part, select.From, conditions.join(u" AND "_s), {});
  } else {
    sql = StatementOf(part, select.From, select.Where, select.OrderBy) + u" LIMIT 1 OFFSET ?"_s;
    bindings += select.Bindings;
    // The row number is relative to the page, so the rows of the pages before are added.
    bindings.append(QVariant::fromValue<qlonglong>((FUsePages ? FPage * FPageRows : 0) + row));
  }
  lock.unlock();
  auto read = std::make_shared<QByteArray>();
  const QString error = FExecutor->Run([sql, bindings, read](QSqlDatabase& database) -> QString {
    QSqlQuery query(database);
    if (const QString error = RunBoundQuery(database, query, sql, bindings); !error.isEmpty())
      return error;
    if (!query.next())
      return u"The row is no longer in the table."_s;
    *read = query.value(0).toByteArray();
    return {};
  });
  bytes = *read;
  return error;
}

// Checks against the stored definition that the column is an ENUM or SET, then reads its values
// from the database anew. If the column is gone by then, the list stays empty without an error.
QString TTableView::EnumValues(int32_t column, QStringList& values) const
{
  values.clear();
  QString name;
  {
    const std::lock_guard lock(FLock);
    if (column < 0 || column >= FColumns.size())
      return u"The view has no column %1."_s.arg(column + 1);
    name = FColumns.at(column).Name;
    if (!FDefinition.EnumColumns.contains(name))
      return u"The column \"%1\" is no ENUM or SET."_s.arg(name);
  }
  std::map<QString, TEnumColumn> columns;
  const QString error = FExecutor->Run([&](QSqlDatabase& database) {
    return database.isOpen() ? ReadEnumColumns(database, FSource, FKind, name, columns)
                             : u"The connection is not open."_s;
  });
  if (const auto found = columns.find(name); error.isEmpty() && found != columns.end())
    values = found->second.Values;
  return error;
}

// Distinct values of a column, sorted, without NULL and under the current filters, but from all
// pages. A negative limit is taken as 0.
QString TTableView::SampleValues(const QString& column, int32_t limit, QStringList& values) const
{
  values.clear();
  std::unique_lock lock(FLock);
  const bool known =
    std::any_of(FColumns.cbegin(), FColumns.cend(), [&](const TDatasetColumn& shown) { return shown.Name == column; });
  if (!known)
    return u"The rows have no column %1."_s.arg(column);
  const TSelect select = SelectLocked();
  const QString quoted = QuoteIdentifier(column, FKind);
  const QString notNull = quoted + u" IS NOT NULL"_s;
  const QString sql = StatementOf(u"DISTINCT "_s + quoted, select.From,
                                  select.Where.isEmpty() ? notNull : select.Where + u" AND "_s + notNull, quoted) +
                      u" LIMIT ?"_s;
  QVariantList bindings = select.Bindings;
  bindings.append(QVariant::fromValue<qlonglong>(std::max(0, limit)));
  lock.unlock();
  auto read = std::make_shared<QStringList>();
  const QString error = FExecutor->Run([sql, bindings, read](QSqlDatabase& database) -> QString {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (const QString error = RunBoundQuery(database, query, sql, bindings); !error.isEmpty())
      return error;
    while (query.next())
      read->append(query.value(0).toString());
    return {};
  });
  values = *read;
  return error;
}

// Like Value, but reads a cut binary value whole. No value means either that the cell is not
// available or that this read failed.
std::optional<QVariant> TTableView::FullValue(int32_t column, int64_t row) const
{
  int64_t size = -1;
  {
    // The lock ends with this block because ReadRaw takes it again.
    const std::lock_guard lock(FLock);
    const std::optional<QVariant> value = ValueLocked(column, row);
    size = value ? CutSizeLocked(column, row) : -1;
    if (size < 0)
      return value;
  }
  QByteArray bytes;
  if (!ReadRaw(column, row, 0, size, bytes).isEmpty())
    return std::nullopt;
  return bytes;
}

// The first columns of a row with their full values, or nothing at all if one of them cannot be
// had. Each cut value costs a statement of its own.
std::optional<QVariantList> TTableView::StatementRow(int64_t row, int32_t columns) const
{
  QVariantList values;
  for (int32_t column = 0; column < columns; ++column) {
    std::optional<QVariant> value = FullValue(column, row);
    if (!value)
      return std::nullopt;
    values.append(std::move(*value));
  }
  return values;
}

void TTableView::SetPaging(bool usePages, int32_t pageRows)
{
  std::unique_lock lock(FLock);
  FUsePages = usePages;
  // At least one row a page, so that each page makes progress. The page returns to 0 because a
  // page number means other rows once the size changes.
  FPageRows = std::max(1, pageRows);
  FPage = 0;
  if (FOpen && FEdits.empty() && FAdded.isEmpty())
    RestartLocked(lock);
}

bool TTableView::UsesPages() const
{
  const std::lock_guard lock(FLock);
  return FUsePages;
}

int32_t TTableView::PageRows() const
{
  const std::lock_guard lock(FLock);
  return FPageRows;
}

int64_t TTableView::Page() const
{
  const std::lock_guard lock(FLock);
  return FPage;
}

bool TTableView::RowsFollowPage() const
{
  const std::lock_guard lock(FLock);
  // An unknown total counts as yes. On page 1 with 100 rows a page, a total of 200 gives no and
  // 201 gives yes.
  return FUsePages && (FTotalRows < 0 || FTotalRows > (FPage + 1) * FPageRows);
}

namespace {
const QString PendingEditsText = u"Save or cancel the changes first: the rows would move under them."_s;
}

// Goes to a page counted from 0, a negative one meaning the first. Pending edits are kept by row
// number and would land on other rows, so they block the move.
QString TTableView::SetPage(int64_t page)
{
  std::unique_lock lock(FLock);
  if (!FEdits.empty() || !FAdded.isEmpty())
    return PendingEditsText;
  FPage = std::max<int64_t>(0, page);
  return FOpen ? RestartLocked(lock) : QString();
}

// Sorts by a shown column or, with Default, returns to the key's order. The name is checked before
// anything changes, so a refusal leaves the old sort in place.
QString TTableView::SortBy(const QString& column, TColumnSortType order)
{
  std::unique_lock lock(FLock);
  if (!FEdits.empty() || !FAdded.isEmpty())
    return PendingEditsText;
  if (order != TColumnSortType::Default &&
      std::none_of(FColumns.begin(), FColumns.end(), [&](const TDatasetColumn& c) { return c.Name == column; }))
    return u"There is no column \"%1\" to sort by."_s.arg(column);
  FSortColumn = order == TColumnSortType::Default ? QString() : column;
  FSortOrder = order;
  return FOpen ? RestartLocked(lock) : QString();
}

TColumnSortType TTableView::SortOrderOf(const QString& column) const
{
  const std::lock_guard lock(FLock);
  return FSortColumn == column ? FSortOrder : TColumnSortType::Default;
}

QString TTableView::SortColumn() const
{
  const std::lock_guard lock(FLock);
  return FSortOrder == TColumnSortType::Default ? QString() : FSortColumn;
}

QString TTableView::SetFilters(const QList<TTableViewFilter>& filters)
{
  std::unique_lock lock(FLock);
  if (!FEdits.empty() || !FAdded.isEmpty())
    return PendingEditsText;
  // All filters are checked before they replace the old ones, so one unknown column leaves the
  // view as it was.
  for (const TTableViewFilter& filter : filters)
    if (std::none_of(FColumns.begin(), FColumns.end(),
                     [&](const TDatasetColumn& c) { return c.Name == filter.Column; }))
      return u"There is no column \"%1\" to filter by."_s.arg(filter.Column);
  FFilters = filters;
  return FOpen ? RestartLocked(lock) : QString();
}

QList<TTableViewFilter> TTableView::Filters() const
{
  const std::lock_guard lock(FLock);
  return FFilters;
}

// Reads the definition and the rows again. A closed view does nothing and reports no error.
QString TTableView::Refresh()
{
  std::unique_lock lock(FLock);
  if (!FOpen)
    return {};
  // The table may have changed since it was opened: its columns, its key and its binary
  // columns are read again before its rows.
  TDefinition definition;
  if (const QString error = ReadDefinitionLocked(lock, definition); !error.isEmpty())
    return u"The table \"%1\" could not be read again: %2"_s.arg(FSource.Table, error);
  if (definition != FDefinition) {
    // Applying a new definition drops the edits, so the refresh is refused while there are any and
    // the message names what changed.
    if (!FEdits.empty() || !FAdded.isEmpty())
      return u"The table \"%1\" has changed (%2): save or cancel the changes first."_s.arg(
        FSource.Table, DefinitionChange(FDefinition.Columns, definition.Columns));
    ApplyDefinitionLocked(definition);
  }
  return RestartLocked(lock);
}

} // namespace Engine
