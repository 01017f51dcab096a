#include "sql/EngineSqliteObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineConnections.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QRegularExpression>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace Sq = SqliteProp;

QString SqliteSchemaTable(const QString& schema)
{
  return QuoteIdentifier(schema, TConnectionKind::Sqlite) + u".sqlite_schema"_s;
}

bool SqliteCatalogQuery(TDeverirHandle object, const QString& sql, const QVariantList& values, TCatalogRows& rows,
                        QString& error)
{
  return RunServerCatalogQuery(ServerOf(object), QString(), sql, values, rows, error);
}

QString CellText(const QVariant& value) { return value.toString(); }

// "DECIMAL(10, 2)": the type name and its size and scale (-1 where absent).
struct TDeclaredType {
  QString Name;
  int32_t Size = -1;
  int32_t Scale = -1;
};
TDeclaredType SplitDeclaredType(const QString& declared)
{
  static const QRegularExpression sized(u"^\\s*(.*?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)\\s*$"_s);
  const QRegularExpressionMatch match = sized.match(declared);
  if (!match.hasMatch())
    return {declared.trimmed()};
  return {match.captured(1), match.captured(2).toInt(), match.hasCaptured(3) ? match.captured(3).toInt() : -1};
}

// A default as the pragmas give it: no default, NULL, the empty text, or an expression.
std::pair<TFieldDefault, QString> DefaultOf(const QVariant& value)
{
  if (value.isNull())
    return {FieldDefaultNone, {}};
  const QString text = value.toString();
  if (text.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
    return {FieldDefaultNull, {}};
  if (text == u"''"_s)
    return {FieldDefaultEmpty, {}};
  return {FieldDefaultOthers, text};
}

// A trigger's timing and event from its statement.
std::pair<int32_t, int32_t> TriggerTiming(const QString& sql)
{
  static const QRegularExpression timing(
    u"\\bTRIGGER\\b.*?\\b(BEFORE|AFTER|INSTEAD\\s+OF)?\\s*\\b(DELETE|INSERT|UPDATE)\\b"_s,
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = timing.match(sql);
  if (!match.hasMatch())
    return {0, 0};
  const QString fire = match.captured(1).toUpper();
  const QString event = match.captured(2).toUpper();
  const int32_t fireValue = fire.startsWith(u"BEFORE"_s) ? 1 : fire.startsWith(u"AFTER"_s) ? 2 : fire.isEmpty() ? 1 : 3;
  const int32_t eventValue = event == u"DELETE"_s ? 1 : event == u"INSERT"_s ? 2 : 3;
  return {fireValue, eventValue};
}

struct TSchemaRow {
  QString Type, Name, Table, Sql;
  int32_t RootPage = 0;
};

} // namespace

std::vector<TCheckConstraint> ParseSqliteChecks(const QString& createTable)
{
  // Walks the statement once, outside quotes, at the depth of the column list, and takes every
  // CHECK there with the name of the CONSTRAINT clause before it.
  std::vector<TCheckConstraint> checks;
  int depth = 0;
  QString pendingName;
  QString lastWord;
  const auto wordAt = [&](qsizetype at) {
    qsizetype end = at;
    while (end < createTable.size() && (createTable[end].isLetterOrNumber() || createTable[end] == u'_'))
      ++end;
    return createTable.mid(at, end - at);
  };
  // A name as written, quoted or not, and where it ends.
  const auto nameAt = [&](qsizetype at, qsizetype& end) {
    while (at < createTable.size() && createTable[at].isSpace())
      ++at;
    if (at < createTable.size() && (createTable[at] == u'"' || createTable[at] == u'`' || createTable[at] == u'[')) {
      const QChar close = createTable[at] == u'[' ? u']' : createTable[at];
      QString name;
      qsizetype i = at + 1;
      for (; i < createTable.size(); ++i) {
        if (createTable[i] == close) {
          if (close != u']' && i + 1 < createTable.size() && createTable[i + 1] == close) {
            name += close;
            ++i;
            continue;
          }
          break;
        }
        name += createTable[i];
      }
      end = i + 1;
      return name;
    }
    const QString word = wordAt(at);
    end = at + word.size();
    return word;
  };
  for (qsizetype i = 0; i < createTable.size(); ++i) {
    const QChar c = createTable[i];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const QChar close = c == u'[' ? u']' : c;
      for (++i; i < createTable.size() && createTable[i] != close; ++i) {
      }
      continue;
    }
    if (c == u'(') {
      ++depth;
      continue;
    }
    if (c == u')') {
      --depth;
      continue;
    }
    if (depth == 1 && c == u',')
      pendingName.clear();
    if (depth != 1 || !(c.isLetter() || c == u'_') ||
        (i > 0 && (createTable[i - 1].isLetterOrNumber() || createTable[i - 1] == u'_')))
      continue;
    const QString word = wordAt(i).toUpper();
    if (word == u"CONSTRAINT"_s) {
      qsizetype end = 0;
      pendingName = nameAt(i + word.size(), end);
      i = end - 1;
      continue;
    }
    if (word == u"CHECK"_s) {
      qsizetype open = i + word.size();
      while (open < createTable.size() && createTable[open].isSpace())
        ++open;
      if (open >= createTable.size() || createTable[open] != u'(')
        continue;
      int inner = 0;
      qsizetype close = open;
      for (; close < createTable.size(); ++close) {
        const QChar d = createTable[close];
        if (d == u'\'' || d == u'"' || d == u'`') {
          for (++close; close < createTable.size() && createTable[close] != d; ++close) {
          }
          continue;
        }
        if (d == u'(')
          ++inner;
        else if (d == u')' && --inner == 0)
          break;
      }
      checks.push_back({std::exchange(pendingName, {}), createTable.mid(open + 1, close - open - 1).trimmed()});
      i = close;
      continue;
    }
    i += word.size() - 1;
  }
  return checks;
}

bool FetchSqliteDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  TCatalogRows rows;
  if (!SqliteCatalogQuery(server, u"SELECT name, file FROM pragma_database_list WHERE name <> 'temp' ORDER BY seq"_s,
                          {}, rows, error))
    return false;
  TFetchedList databases;
  for (const TCatalogRow& row : rows)
    databases.push_back({CellText(row[0]),
                         ObjectTypeNumber::Schema_SQLITE,
                         {{Sq::SchemaIsMain, CellText(row[0]) == u"main"_s}, {Sq::SchemaFile, CellText(row[1])}}});
  SyncChildren(context, server, ServerChildrenPropertyOf(server), databases);
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Schema_SQLITE);
  return true;
}

bool FetchSqliteSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  TCatalogRows rows;
  const QString sql =
    u"SELECT type, name, tbl_name, rootpage, sql FROM %1 "
    "WHERE type IN ('table', 'view', 'index', 'trigger') ORDER BY name"_s.arg(SqliteSchemaTable(ObjectNameOf(schema)));
  if (!SqliteCatalogQuery(schema, sql, {}, rows, error))
    return false;
  std::vector<TSchemaRow> objects;
  std::set<QString> views;
  // The tables that have an index or a trigger, gathered once rather than searched per table.
  std::set<QString> indexed, triggered;
  for (const TCatalogRow& row : rows) {
    objects.push_back({CellText(row[0]), CellText(row[1]), CellText(row[2]), CellText(row[4]), row[3].toInt()});
    const TSchemaRow& object = objects.back();
    if (object.Type == u"view"_s)
      views.insert(object.Name);
    else if (object.Type == u"index"_s)
      indexed.insert(object.Table);
    else if (object.Type == u"trigger"_s)
      triggered.insert(object.Table);
  }
  static const QRegularExpression withoutRowID(u"\\bWITHOUT\\s+ROWID\\s*;?\\s*$"_s,
                                               QRegularExpression::CaseInsensitiveOption);
  TFetchedList tables, viewList, indexes, triggers;
  std::map<QString, TObjectList> indexesOf, triggersOf;
  for (const TSchemaRow& object : objects) {
    if (object.Type == u"table"_s) {
      tables.push_back({object.Name,
                        ObjectTypeNumber::Table_SQLITE,
                        {{Sq::TableIsSystem, object.Name.startsWith(u"sqlite_"_s)},
                         {Sq::TableRootPage, object.RootPage},
                         {Sq::TableSql, object.Sql},
                         {Sq::TableHasIndexes, indexed.contains(object.Name)},
                         {Sq::TableHasTriggers, triggered.contains(object.Name)},
                         {Sq::TableIsWithoutRowID, withoutRowID.match(object.Sql).hasMatch()}}});
    } else if (object.Type == u"view"_s)
      viewList.push_back({object.Name, ObjectTypeNumber::View_SQLITE, {{Sq::ViewDefinition, object.Sql}}});
    else if (object.Type == u"index"_s)
      indexes.push_back({object.Name,
                         ObjectTypeNumber::Index_SQLITE,
                         {{DbProp::KeyTable, object.Table}, {DbProp::KeyDefinition, object.Sql}}});
    else {
      const auto [fire, event] = TriggerTiming(object.Sql);
      triggers.push_back({object.Name,
                          ObjectTypeNumber::Trigger_SQLITE,
                          {{Sq::TriggerType, views.contains(object.Table) ? 2 : 1},
                           {Sq::TriggerObjectName, object.Table},
                           {Sq::TriggerFire, fire},
                           {Sq::TriggerEvent, event},
                           {Sq::TriggerDefinition, object.Sql},
                           {Sq::TriggerIsForEachRow, true}}});
    }
  }
  const std::vector<TDeverirHandle> tableHandles = SyncChildren(context, schema, Sq::SchemaTables, tables);
  SyncChildren(context, schema, Sq::SchemaViews, viewList);
  const std::vector<TDeverirHandle> indexHandles = SyncChildren(context, schema, Sq::SchemaIndexes, indexes);
  const std::vector<TDeverirHandle> triggerHandles = SyncChildren(context, schema, Sq::SchemaTriggers, triggers);
  for (size_t i = 0; i < indexHandles.size(); ++i)
    indexesOf[std::get<QString>(indexes[i].Values.at(DbProp::KeyTable))].push_back(indexHandles[i]);
  for (size_t i = 0; i < triggerHandles.size(); ++i)
    triggersOf[std::get<QString>(triggers[i].Values.at(Sq::TriggerObjectName))].push_back(triggerHandles[i]);
  for (size_t i = 0; i < tableHandles.size(); ++i) {
    SetHandleList(tableHandles[i], Sq::TableIndexes, indexesOf[tables[i].Name]);
    SetHandleList(tableHandles[i], Sq::TableTriggers, triggersOf[tables[i].Name]);
  }
  for (const int32_t type : {ObjectTypeNumber::Table_SQLITE, ObjectTypeNumber::View_SQLITE,
                             ObjectTypeNumber::Index_SQLITE, ObjectTypeNumber::Trigger_SQLITE})
    PostObjectListFetched(context, "SchemaObjectListFetched", schema, type);
  return true;
}

bool FetchSqliteTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable, QString& error)
{
  const QString schemaName = ObjectNameOf(schema);
  const QString master = SqliteSchemaTable(schemaName);
  const QString onlyName = onlyTable ? ObjectNameOf(onlyTable) : QString();
  const QString where = onlyTable ? u" AND m.name = ?"_s : QString();
  QVariantList values{schemaName};
  if (onlyTable)
    values.append(onlyName);
  // The index query names the database twice.
  QVariantList indexValues{schemaName, schemaName};
  if (onlyTable)
    indexValues.append(onlyName);

  TCatalogRows fieldRows, keyRows, indexRows;
  if (!SqliteCatalogQuery(
        schema,
        u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden FROM %1 m "
        "JOIN pragma_table_xinfo(m.name, ?) p WHERE m.type = 'table'%2 ORDER BY m.name, p.cid"_s.arg(master, where),
        values, fieldRows, error) ||
      !SqliteCatalogQuery(
        schema,
        u"SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", f.\"to\", f.on_update, f.on_delete FROM %1 m "
        "JOIN pragma_foreign_key_list(m.name, ?) f WHERE m.type = 'table'%2 ORDER BY m.name, f.id, f.seq"_s.arg(master,
                                                                                                                where),
        values, keyRows, error) ||
      !SqliteCatalogQuery(
        schema,
        u"SELECT m.name, l.name, l.\"unique\", l.origin, x.name, x.\"desc\", x.coll FROM %1 m "
        "JOIN pragma_index_list(m.name, ?) l JOIN pragma_index_xinfo(l.name, ?) x "
        "WHERE m.type = 'table' AND x.key = 1%2 ORDER BY m.name, l.name, x.seqno"_s.arg(master, where),
        indexValues, indexRows, error))
    return false;

  std::map<QString, TDeverirHandle> tables;
  for (const TDeverirHandle table : ChildrenOf(schema, Sq::SchemaTables))
    if (!onlyTable || table == onlyTable)
      tables[ObjectNameOf(table)] = table;
  std::map<QString, TDeverirHandle> schemaIndexes;
  for (const TDeverirHandle index : ChildrenOf(schema, Sq::SchemaIndexes))
    schemaIndexes[ObjectNameOf(index)] = index;

  static const QRegularExpression autoIncrement(u"\\bAUTOINCREMENT\\b"_s, QRegularExpression::CaseInsensitiveOption);
  struct TTableDetails {
    TFetchedList Fields, ForeignKeys, Uniques, Checks;
    std::vector<std::pair<int, QString>> PrimaryKey;
    QString Sql;
    bool AutoIncrements = false;
  };
  std::map<QString, TTableDetails> details;
  for (const auto& [name, table] : tables) {
    const std::optional<TPropertyValue> sql = ReadObjectProperty(table, Sq::TableSql);
    TTableDetails& of = details[name];
    of.Sql = sql ? std::get<QString>(*sql) : QString();
    of.AutoIncrements = autoIncrement.match(of.Sql).hasMatch();
  }

  for (const TCatalogRow& row : fieldRows) {
    const auto table = tables.find(CellText(row[0]));
    if (table == tables.end())
      continue;
    TTableDetails& of = details[table->first];
    const TDeclaredType type = SplitDeclaredType(CellText(row[2]));
    const auto [defaultType, defaultValue] = DefaultOf(row[4]);
    const int hidden = row[6].toInt();
    const int pk = row[5].toInt();
    const bool isAutoIncrement =
      pk == 1 && of.AutoIncrements && type.Name.compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
    of.Fields.push_back({CellText(row[1]),
                         ObjectTypeNumber::TableField_SQLITE,
                         {{Sq::FieldType, type.Name},
                          {DbProp::FormattedType, CellText(row[2]).trimmed()},
                          {Sq::FieldSize, type.Size},
                          {Sq::FieldScale, type.Scale},
                          {Sq::FieldIsNullable, row[3].toInt() != 0 ? 2 : 0},
                          {Sq::FieldDefault, defaultValue},
                          {Sq::FieldDefaultType, int32_t(defaultType)},
                          {Sq::FieldIsAutoIncrement, isAutoIncrement},
                          {Sq::FieldGeneratedType, hidden == 2   ? 2
                                                   : hidden == 3 ? 1
                                                                 : 0}}});
    if (pk > 0)
      of.PrimaryKey.emplace_back(pk, CellText(row[1]));
  }

  // Foreign keys come as one row per column; the rows of one key share its id.
  for (size_t i = 0; i < keyRows.size();) {
    const TCatalogRow& first = keyRows[i];
    TTextList from, to;
    size_t next = i;
    for (; next < keyRows.size() && keyRows[next][0] == first[0] && keyRows[next][1] == first[1]; ++next) {
      from.push_back(CellText(keyRows[next][4]));
      to.push_back(CellText(keyRows[next][5]));
    }
    if (tables.contains(CellText(first[0]))) {
      const QString name = u"%1 → %2(%3)"_s.arg(QStringList(from.begin(), from.end()).join(u", "_s), CellText(first[3]),
                                                QStringList(to.begin(), to.end()).join(u", "_s));
      details[CellText(first[0])].ForeignKeys.push_back({name,
                                                         ObjectTypeNumber::ForeignKey_SQLITE,
                                                         {{DbProp::KeyTable, CellText(first[0])},
                                                          {DbProp::KeyFields, from},
                                                          {DbProp::KeyReferencedTable, CellText(first[3])},
                                                          {DbProp::KeyReferencedFields, to},
                                                          {DbProp::KeyOnUpdate, CellText(first[6])},
                                                          {DbProp::KeyOnDelete, CellText(first[7])}}});
    }
    i = next;
  }

  // Index columns: uniques from the table's constraints, and the columns of created indexes.
  for (size_t i = 0; i < indexRows.size();) {
    const TCatalogRow& first = indexRows[i];
    TTextList names;
    TFetchedList fields;
    size_t next = i;
    for (; next < indexRows.size() && indexRows[next][0] == first[0] && indexRows[next][1] == first[1]; ++next) {
      names.push_back(CellText(indexRows[next][4]));
      fields.push_back(
        {CellText(indexRows[next][4]),
         ObjectTypeNumber::IndexField_SQLITE,
         {{3, CellText(indexRows[next][6])}, {Sq::IndexFieldOrder, indexRows[next][5].toInt() != 0 ? 2 : 1}}});
    }
    const QString origin = CellText(first[3]);
    if (origin == u"u"_s && tables.contains(CellText(first[0])))
      details[CellText(first[0])].Uniques.push_back(
        {CellText(first[1]),
         ObjectTypeNumber::Unique_SQLITE,
         {{DbProp::KeyTable, CellText(first[0])}, {DbProp::KeyFields, names}}});
    if (const auto index = schemaIndexes.find(CellText(first[1])); index != schemaIndexes.end()) {
      WriteObjectValue(index->second, DbProp::KeyIsUnique, first[2].toInt() != 0);
      SyncChildren(context, index->second, DbProp::KeyFields, std::move(fields));
    }
    i = next;
  }

  for (auto& [name, of] : details) {
    const TDeverirHandle table = tables[name];
    int position = 0;
    for (const TCheckConstraint& check : ParseSqliteChecks(of.Sql)) {
      ++position;
      of.Checks.push_back({check.Name.isEmpty() ? u"CHECK %1"_s.arg(position) : check.Name,
                           ObjectTypeNumber::Check_SQLITE,
                           {{Sq::CheckExpression, check.Expression}}});
    }
    std::sort(of.PrimaryKey.begin(), of.PrimaryKey.end());
    TFetchedList primaryKey;
    if (!of.PrimaryKey.empty()) {
      TTextList columns;
      for (const auto& [order, column] : of.PrimaryKey)
        columns.push_back(column);
      primaryKey.push_back({u"PRIMARY KEY"_s,
                            ObjectTypeNumber::PrimaryKey_SQLITE,
                            {{DbProp::KeyTable, name}, {DbProp::KeyFields, columns}}});
    }
    SyncChildren(context, table, Sq::TableFields, std::move(of.Fields));
    SyncChildren(context, table, Sq::TableForeignKeys, std::move(of.ForeignKeys));
    SyncChildren(context, table, Sq::TableUniques, std::move(of.Uniques));
    SyncChildren(context, table, Sq::TableChecks, std::move(of.Checks));
    const std::vector<TDeverirHandle> key = SyncChildren(context, table, Sq::TableOwned, std::move(primaryKey));
    WriteObjectValue(table, Sq::TablePrimaryKey, THandleRef{key.empty() ? 0 : key.front()});
    PostObjectListFetched(context, "TableObjectListFetched", table, ObjectTypeNumber::TableField_SQLITE);
  }
  return true;
}

} // namespace Engine
