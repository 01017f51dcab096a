/*
 * Reads the catalog of a MySQL or MariaDB server and turns its rows into the child objects of a
 * server, a schema or a table. The work has three stages: databases first, then the tables and
 * views of a schema, then the columns, indexes, keys, checks and triggers of its tables. The last
 * stage depends on the second, because it finds its tables among the schema's stored children and
 * reads back their engine and history period columns. Each stage runs its queries before it syncs
 * anything, so a failed query returns false with the stored children untouched.
 */
#include "sql/EngineMySqlObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineConnections.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QDateTime>
#include <QRegularExpression>

#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace My = MySqlProp;

QString MyText(const QVariant& value) { return value.toString(); }

// The kind comes from the type of the server object above the handle, so no query is needed. A
// server of another kind counts as MySQL in the two pickers below.
bool IsMariaDb(TDeverirHandle object)
{
  const TDeverirHandle server = ServerOf(object);
  return ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MariaDb;
}

// Object types differ between the two kinds, so a fetched object must get its type from here and
// not from a fixed table.
const DbType::TMySqlTypes& TypesOf(TDeverirHandle object)
{
  return IsMariaDb(object) ? DbType::MariaDbTypes : DbType::MySqlTypes;
}

// Property numbers that differ between the kinds come from here; those in My serve both. Take
// types and numbers for the same object, or values land under the other kind's numbers. A negative
// number in Only marks a property this kind does not have.
const TMySqlNumbers& NumbersOf(TDeverirHandle object) { return IsMariaDb(object) ? MariaDbNumbers : MySqlNumbers; }

// Any object below the server will do as the starting point, since only its server is used. The
// values fill the ? marks in order, so a caller that adds a condition to the text must add its
// value at the same place in the list.
bool MySqlCatalogQuery(TDeverirHandle object, const QString& sql, const QVariantList& values, TCatalogRows& rows,
                       QString& error)
{
  const TDeverirHandle server = ServerOf(object);
  return RunServerCatalogQuery(server, QString(), sql, values, rows, error);
}

// A column default as information_schema gives it: MariaDB quotes texts and writes NULL, MySQL
// gives the bare text and no row value for no default.
std::pair<TFieldDefault, QString> MySqlDefault(const QVariant& value, bool mariaDb)
{
  // The null test has to come first: a null value also converts to an empty text, which would then
  // be taken for an empty default.
  if (value.isNull())
    return {FieldDefaultNone, {}};
  const QString text = value.toString();
  // Only MariaDB writes the bare word for a NULL default. From MySQL the same four letters are a
  // real text default and go on to the last case.
  if (mariaDb && text == u"NULL"_s)
    return {FieldDefaultNull, {}};
  // An empty text default arrives as an empty value from MySQL and as two single quotes from
  // MariaDB; both mean the same.
  if (text.isEmpty() || text == u"''"_s)
    return {FieldDefaultEmpty, {}};
  // The text is passed on as the server gave it: a default of abc keeps its quotes from MariaDB
  // and has none from MySQL.
  return {FieldDefaultOthers, text};
}

// The table options CREATE_OPTIONS lists ("max_rows=10 pack_keys=1 partitioned"), by name in
// lower case; an option without a value stands for itself.
std::map<QString, QString> CreateOptionsOf(const QString& text)
{
  std::map<QString, QString> options;
  for (const QString& option : text.split(u' ', Qt::SkipEmptyParts)) {
    const qsizetype equals = option.indexOf(u'=');
    // Without an equals sign the index is -1, and left(-1) returns the whole text, so
    // "partitioned" becomes both key and value. "max_rows=10" gives the key max_rows and the value
    // 10. Keys are in lower case, so lookups must be too.
    options[option.left(equals).toLower()] = equals < 0 ? option : option.mid(equals + 1);
  }
  return options;
}

// What only a table's definition (SHOW CREATE TABLE) says of it: the hash function its KEY
// partitioning and subpartitioning state, the columns a system-versioned table's history period
// runs between, and where an NDB table and each of its columns keep their values.
struct TTableDefinition {
  // Each text stays empty when the definition does not state it or was not asked for.
  QString KeyAlgorithm, SubKeyAlgorithm, PeriodStart, PeriodEnd, Storage;
  // By column: its COLUMN_FORMAT and STORAGE.
  std::map<QString, std::pair<QString, QString>> Columns;
};

// A backquoted name as the server writes it, its doubled backquotes single again.
QString Unquoted(const QString& quoted) { return quoted.mid(1, quoted.size() - 2).replace(u"``"_s, u"`"_s); }

// A table option's value without the quotes the server may write around it.
QString Dequoted(const QString& value)
{
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // one, and keeps front() off an empty text. 'zlib' in either kind of quotes becomes zlib.
  const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
  return quoted ? value.mid(1, value.size() - 2) : value;
}

// A text property of a fetched object as it stands.
QString StoredText(TDeverirHandle object, int32_t property)
{
  // A negative number means this kind of server lacks the property; the answer is then an empty
  // text without a read. A missing value and one that is not a text give the same.
  const std::optional<TPropertyValue> value = property < 0 ? std::nullopt : ReadObjectProperty(object, property);
  const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

// Picks the facts out of the definition with patterns instead of parsing the SQL. A pattern that
// does not match captures an empty text, which is how a missing clause is reported.
TTableDefinition ParseTableDefinition(const QString& ddl)
{
  // The lookbehind stops this from matching inside SUBPARTITION BY. Without it a table partitioned
  // by RANGE and subpartitioned by KEY would report the subpartitions' algorithm as its own.
  static const QRegularExpression key(uR"((?<!SUB)PARTITION BY (?:LINEAR )?KEY ALGORITHM\s*=\s*(\d))"_s);
  static const QRegularExpression subKey(uR"(SUBPARTITION BY (?:LINEAR )?KEY ALGORITHM\s*=\s*(\d))"_s);
  // Inside a name a doubled backquote is consumed as a pair, so a name such as `a``b` is captured
  // whole and does not end at its first inner backquote.
  static const QRegularExpression period(uR"(PERIOD FOR SYSTEM_TIME \((`(?:[^`]|``)+`), (`(?:[^`]|``)+`)\))"_s);
  // Only column lines begin with a backquoted name; lines for keys and constraints begin with a
  // keyword and so do not match.
  static const QRegularExpression column(uR"(^\s*(`(?:[^`]|``)+`) )"_s);
  static const QRegularExpression format(uR"(\bCOLUMN_FORMAT (FIXED|DYNAMIC|DEFAULT)\b)"_s);
  static const QRegularExpression storage(uR"(\bSTORAGE (DISK|MEMORY|DEFAULT)\b)"_s);
  TTableDefinition definition;
  definition.KeyAlgorithm = key.match(ddl).captured(1);
  definition.SubKeyAlgorithm = subKey.match(ddl).captured(1);
  if (const QRegularExpressionMatch found = period.match(ddl); found.hasMatch()) {
    definition.PeriodStart = Unquoted(found.captured(1));
    definition.PeriodEnd = Unquoted(found.captured(2));
  }
  // The column lines stand between the first line and the one that closes the list, ") ENGINE=...".
  const QStringList lines = ddl.split(u'\n');
  // The first line, which holds CREATE TABLE and the table's name, is skipped.
  for (const QString& line : lines.mid(1)) {
    // The table's own STORAGE is read from the closing line alone, so that a column's STORAGE
    // clause is not mistaken for it. Stopping here also keeps the partition lines that may follow
    // out of the column search.
    if (line.startsWith(u')')) {
      definition.Storage = storage.match(line).captured(1);
      break;
    }
    // A column without either clause still gets an entry, with two empty texts.
    if (const QRegularExpressionMatch name = column.match(line); name.hasMatch())
      definition.Columns[Unquoted(name.captured(1))] = {format.match(line).captured(1),
                                                        storage.match(line).captured(1)};
  }
  return definition;
}

// Asks the server for one table's definition and parses it. The names are quoted into the text
// because identifiers cannot be bound as values.
bool ShowCreateTable(TDeverirHandle schema, const QString& table, TTableDefinition& definition, QString& error)
{
  TCatalogRows rows;
  if (!MySqlCatalogQuery(schema,
                         u"SHOW CREATE TABLE %1.%2"_s.arg(QuoteIdentifier(ObjectNameOf(schema), TConnectionKind::MySql),
                                                          QuoteIdentifier(table, TConnectionKind::MySql)),
                         {}, rows, error))
    return false;
  // The definition is the second column of the single row, after the table's name. An answer
  // without it leaves an empty definition and still counts as success.
  definition = rows.empty() || rows.front().size() < 2 ? TTableDefinition{} : ParseTableDefinition(MyText(rows.front()[1]));
  return true;
}

// Only a table partitioned by KEY, a system-versioned one and an NDB one say more in their
// definition than the catalog's tables do.
bool DefinitionSaysMore(const QString& tableType, const QString& engine, const QString& by, const QString& subBy)
{
  // This spares the other tables a query each. Searching for KEY inside the method also finds
  // LINEAR KEY, and the prefix test on the engine also finds ndbcluster.
  return tableType == u"SYSTEM VERSIONED"_s || by.contains(u"KEY"_s) || subBy.contains(u"KEY"_s) ||
         engine.startsWith(u"ndb"_s, Qt::CaseInsensitive);
}

// The hash function of a KEY partitioning: the one its definition states, else the server's
// default, 2; none for another method.
QString KeyAlgorithm(const QString& method, const QString& stated)
{
  // For example, LINEAR KEY with nothing stated gives 2, KEY with 1 stated gives 1, and HASH or an
  // unpartitioned table gives an empty text.
  if (!method.contains(u"KEY"_s))
    return QString();
  return stated.isEmpty() ? u"2"_s : stated;
}

// A column type as MariaDB writes it, its attributes in version comments ("varchar(10)
// /*M!100301 COMPRESSED*/") written plainly.
QString PlainColumnType(QString type)
{
  // The lazy group ends at the first closing mark, so two version comments in one type are
  // unwrapped separately. The example above becomes "varchar(10) COMPRESSED".
  static const QRegularExpression versioned(uR"(/\*M?!\d+ (.*?)\s*\*/)"_s);
  return type.replace(versioned, u"\\1"_s);
}

// The spatial reference system of each spatial column of the schema, by table and column: MySQL
// gives it with the column (SRS_ID, where the server has it), MariaDB in its list of geometry
// columns.
bool SpatialReferences(TDeverirHandle schema, bool mariaDb, const QVariantList& values, const QString& only,
                       std::map<std::pair<QString, QString>, int64_t>& srids, QString& error)
{
  TCatalogRows rows;
  // Naming a column the server does not have would fail the whole query, so the catalog is first
  // asked whether its own COLUMNS table has SRS_ID.
  if (!mariaDb) {
    if (!MySqlCatalogQuery(schema,
                           u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'information_schema' "
                           "AND TABLE_NAME = 'COLUMNS' AND COLUMN_NAME = 'SRS_ID'"_s,
                           {}, rows, error))
      return false;
    // A server without SRS_ID is no error: the map stays empty, and the caller then records -1 for
    // each column.
    if (rows.empty() || rows.front()[0].toInt() == 0)
      return true;
  }
  // The values are the caller's list, the schema and then the table if there is one. The argument
  // only decides whether the text has the second mark, so it must be empty exactly when the list
  // holds the schema alone.
  const QString sql =
    mariaDb ? u"SELECT G_TABLE_NAME, G_GEOMETRY_COLUMN, SRID FROM information_schema.GEOMETRY_COLUMNS "
              "WHERE G_TABLE_SCHEMA = ?%1"_s.arg(only.isEmpty() ? QString() : u" AND G_TABLE_NAME = ?"_s)
            : u"SELECT TABLE_NAME, COLUMN_NAME, SRS_ID FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
              "AND SRS_ID IS NOT NULL%1"_s.arg(only.isEmpty() ? QString() : u" AND TABLE_NAME = ?"_s);
  if (!MySqlCatalogQuery(schema, sql, values, rows, error))
    return false;
  for (const TCatalogRow& row : rows)
    srids[{MyText(row[0]), MyText(row[1])}] = row[2].toLongLong();
  return true;
}

// The partitioning of one table: its method and expression, and those of its subpartitions,
// with how many there are of each.
struct TMySqlPartitioning {
  // Empty texts and zero counts stand for a table that is not partitioned.
  QString By, ByExpr, SubBy, SubByExpr;
  uint32_t Partitions = 0, SubPartitions = 0;
};

} // namespace

// Lists the server's schemas with their default character set and collation, and stores them as
// the server's children. The notice is posted only after the sync, so a failed query announces
// nothing.
bool FetchMySqlDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  TCatalogRows rows;
  if (!MySqlCatalogQuery(server,
                         u"SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME "
                         "FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME"_s,
                         {}, rows, error))
    return false;
  const int32_t type = TypesOf(server).Schema;
  TFetchedList schemas;
  for (const TCatalogRow& row : rows)
    schemas.push_back(
      {MyText(row[0]), type, {{My::SchemaCharset, MyText(row[1])}, {My::SchemaCollation, MyText(row[2])}}});
  SyncChildren(context, server, ServerChildrenPropertyOf(server), schemas);
  PostObjectListFetched(context, "ServerObjectListFetched", server, type);
  return true;
}

// Runs four catalog queries, indexes the partition and collation rows by name, and then builds one
// entry per table and view. Some tables need a further query for their definition; if one of these
// fails, the whole fetch ends before either list is synced.
bool FetchMySqlSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  const DbType::TMySqlTypes& types = TypesOf(schema);
  const TMySqlNumbers& numbers = NumbersOf(schema);
  TCatalogRows tableRows, viewRows, partitionRows, collationRows;
  // The chain stops at the first query that fails, so the error is that query's. Rows are read by
  // position below, so the order of the selected columns must stay in step with the row indexes.
  // PARTITIONS also has a row with a null partition name for each unpartitioned table, which the
  // condition drops.
  if (!MySqlCatalogQuery(
        schema,
        u"SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_ROWS, AVG_ROW_LENGTH, DATA_LENGTH, MAX_DATA_LENGTH, "
        "INDEX_LENGTH, DATA_FREE, AUTO_INCREMENT, CREATE_TIME, UPDATE_TIME, CHECK_TIME, TABLE_COLLATION, "
        "CREATE_OPTIONS, TABLE_COMMENT, ROW_FORMAT FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME"_s,
        {ObjectNameOf(schema)}, tableRows, error) ||
      !MySqlCatalogQuery(schema,
                         u"SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, IS_UPDATABLE, DEFINER, SECURITY_TYPE "
                         "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"_s,
                         {ObjectNameOf(schema)}, viewRows, error) ||
      !MySqlCatalogQuery(schema,
                         u"SELECT TABLE_NAME, PARTITION_METHOD, PARTITION_EXPRESSION, SUBPARTITION_METHOD, "
                         "SUBPARTITION_EXPRESSION, COUNT(DISTINCT PARTITION_NAME), COUNT(SUBPARTITION_NAME) "
                         "FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA = ? AND PARTITION_NAME IS NOT NULL "
                         "GROUP BY TABLE_NAME, PARTITION_METHOD, PARTITION_EXPRESSION, SUBPARTITION_METHOD, "
                         "SUBPARTITION_EXPRESSION"_s,
                         {ObjectNameOf(schema)}, partitionRows, error) ||
      !MySqlCatalogQuery(schema,
                         u"SELECT COLLATION_NAME, CHARACTER_SET_NAME FROM information_schema.COLLATIONS"_s, {},
                         collationRows, error))
    return false;
  std::map<QString, TMySqlPartitioning> partitioning;
  for (const TCatalogRow& row : partitionRows) {
    // Subpartitions are counted per partition: the count over all of them divides by the partitions.
    const uint32_t partitions = row[5].toUInt();
    // With 4 partitions of 2 subpartitions each, the catalog has 8 rows: 4 distinct partition
    // names and 8 subpartition names, so 8 / 4 = 2. Without subpartitions their names are null and
    // not counted, which gives 0.
    partitioning[MyText(row[0])] = {MyText(row[1]), MyText(row[2]).trimmed(), MyText(row[3]),
                                    MyText(row[4]).trimmed(), partitions,
                                    partitions == 0 ? 0 : row[6].toUInt() / partitions};
  }
  // TABLES gives only a table's collation, so its character set is looked up through this map.
  std::map<QString, QString> charsetOf;
  for (const TCatalogRow& row : collationRows)
    charsetOf[MyText(row[0])] = MyText(row[1]);
  // A time the server does not know is null and becomes an empty text.
  const auto time = [](const QVariant& value) {
    return value.isNull() ? QString() : value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  };
  TFetchedList tables, views;
  for (const TCatalogRow& row : tableRows) {
    // TABLES also lists views, which come from their own query below, and other kinds of entries
    // that are not kept as tables.
    if (MyText(row[1]) != u"BASE TABLE"_s && MyText(row[1]) != u"SYSTEM VERSIONED"_s)
      continue;
    const std::map<QString, QString> options = CreateOptionsOf(MyText(row[14]));
    // An option that is not listed gives an empty text, which the conversions below turn into 0 or
    // false.
    const auto option = [&](const char* name) {
      const auto found = options.find(QString::fromLatin1(name));
      return found == options.end() ? QString() : found->second;
    };
    // For an unpartitioned table the lookup creates an empty entry, with no methods and zero
    // counts.
    const TMySqlPartitioning parts = partitioning[MyText(row[0])];
    TTableDefinition definition;
    if (DefinitionSaysMore(MyText(row[1]), MyText(row[2]), parts.By, parts.SubBy) &&
        !ShowCreateTable(schema, MyText(row[0]), definition, error))
      return false;
    const bool versioned = MyText(row[1]) == u"SYSTEM VERSIONED"_s;
    // The casts choose which type the property value holds, so a change to one changes the stored
    // type and not just its range. Null numbers, such as the next auto-increment value of a table
    // without one, become 0.
    tables.push_back({MyText(row[0]),
                      types.Table,
                      {{My::TableEngine, MyText(row[2])},
                       {numbers.TableRows, uint64_t(row[3].toULongLong())},
                       {My::TableAvgRowLength, uint64_t(row[4].toULongLong())},
                       {numbers.TableDataLength, uint64_t(row[5].toULongLong())},
                       {numbers.TableMaxDataLength, uint64_t(row[6].toULongLong())},
                       {numbers.TableIndexLength, uint64_t(row[7].toULongLong())},
                       {numbers.TableDataFree, uint64_t(row[8].toULongLong())},
                       {My::TableAutoIncrement, uint64_t(row[9].toULongLong())},
                       {numbers.TableCreateTime, time(row[10])},
                       {numbers.TableUpdateTime, time(row[11])},
                       {numbers.TableCheckTime, time(row[12])},
                       {My::TableCollation, MyText(row[13])},
                       {numbers.TableCreateOptions, MyText(row[14])},
                       {My::TableComment, MyText(row[15])},
                       {numbers.TableRowFormat, MyText(row[16])},
                       {My::TableCharacterSet, charsetOf[MyText(row[13])]},
                       {My::TableChecksum, option("checksum") == u"1"_s},
                       {numbers.TableDelayKeyWrite, option("delay_key_write") == u"1"_s},
                       {numbers.TableKeyBlockSize, uint64_t(option("key_block_size").toULongLong())},
                       {numbers.TableMaxRows, uint64_t(option("max_rows").toULongLong())},
                       {numbers.TableMinRows, uint64_t(option("min_rows").toULongLong())},
                       {numbers.TablePackKeys, option("pack_keys")},
                       {numbers.TableStatsAutoRecalc, option("stats_auto_recalc")},
                       {numbers.TableStatsPersistent, option("stats_persistent")},
                       {numbers.TableStatsSamplePages, uint32_t(option("stats_sample_pages").toUInt())},
                       {numbers.TablePartitionBy, parts.By},
                       {numbers.TablePartitionByExpr, parts.ByExpr},
                       {numbers.TablePartitions, parts.Partitions},
                       {numbers.TableSubPartitionBy, parts.SubBy},
                       {numbers.TableSubPartitionByExpr, parts.SubByExpr},
                       {numbers.TableSubPartitions, parts.SubPartitions},
                       {numbers.TablePartitionKeyAlgorithm, KeyAlgorithm(parts.By, definition.KeyAlgorithm)},
                       {numbers.TableSubPartitionKeyAlgorithm, KeyAlgorithm(parts.SubBy, definition.SubKeyAlgorithm)}}});
    const TMySqlNumbers::TOwn& only = numbers.Only;
    // This refers to the entry just added and is valid only until the next one is pushed, so it
    // must not be kept beyond this round of the loop.
    std::map<int32_t, TPropertyValue>& values = tables.back().Values;
    // Skips the properties this kind of server does not have, which would otherwise be stored
    // under a negative number.
    const auto own = [&](int32_t number, const TPropertyValue& value) {
      if (number >= 0)
        values[number] = value;
    };
    own(only.TableCompression, Dequoted(option("compression")));
    own(only.TableStorage, definition.Storage);
    own(only.TableSystemVersioningEnabled, versioned);
    own(only.TableSystemVersioningStartColumn, definition.PeriodStart);
    own(only.TableSystemVersioningEndColumn, definition.PeriodEnd);
  }
  for (const TCatalogRow& row : viewRows)
    views.push_back({MyText(row[0]),
                     types.View,
                     {{My::ViewDefinition, MyText(row[1])},
                      {My::ViewCheckOption, MyText(row[2])},
                      {My::ViewIsUpdatable, MyText(row[3]) == u"YES"_s},
                      {My::ViewDefiner, MyText(row[4])},
                      {My::ViewSecurity, MyText(row[5])}}});
  SyncChildren(context, schema, numbers.SchemaTables, tables);
  SyncChildren(context, schema, numbers.SchemaViews, views);
  // Tables and views are announced separately, each by its type, after both lists are in place.
  PostObjectListFetched(context, "SchemaObjectListFetched", schema, types.Table);
  PostObjectListFetched(context, "SchemaObjectListFetched", schema, types.View);
  return true;
}

// Reads the details of one table, or of the schema's stored tables when onlyTable is null. Rows
// are gathered per table name first and synced at the end. The schema's objects must have been
// fetched before, since rows of a table that is not among its children are dropped.
bool FetchMySqlTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable, QString& error)
{
  const bool mariaDb = IsMariaDb(schema);
  const DbType::TMySqlTypes& types = TypesOf(schema);
  const TMySqlNumbers& numbers = NumbersOf(schema);
  QVariantList values{ObjectNameOf(schema)};
  // Adds the condition on the table together with its mark; the matching value is appended to the
  // list just below. Both depend on onlyTable, so marks and values agree in number. The column is
  // passed in because some queries need an alias before it.
  const auto only = [&](const char* column) {
    return onlyTable ? u" AND %1 = ?"_s.arg(QString::fromLatin1(column)) : QString();
  };
  if (onlyTable)
    values.append(ObjectNameOf(onlyTable));
  TCatalogRows columnRows, indexRows, keyRows, checkRows, triggerRows;
  // MariaDB names the table in CHECK_CONSTRAINTS itself. MySQL does not, so there the table comes
  // from TABLE_CONSTRAINTS, joined by schema and constraint name.
  const QString checks =
    mariaDb ? u"SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
              "WHERE CONSTRAINT_SCHEMA = ?%1 ORDER BY TABLE_NAME, CONSTRAINT_NAME"_s.arg(only("TABLE_NAME"))
            : u"SELECT t.TABLE_NAME, c.CONSTRAINT_NAME, c.CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS c "
              "JOIN information_schema.TABLE_CONSTRAINTS t ON t.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA "
              "AND t.CONSTRAINT_NAME = c.CONSTRAINT_NAME AND t.CONSTRAINT_TYPE = 'CHECK' "
              "WHERE c.CONSTRAINT_SCHEMA = ?%1 ORDER BY t.TABLE_NAME, c.CONSTRAINT_NAME"_s.arg(only("t.TABLE_NAME"));
  // The sort orders matter: the loops below join neighbouring rows into one index or one key, and
  // the position columns keep the fields in their declared order. The join with
  // REFERENTIAL_CONSTRAINTS leaves only foreign keys, as KEY_COLUMN_USAGE also lists primary and
  // unique ones.
  if (!MySqlCatalogQuery(schema,
                         u"SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                         "NUMERIC_SCALE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_COMMENT, COLUMN_TYPE, EXTRA, "
                         "CHARACTER_SET_NAME, COLLATION_NAME, GENERATION_EXPRESSION FROM information_schema.COLUMNS "
                         "WHERE TABLE_SCHEMA = ?%1 ORDER BY TABLE_NAME, ORDINAL_POSITION"_s.arg(only("TABLE_NAME")),
                         values, columnRows, error) ||
      !MySqlCatalogQuery(schema,
                         u"SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, SUB_PART, COLLATION, INDEX_TYPE "
                         "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ?%1 "
                         "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"_s.arg(only("TABLE_NAME")),
                         values, indexRows, error) ||
      !MySqlCatalogQuery(
        schema,
        u"SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, "
        "k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE FROM information_schema.KEY_COLUMN_USAGE k "
        "JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
        "AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
        "WHERE k.TABLE_SCHEMA = ?%1 ORDER BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION"_s.arg(
          only("k.TABLE_NAME")),
        values, keyRows, error) ||
      !MySqlCatalogQuery(schema, checks, values, checkRows, error) ||
      !MySqlCatalogQuery(
        schema,
        u"SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT "
        "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?%1 "
        "ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER"_s.arg(only("EVENT_OBJECT_TABLE")),
        values, triggerRows, error))
    return false;

  std::map<std::pair<QString, QString>, int64_t> srids;
  if (!SpatialReferences(schema, mariaDb, values, onlyTable ? ObjectNameOf(onlyTable) : QString(), srids, error))
    return false;

  std::map<QString, TDeverirHandle> tables;
  for (const TDeverirHandle table : ChildrenOf(schema, numbers.SchemaTables))
    if (!onlyTable || table == onlyTable)
      tables[ObjectNameOf(table)] = table;
  // What is gathered for one table before anything is synced. IndexFields is keyed by index name,
  // as the fields can be attached only once their index has a handle.
  struct TDetails {
    TFetchedList Fields, Indexes, ForeignKeys, Checks, Triggers, PrimaryKey;
    std::map<QString, TFetchedList> IndexFields;
    // The columns of the history period, and what an NDB table's definition says of its columns.
    QString PeriodStart, PeriodEnd;
    TTableDefinition Definition;
  };
  std::map<QString, TDetails> details;
  const TMySqlNumbers::TOwn& kindOnly = numbers.Only;
  // Each table gets its entry here, even if no row follows, so a table without triggers, for
  // example, still has an empty trigger list synced at the end.
  for (const auto& [name, table] : tables) {
    TDetails& of = details[name];
    // These were stored by FetchMySqlSchemaObjects from the table's definition. They are empty for
    // a table without a stated period and on a server kind without the property.
    of.PeriodStart = StoredText(table, kindOnly.TableSystemVersioningStartColumn);
    of.PeriodEnd = StoredText(table, kindOnly.TableSystemVersioningEndColumn);
    // The definition is requested only if this kind has a property to hold the column format and
    // the table's engine is NDB, which avoids a query for each other table.
    if (kindOnly.FieldColumnFormat >= 0 && StoredText(table, My::TableEngine).startsWith(u"ndb"_s, Qt::CaseInsensitive) &&
        !ShowCreateTable(schema, name, of.Definition, error))
      return false;
  }
  // Gives null for a table without an entry. That happens in normal use: COLUMNS also lists the
  // columns of views.
  const auto detailsOf = [&](const QVariant& table) -> TDetails* {
    const auto it = details.find(MyText(table));
    return it == details.end() ? nullptr : &it->second;
  };

  for (const TCatalogRow& row : columnRows) {
    TDetails* of = detailsOf(row[0]);
    if (!of)
      continue;
    const auto [defaultType, defaultValue] = MySqlDefault(row[7], mariaDb);
    const QString columnType = PlainColumnType(MyText(row[9]));
    const QString extra = MyText(row[10]);
    // The character length is set for text and binary types, and the numeric precision for
    // numbers. So varchar(20) gets length 20, decimal(10,2) gets length 10 and 2 decimals, and a
    // date gets -1 for both.
    const bool isText = !row[3].isNull();
    const QString name = MyText(row[1]);
    // The columns of a history period are generated by the server as rows change, not from an
    // expression of the row.
    const bool periodStart = name == of->PeriodStart, periodEnd = name == of->PeriodEnd;
    // True for stored generated columns as well as virtual ones; the virtual type property tells
    // the two apart. On a table without a period the period names are empty and match no column.
    const bool isVirtual = !periodStart && !periodEnd &&
                           (extra.contains(u"VIRTUAL"_s, Qt::CaseInsensitive) ||
                            extra.contains(u"STORED"_s, Qt::CaseInsensitive));
    // The values of an enum or set are cut out of its type: enum('a','b') loses everything up to
    // the first bracket and then its last character, leaving 'a','b' with the quotes.
    of->Fields.push_back(
      {MyText(row[1]),
       types.TableField,
       {{My::FieldType, MyText(row[2])},
        {DbProp::FormattedType, columnType},
        {My::FieldLength, isText            ? int32_t(row[3].toLongLong())
                          : row[4].isNull() ? -1
                                            : row[4].toInt()},
        {My::FieldDecimals, row[5].isNull() ? -1 : row[5].toInt()},
        {My::FieldIsUnsigned, columnType.contains(u"unsigned"_s)},
        {My::FieldIsZeroFill, columnType.contains(u"zerofill"_s)},
        {My::FieldIsOnUpdateCurrentTimestamp, extra.contains(u"on update current_timestamp"_s, Qt::CaseInsensitive)},
        {My::FieldIsInvisible, extra.contains(u"INVISIBLE"_s, Qt::CaseInsensitive)},
        {numbers.FieldIsGeneratedAlways, isVirtual},
        {numbers.FieldVirtualType, !isVirtual                                              ? QString()
                                   : extra.contains(u"STORED"_s, Qt::CaseInsensitive) ? u"STORED"_s
                                                                                      : u"VIRTUAL"_s},
        {My::FieldIsNullable, MyText(row[6]) == u"YES"_s},
        {My::FieldDefaultType, int32_t(defaultType)},
        {My::FieldDefault, defaultValue},
        {My::FieldComment, MyText(row[8])},
        {My::FieldIsAutoIncrement, extra.contains(u"auto_increment"_s, Qt::CaseInsensitive)},
        {My::FieldSetEnumValues, columnType.startsWith(u"enum("_s) || columnType.startsWith(u"set("_s)
                                   ? columnType.mid(columnType.indexOf(u'(') + 1).chopped(1)
                                   : QString()},
        {numbers.FieldCharset, MyText(row[11])},
        {numbers.FieldCollation, MyText(row[12])},
        {numbers.FieldIsVirtual, isVirtual},
        {numbers.FieldVirtualExpression, isVirtual ? MyText(row[13]) : QString()}}});
    std::map<int32_t, TPropertyValue>& fieldValues = of->Fields.back().Values;
    const auto srid = srids.find({MyText(row[0]), name});
    // 0 is a valid reference system, so -1 marks a column without one.
    fieldValues[numbers.FieldSRID] = srid == srids.end() ? int64_t(-1) : srid->second;
    const auto own = [&](int32_t number, const TPropertyValue& value) {
      if (number >= 0)
        fieldValues[number] = value;
    };
    // A column the definition does not mention, or a table whose definition was not requested,
    // gives two empty texts.
    const std::pair<QString, QString> kept = of->Definition.Columns[name];
    own(kindOnly.FieldColumnFormat, kept.first);
    own(kindOnly.FieldStorage, kept.second);
    own(kindOnly.FieldIsSystemVersioningStartColumn, periodStart);
    own(kindOnly.FieldIsSystemVersioningEndColumn, periodEnd);
    own(kindOnly.FieldIsWithoutSystemVersioning, extra.contains(u"WITHOUT SYSTEM VERSIONING"_s, Qt::CaseInsensitive));
  }
  // One round handles one index: the inner loop walks the rows that share its table and name. An
  // index over a and b has two rows and becomes one entry with two fields. The first row always
  // matches itself, so next moves on and the loop ends.
  for (size_t i = 0; i < indexRows.size();) {
    const TCatalogRow& first = indexRows[i];
    TDetails* of = detailsOf(first[0]);
    TTextList columns;
    size_t next = i;
    for (; next < indexRows.size() && indexRows[next][0] == first[0] && indexRows[next][1] == first[1]; ++next) {
      columns.push_back(MyText(indexRows[next][3]));
      // Rows of an unknown table are still walked, to get past them, but not kept. A null SUB_PART
      // means the whole column is indexed and gives -1. The order is 2 for a descending field and
      // 1 for anything else, including an index without an order.
      if (of)
        of->IndexFields[MyText(first[1])].push_back(
          {MyText(indexRows[next][3]),
           types.IndexField,
           {{My::IndexFieldKeyLength, indexRows[next][4].isNull() ? -1 : indexRows[next][4].toInt()},
            {My::IndexFieldOrder, MyText(indexRows[next][5]) == u"D"_s ? 2 : 1}}});
    }
    if (of) {
      // The primary key is recorded twice, as a key object with its columns and, like the other
      // indexes, in the index list.
      if (MyText(first[1]) == u"PRIMARY"_s)
        of->PrimaryKey.push_back(
          {u"PRIMARY"_s, types.PrimaryKey, {{DbProp::KeyTable, MyText(first[0])}, {DbProp::KeyFields, columns}}});
      of->Indexes.push_back({MyText(first[1]),
                             types.Index,
                             {{DbProp::KeyTable, MyText(first[0])},
                              {DbProp::KeyIsUnique, first[2].toInt() == 0},
                              {DbProp::KeyDefinition, MyText(first[6])}}});
    }
    i = next;
  }
  // Grouped like the indexes. Both lists grow by one per row, so from and to stay paired: the
  // column at one position refers to the column at the same position in the other list.
  for (size_t i = 0; i < keyRows.size();) {
    const TCatalogRow& first = keyRows[i];
    TTextList from, to;
    size_t next = i;
    for (; next < keyRows.size() && keyRows[next][0] == first[0] && keyRows[next][1] == first[1]; ++next) {
      from.push_back(MyText(keyRows[next][2]));
      to.push_back(MyText(keyRows[next][4]));
    }
    if (TDetails* of = detailsOf(first[0]))
      of->ForeignKeys.push_back({MyText(first[1]),
                                 types.ForeignKey,
                                 {{DbProp::KeyTable, MyText(first[0])},
                                  {DbProp::KeyFields, from},
                                  {DbProp::KeyReferencedTable, MyText(first[3])},
                                  {DbProp::KeyReferencedFields, to},
                                  {DbProp::KeyOnUpdate, MyText(first[5])},
                                  {DbProp::KeyOnDelete, MyText(first[6])}}});
    i = next;
  }
  for (const TCatalogRow& row : checkRows)
    if (TDetails* of = detailsOf(row[0]))
      of->Checks.push_back({MyText(row[1]), types.Check, {{My::CheckExpression, MyText(row[2])}}});
  // Rows come in ACTION_ORDER within a table, and the list keeps that order.
  for (const TCatalogRow& row : triggerRows)
    if (TDetails* of = detailsOf(row[0]))
      of->Triggers.push_back({MyText(row[1]),
                              types.Trigger,
                              {{numbers.TriggerTableName, MyText(row[0])},
                               {numbers.TriggerTime, MyText(row[2])},
                               {numbers.TriggerEvent, MyText(row[3])},
                               {numbers.TriggerBody, MyText(row[4])}}});

  // From here on nothing is queried, so no error can leave part of the tables updated and the rest
  // not.
  for (auto& [name, of] : details) {
    const TDeverirHandle table = tables[name];
    SyncChildren(context, table, My::TableFields, of.Fields);
    // Indexes go first because their fields are children of the returned handles. The handles are
    // taken to stand in the order of the list passed in, so indexes[i] belongs to of.Indexes[i].
    const std::vector<TDeverirHandle> indexes = SyncChildren(context, table, My::TableIndexes, of.Indexes);
    for (size_t i = 0; i < indexes.size(); ++i)
      SyncChildren(context, indexes[i], DbProp::KeyFields, of.IndexFields[of.Indexes[i].Name]);
    SyncChildren(context, table, My::TableForeignKeys, of.ForeignKeys);
    SyncChildren(context, table, My::TableChecks, of.Checks);
    SyncChildren(context, table, My::TableTriggers, of.Triggers);
    const std::vector<TDeverirHandle> key = SyncChildren(context, table, My::TableOwned, of.PrimaryKey);
    // The key object is owned through one property and referred to through another, so it must be
    // synced before the reference can be written. A table without a primary key gets 0, which also
    // clears an earlier reference.
    WriteObjectValue(table, My::TablePrimaryKey, THandleRef{key.empty() ? 0 : key.front()});
    // Sent once per table and only with the type for columns, after the other lists and the key
    // are in place too.
    PostObjectListFetched(context, "TableObjectListFetched", table, types.TableField);
  }
  return true;
}

} // namespace Engine
