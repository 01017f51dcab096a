#include "sql/EngineMySqlObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QDateTime>

#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace My = MySqlProp;

QString MyText(const QVariant& value) { return value.toString(); }

bool IsMariaDb(TDeverirHandle object)
{
  const TDeverirHandle server = ServerOf(object);
  return ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MariaDb;
}

const DbType::TMySqlTypes& TypesOf(TDeverirHandle object)
{
  return IsMariaDb(object) ? DbType::MariaDbTypes : DbType::MySqlTypes;
}

const TMySqlNumbers& NumbersOf(TDeverirHandle object) { return IsMariaDb(object) ? MariaDbNumbers : MySqlNumbers; }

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
  if (value.isNull())
    return {FieldDefaultNone, {}};
  const QString text = value.toString();
  if (mariaDb && text == u"NULL"_s)
    return {FieldDefaultNull, {}};
  if (text.isEmpty() || text == u"''"_s)
    return {FieldDefaultEmpty, {}};
  return {FieldDefaultOthers, text};
}

// The table options CREATE_OPTIONS lists ("max_rows=10 pack_keys=1 partitioned"), by name in
// lower case; an option without a value stands for itself.
std::map<QString, QString> CreateOptionsOf(const QString& text)
{
  std::map<QString, QString> options;
  for (const QString& option : text.split(u' ', Qt::SkipEmptyParts)) {
    const qsizetype equals = option.indexOf(u'=');
    options[option.left(equals).toLower()] = equals < 0 ? option : option.mid(equals + 1);
  }
  return options;
}

// The partitioning of one table: its method and expression, and those of its subpartitions,
// with how many there are of each.
struct TMySqlPartitioning {
  QString By, ByExpr, SubBy, SubByExpr;
  uint32_t Partitions = 0, SubPartitions = 0;
};

} // namespace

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

bool FetchMySqlSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  const DbType::TMySqlTypes& types = TypesOf(schema);
  const TMySqlNumbers& numbers = NumbersOf(schema);
  TCatalogRows tableRows, viewRows, partitionRows, collationRows;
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
    partitioning[MyText(row[0])] = {MyText(row[1]), MyText(row[2]).trimmed(), MyText(row[3]),
                                    MyText(row[4]).trimmed(), partitions,
                                    partitions == 0 ? 0 : row[6].toUInt() / partitions};
  }
  std::map<QString, QString> charsetOf;
  for (const TCatalogRow& row : collationRows)
    charsetOf[MyText(row[0])] = MyText(row[1]);
  const auto time = [](const QVariant& value) {
    return value.isNull() ? QString() : value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  };
  TFetchedList tables, views;
  for (const TCatalogRow& row : tableRows) {
    if (MyText(row[1]) != u"BASE TABLE"_s && MyText(row[1]) != u"SYSTEM VERSIONED"_s)
      continue;
    const std::map<QString, QString> options = CreateOptionsOf(MyText(row[14]));
    const auto option = [&](const char* name) {
      const auto found = options.find(QString::fromLatin1(name));
      return found == options.end() ? QString() : found->second;
    };
    const TMySqlPartitioning parts = partitioning[MyText(row[0])];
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
                       {numbers.TableSubPartitions, parts.SubPartitions}}});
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
  PostObjectListFetched(context, "SchemaObjectListFetched", schema, types.Table);
  PostObjectListFetched(context, "SchemaObjectListFetched", schema, types.View);
  return true;
}

bool FetchMySqlTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable, QString& error)
{
  const bool mariaDb = IsMariaDb(schema);
  const DbType::TMySqlTypes& types = TypesOf(schema);
  const TMySqlNumbers& numbers = NumbersOf(schema);
  QVariantList values{ObjectNameOf(schema)};
  const auto only = [&](const char* column) {
    return onlyTable ? u" AND %1 = ?"_s.arg(QString::fromLatin1(column)) : QString();
  };
  if (onlyTable)
    values.append(ObjectNameOf(onlyTable));
  TCatalogRows columnRows, indexRows, keyRows, checkRows, triggerRows;
  const QString checks =
    mariaDb ? u"SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
              "WHERE CONSTRAINT_SCHEMA = ?%1 ORDER BY TABLE_NAME, CONSTRAINT_NAME"_s.arg(only("TABLE_NAME"))
            : u"SELECT t.TABLE_NAME, c.CONSTRAINT_NAME, c.CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS c "
              "JOIN information_schema.TABLE_CONSTRAINTS t ON t.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA "
              "AND t.CONSTRAINT_NAME = c.CONSTRAINT_NAME AND t.CONSTRAINT_TYPE = 'CHECK' "
              "WHERE c.CONSTRAINT_SCHEMA = ?%1 ORDER BY t.TABLE_NAME, c.CONSTRAINT_NAME"_s.arg(only("t.TABLE_NAME"));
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

  std::map<QString, TDeverirHandle> tables;
  for (const TDeverirHandle table : ChildrenOf(schema, numbers.SchemaTables))
    if (!onlyTable || table == onlyTable)
      tables[ObjectNameOf(table)] = table;
  struct TDetails {
    TFetchedList Fields, Indexes, ForeignKeys, Checks, Triggers, PrimaryKey;
    std::map<QString, TFetchedList> IndexFields;
  };
  std::map<QString, TDetails> details;
  for (const auto& [name, table] : tables)
    details[name];
  const auto detailsOf = [&](const QVariant& table) -> TDetails* {
    const auto it = details.find(MyText(table));
    return it == details.end() ? nullptr : &it->second;
  };

  for (const TCatalogRow& row : columnRows) {
    TDetails* of = detailsOf(row[0]);
    if (!of)
      continue;
    const auto [defaultType, defaultValue] = MySqlDefault(row[7], mariaDb);
    const QString columnType = MyText(row[9]);
    const QString extra = MyText(row[10]);
    const bool isText = !row[3].isNull();
    const bool isVirtual =
      extra.contains(u"VIRTUAL"_s, Qt::CaseInsensitive) || extra.contains(u"STORED"_s, Qt::CaseInsensitive);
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
        {numbers.FieldVirtualExpression, MyText(row[13])}}});
  }
  for (size_t i = 0; i < indexRows.size();) {
    const TCatalogRow& first = indexRows[i];
    TDetails* of = detailsOf(first[0]);
    TTextList columns;
    size_t next = i;
    for (; next < indexRows.size() && indexRows[next][0] == first[0] && indexRows[next][1] == first[1]; ++next) {
      columns.push_back(MyText(indexRows[next][3]));
      if (of)
        of->IndexFields[MyText(first[1])].push_back(
          {MyText(indexRows[next][3]),
           types.IndexField,
           {{My::IndexFieldKeyLength, indexRows[next][4].isNull() ? -1 : indexRows[next][4].toInt()},
            {My::IndexFieldOrder, MyText(indexRows[next][5]) == u"D"_s ? 2 : 1}}});
    }
    if (of) {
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
  for (const TCatalogRow& row : triggerRows)
    if (TDetails* of = detailsOf(row[0]))
      of->Triggers.push_back({MyText(row[1]),
                              types.Trigger,
                              {{numbers.TriggerTableName, MyText(row[0])},
                               {numbers.TriggerTime, MyText(row[2])},
                               {numbers.TriggerEvent, MyText(row[3])},
                               {numbers.TriggerBody, MyText(row[4])}}});

  for (auto& [name, of] : details) {
    const TDeverirHandle table = tables[name];
    SyncChildren(context, table, My::TableFields, of.Fields);
    const std::vector<TDeverirHandle> indexes = SyncChildren(context, table, My::TableIndexes, of.Indexes);
    for (size_t i = 0; i < indexes.size(); ++i)
      SyncChildren(context, indexes[i], DbProp::KeyFields, of.IndexFields[of.Indexes[i].Name]);
    SyncChildren(context, table, My::TableForeignKeys, of.ForeignKeys);
    SyncChildren(context, table, My::TableChecks, of.Checks);
    SyncChildren(context, table, My::TableTriggers, of.Triggers);
    const std::vector<TDeverirHandle> key = SyncChildren(context, table, My::TableOwned, of.PrimaryKey);
    WriteObjectValue(table, My::TablePrimaryKey, THandleRef{key.empty() ? 0 : key.front()});
    PostObjectListFetched(context, "TableObjectListFetched", table, types.TableField);
  }
  return true;
}

} // namespace Engine
