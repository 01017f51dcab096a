#include "sql/EngineOdbcObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineOdbcCatalog.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServerConnections.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using enum TPropertyKind;

// Adds the name properties that the types registered below have in common to a type's own.
TPropertyDefs OdbcNamedDefs(TPropertyDefs defs)
{
  defs.insert({{DbProp::Name, {Text}}, {DbProp::OldName, {Text}}, {DbProp::DisplayName, {Text}}});
  return defs;
}

// The work on the connection's one executor; an error names the connection.
bool RunOnOdbcServer(TDeverirHandle object, const std::function<QString(QSqlDatabase&)>& work, QString& error)
{
  // An empty text from the work means success, so work that fails has to return a text that is not
  // empty. Run hands back that text, so the variables the work captured by reference are filled by
  // then.
  const TDeverirHandle server = ServerOf(object);
  const std::shared_ptr<TConnectionExecutor> executor = ServerExecutor(server, QString(), error);
  if (!executor)
    return false;
  const QString failed = executor->Run(work);
  if (failed.isEmpty())
    return true;
  error = ServerErrorText(server, failed);
  return false;
}

// A property that is missing or holds another type reads as T's default, so an unset bool is
// false.
template <class T>
T OdbcHeldValue(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T{};
}

// A catalog or schema as the catalog calls take it: its name, or nothing for a stand-in.
TOdbcName OdbcLevelArgument(TDeverirHandle level)
{
  return level && OdbcHeldValue<bool>(level, OdbcProp::IsNamed) ? TOdbcName(ObjectNameOf(level)) : std::nullopt;
}

// A NULL cell and a column beyond the row's end both read as empty text; OdbcCellIsNull is the way
// to tell NULL from empty.
QString OdbcCellText(const TCatalogRow& row, int column)
{
  return size_t(column) < row.size() ? row[size_t(column)].toString() : QString();
}

// A number of the catalog's result, -1 where the driver gives none.
int32_t OdbcCellNumber(const TCatalogRow& row, int column)
{
  // "20" gives 20; an empty, missing or non-numeric cell gives -1, which the callers treat as
  // unknown.
  bool number = false;
  const int32_t value = OdbcCellText(row, column).toInt(&number);
  return number ? value : -1;
}

bool OdbcCellIsNull(const TCatalogRow& row, int column)
{
  return size_t(column) >= row.size() || row[size_t(column)].isNull();
}

// The name a stand-in level takes: the driver's name of its database, else the connection's.
QString OdbcStandInName(const QString& databaseName, TDeverirHandle object)
{
  return databaseName.isEmpty() ? ObjectNameOf(ServerOf(object)) : databaseName;
}

// A column's default as the driver writes it: none, NULL, the empty text, or an expression.
std::pair<TFieldDefault, QString> OdbcColumnDefault(const TCatalogRow& row)
{
  // The order matters, since a NULL cell has to be told apart from the text NULL before it is read
  // as text. " null " is trimmed and becomes FieldDefaultNull, two quotes become
  // FieldDefaultEmpty, and 'abc' stays an expression with its quotes.
  if (OdbcCellIsNull(row, OdbcColumnColumn::Default))
    return {FieldDefaultNone, {}};
  const QString text = OdbcCellText(row, OdbcColumnColumn::Default).trimmed();
  if (text.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
    return {FieldDefaultNull, {}};
  if (text == u"''"_s)
    return {FieldDefaultEmpty, {}};
  return {FieldDefaultOthers, text};
}

// "VARCHAR(20)", "DECIMAL(10,2)": the driver's type name with its size and scale where it has them.
QString OdbcFormattedType(const QString& typeName, int32_t size, int32_t scale)
{
  // An unknown size (-1) or 0 adds nothing, and a type name that already has a parenthesis is
  // kept. DECIMAL with size 10 gives "DECIMAL(10,2)" for scale 2 but "DECIMAL(10)" for scale 0 or
  // -1.
  if (size <= 0 || typeName.contains(u'('))
    return typeName;
  return scale > 0 ? u"%1(%2,%3)"_s.arg(typeName).arg(size).arg(scale) : u"%1(%2)"_s.arg(typeName).arg(size);
}

// Each field gets a FieldPosition, -1 if the driver gives none, because the sort in
// FetchOdbcTableDetails reads it without a check. An unknown nullability also reads as -1 and so
// counts as nullable.
TFetchedObject OdbcFieldOf(const TCatalogRow& row)
{
  const QString typeName = OdbcCellText(row, OdbcColumnColumn::TypeName);
  const int32_t size = OdbcCellNumber(row, OdbcColumnColumn::Size);
  const int32_t scale = OdbcCellNumber(row, OdbcColumnColumn::Decimals);
  const auto [defaultType, defaultValue] = OdbcColumnDefault(row);
  // SQL_NO_NULLS 0, SQL_NULLABLE 1, SQL_NULLABLE_UNKNOWN 2: only a sure "no" is not nullable.
  const bool nullable = OdbcCellNumber(row, OdbcColumnColumn::Nullable) != 0;
  return {OdbcCellText(row, OdbcColumnColumn::Name),
          ObjectTypeNumber::TableField_ODBC,
          {{OdbcProp::FieldType, typeName},
           {OdbcProp::FieldTypeName, typeName},
           {DbProp::FormattedType, OdbcFormattedType(typeName, size, scale)},
           {OdbcProp::FieldLength, size},
           {OdbcProp::FieldScale, scale},
           {OdbcProp::FieldRadix, OdbcCellNumber(row, OdbcColumnColumn::Radix)},
           {OdbcProp::FieldIsNullable, nullable},
           {OdbcProp::FieldComment, OdbcCellText(row, OdbcColumnColumn::Remarks)},
           {OdbcProp::FieldDefaultType, int32_t(defaultType)},
           {OdbcProp::FieldDefault, defaultValue},
           {OdbcProp::FieldPosition, OdbcCellNumber(row, OdbcColumnColumn::Position)}}};
}

// SQLForeignKeys' rule numbers as SQL writes them.
QString OdbcRuleText(int32_t rule)
{
  // The index is the rule number of the ODBC standard, so the order must not change: 0 is CASCADE,
  // 3 is NO ACTION. A missing rule reads as -1 and gives an empty text.
  static const QString rules[] = {u"CASCADE"_s, u"RESTRICT"_s, u"SET NULL"_s, u"NO ACTION"_s, u"SET DEFAULT"_s};
  return rule >= 0 && rule < int32_t(std::size(rules)) ? rules[rule] : QString();
}

// The foreign keys of one table from SQLForeignKeys' rows, a key's columns in their sequence:
// a row of sequence 1 (or of another key name) starts the next key.
TFetchedList OdbcForeignKeysOf(const QString& table, const TCatalogRows& rows)
{
  namespace Fk = OdbcForeignKeyColumn;
  TFetchedList keys;
  // The columns of the key being gathered; the two lists grow together, so equal positions belong
  // to one pair.
  TTextList from, to;
  QString previousName;
  // Closes the gathered key. Its name, referenced table and rules come from the key's first row,
  // since they are the same in its other rows.
  const auto finish = [&](const TCatalogRow& first) {
    const QString referenced = OdbcCellText(first, Fk::ReferencedTable);
    QString name = OdbcCellText(first, Fk::Name);
    // A key without a name is called after its columns: a and b referring to x and y of table t
    // give "a, b → t(x, y)".
    if (name.isEmpty())
      name = u"%1 → %2(%3)"_s.arg(QStringList(from.begin(), from.end()).join(u", "_s), referenced,
                                  QStringList(to.begin(), to.end()).join(u", "_s));
    keys.push_back({name,
                    ObjectTypeNumber::ForeignKey_ODBC,
                    {{DbProp::KeyTable, table},
                     {DbProp::KeyFields, from},
                     {DbProp::KeyReferencedTable, referenced},
                     {DbProp::KeyReferencedFields, to},
                     {DbProp::KeyOnUpdate, OdbcRuleText(OdbcCellNumber(first, Fk::OnUpdate))},
                     {DbProp::KeyOnDelete, OdbcRuleText(OdbcCellNumber(first, Fk::OnDelete))}}});
  };
  // Index of the row at which the current key started.
  size_t first = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QString name = OdbcCellText(rows[i], Fk::Name);
    // With rows fk1/1, fk1/2, fk2/1, the third row closes fk1 with two columns and starts fk2. The
    // test against first keeps row 0 from closing a key that has no columns yet. A row without a
    // sequence number reads as -1 and starts a key of its own.
    if (i > first && (OdbcCellNumber(rows[i], Fk::Sequence) <= 1 || name != previousName)) {
      finish(rows[first]);
      from.clear();
      to.clear();
      first = i;
    }
    previousName = name;
    from.push_back(OdbcCellText(rows[i], Fk::Column));
    to.push_back(OdbcCellText(rows[i], Fk::ReferencedColumn));
  }
  // No later row closes the last key, so it is closed here; without rows there is no key at all.
  if (!rows.empty())
    finish(rows[first]);
  return keys;
}

} // namespace

void RegisterOdbcObjectTypes()
{
  // The registration runs once, even if several threads call this function.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(ObjectTypeNumber::Catalog_ODBC,
                       OdbcNamedDefs({{OdbcProp::CatalogSchemas, {Objects, TObjectType(ObjectTypeNumber::Schema_ODBC)}},
                                      {OdbcProp::IsNamed, {Bool}}}),
                       {TAncestorKind::Catalog});
    // IsNamed is declared on catalogs and schemas alike, as OdbcLevelArgument reads it from both.
    RegisterObjectType(ObjectTypeNumber::Schema_ODBC,
                       OdbcNamedDefs({{OdbcProp::SchemaTables, {Objects, TObjectType(ObjectTypeNumber::Table_ODBC)}},
                                      {OdbcProp::SchemaViews, {Objects, TObjectType(ObjectTypeNumber::View_ODBC)}},
                                      {OdbcProp::IsNamed, {Bool}}}),
                       {TAncestorKind::Schema});
    RegisterObjectType(
      ObjectTypeNumber::Table_ODBC,
      OdbcNamedDefs({{OdbcProp::TableFields, {Objects, TObjectType(ObjectTypeNumber::TableField_ODBC)}},
                     {OdbcProp::TablePrimaryKey, {Handle}},
                     {OdbcProp::TableForeignKeys, {Objects, TObjectType(ObjectTypeNumber::ForeignKey_ODBC)}},
                     {OdbcProp::TableComment, {Text}}}),
      {}, {{"Comment", OdbcProp::TableComment, -1, 2}});
    // A view has a comment but no list of fields; FetchOdbcTableDetails walks only the schema's
    // tables.
    RegisterObjectType(ObjectTypeNumber::View_ODBC, OdbcNamedDefs({{OdbcProp::ViewComment, {Text}}}));
    // These are the properties that OdbcForeignKeysOf fills, so a change to one needs the same
    // change in the other.
    RegisterObjectType(ObjectTypeNumber::ForeignKey_ODBC, OdbcNamedDefs({{DbProp::KeyTable, {Text}},
                                                                         {DbProp::KeyFields, {TextList}},
                                                                         {DbProp::KeyReferencedTable, {Text}},
                                                                         {DbProp::KeyReferencedFields, {TextList}},
                                                                         {DbProp::KeyOnDelete, {Text}},
                                                                         {DbProp::KeyOnUpdate, {Text}}}));
    // OdbcFieldOf fills these properties. FormattedType is the one shown as "Type", while the
    // plain type name, length and scale are kept beside it.
    RegisterObjectType(ObjectTypeNumber::TableField_ODBC,
                       OdbcNamedDefs({{OdbcProp::FieldType, {Text}},
                                      {OdbcProp::FieldTypeName, {Text}},
                                      {OdbcProp::FieldLength, {Int32}},
                                      {OdbcProp::FieldScale, {Int32}},
                                      {OdbcProp::FieldRadix, {Int32}},
                                      {OdbcProp::FieldIsNullable, {Bool}},
                                      {OdbcProp::FieldComment, {Text}},
                                      {OdbcProp::FieldDefaultType, {Int32}},
                                      {OdbcProp::FieldDefault, {Text}},
                                      {OdbcProp::FieldPosition, {Int32}},
                                      {DbProp::FormattedType, {Text}}}),
                       {},
                       {{"Type", DbProp::FormattedType, -1, 2},
                        {"Allow Null", OdbcProp::FieldIsNullable, -1, 1},
                        {"Default", OdbcProp::FieldDefault, -1, 2},
                        {"Comment", OdbcProp::FieldComment, -1, 2}});
  });
}

bool FetchOdbcCatalogs(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  QStringList names;
  QString databaseName;
  if (!RunOnOdbcServer(
        server,
        [&](QSqlDatabase& database) {
          // The work keeps its own error text and returns it; RunOnOdbcServer turns it into the
          // error that names the server.
          QString failed;
          if (!OdbcCatalogNames(database, names, failed))
            return failed;
          databaseName = OdbcDatabaseName(database);
          return QString();
        },
        error))
    return false;
  TFetchedList catalogs;
  for (const QString& name : names)
    catalogs.push_back({name, ObjectTypeNumber::Catalog_ODBC, {{OdbcProp::IsNamed, true}}});
  // A driver without catalogs still gets one, so that schemas have a parent. IsNamed false makes
  // later calls leave the catalog argument out.
  if (catalogs.empty())
    catalogs.push_back(
      {OdbcStandInName(databaseName, server), ObjectTypeNumber::Catalog_ODBC, {{OdbcProp::IsNamed, false}}});
  // The children are synced before the notice goes out, so whoever receives it finds the new list
  // in place.
  SyncChildren(context, server, ServerChildrenPropertyOf(server), catalogs);
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Catalog_ODBC);
  return true;
}

bool FetchOdbcSchemas(TDeverirHandle context, TDeverirHandle catalog, QString& error)
{
  TCatalogRows rows;
  QString databaseName;
  if (!RunOnOdbcServer(
        catalog,
        [&](QSqlDatabase& database) {
          QString failed;
          if (!OdbcSchemaRows(database, rows, failed))
            return failed;
          databaseName = OdbcDatabaseName(database);
          return QString();
        },
        error))
    return false;
  // A driver may list the schemas of every catalog: those of another named catalog are not this one's.
  const TOdbcName catalogName = OdbcLevelArgument(catalog);
  TFetchedList schemas;
  QStringList seen;
  for (const TCatalogRow& row : rows) {
    if (OdbcCellIsNull(row, OdbcTableColumn::Schema) || OdbcCellText(row, OdbcTableColumn::Schema).isEmpty())
      continue;
    // A row that gives no catalog cannot be ruled out and is kept.
    if (catalogName && !OdbcCellIsNull(row, OdbcTableColumn::Catalog) &&
        OdbcCellText(row, OdbcTableColumn::Catalog) != *catalogName)
      continue;
    const QString name = OdbcCellText(row, OdbcTableColumn::Schema);
    if (seen.contains(name))
      continue;
    seen.append(name);
    schemas.push_back({name, ObjectTypeNumber::Schema_ODBC, {{OdbcProp::IsNamed, true}}});
  }
  if (schemas.empty())
    schemas.push_back({catalogName ? *catalogName : OdbcStandInName(databaseName, catalog),
                       ObjectTypeNumber::Schema_ODBC,
                       {{OdbcProp::IsNamed, false}}});
  SyncChildren(context, catalog, OdbcProp::CatalogSchemas, schemas);
  PostObjectListFetched(context, "CatalogObjectListFetched", catalog, ObjectTypeNumber::Schema_ODBC);
  return true;
}

bool FetchOdbcSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  // Both names are worked out before the work starts, so the work on the executor does not have to
  // read the object tree.
  const TOdbcName catalogName = OdbcLevelArgument(AncestorOf(schema, TAncestorKind::Catalog));
  const TOdbcName schemaName = OdbcLevelArgument(schema);
  TCatalogRows rows;
  if (!RunOnOdbcServer(
        schema,
        [&](QSqlDatabase& database) {
          QString failed;
          return OdbcTableRows(database, catalogName, schemaName, rows, failed) ? QString() : failed;
        },
        error))
    return false;
  TFetchedList tables, views;
  for (const TCatalogRow& row : rows) {
    // Upper case makes the comparison independent of how the driver writes the type. Rows of other
    // types than the two below are dropped.
    const QString type = OdbcCellText(row, OdbcTableColumn::Type).toUpper();
    const QString name = OdbcCellText(row, OdbcTableColumn::Name);
    const QString remarks = OdbcCellText(row, OdbcTableColumn::Remarks);
    if (type == u"VIEW"_s)
      views.push_back({name, ObjectTypeNumber::View_ODBC, {{OdbcProp::ViewComment, remarks}}});
    else if (type == u"TABLE"_s)
      tables.push_back({name, ObjectTypeNumber::Table_ODBC, {{OdbcProp::TableComment, remarks}}});
  }
  // Sorts without regard to case, so "Orders" comes after "items". The stable sort keeps the
  // driver's order for names that differ only in case.
  const auto byName = [](const TFetchedObject& a, const TFetchedObject& b) {
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  };
  std::stable_sort(tables.begin(), tables.end(), byName);
  std::stable_sort(views.begin(), views.end(), byName);
  // Both lists are passed on even if empty, and the two notices follow only when both are in
  // place.
  SyncChildren(context, schema, OdbcProp::SchemaTables, tables);
  SyncChildren(context, schema, OdbcProp::SchemaViews, views);
  for (const int32_t type : {ObjectTypeNumber::Table_ODBC, ObjectTypeNumber::View_ODBC})
    PostObjectListFetched(context, "SchemaObjectListFetched", schema, type);
  return true;
}

bool FetchOdbcTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable, QString& error)
{
  const TOdbcName catalogName = OdbcLevelArgument(AncestorOf(schema, TAncestorKind::Catalog));
  const TOdbcName schemaName = OdbcLevelArgument(schema);
  // Without a table name the one column call covers the whole schema.
  const TOdbcName tableName = onlyTable ? TOdbcName(ObjectNameOf(onlyTable)) : std::nullopt;
  std::vector<TDeverirHandle> tables;
  // Works on the tables the tree already has. If onlyTable is not among this schema's tables the
  // list stays empty, and nothing is synced below.
  for (const TDeverirHandle table : ChildrenOf(schema, OdbcProp::SchemaTables))
    if (!onlyTable || table == onlyTable)
      tables.push_back(table);
  // The names are copied here so that the work can go through them without touching the objects.
  QStringList tableNames;
  for (const TDeverirHandle table : tables)
    tableNames.append(ObjectNameOf(table));
  TCatalogRows rows;
  // Foreign key rows by table name, filled by one call per table.
  std::map<QString, TCatalogRows> keyRowsOf;
  if (!RunOnOdbcServer(
        schema,
        [&](QSqlDatabase& database) {
          QString failed;
          // A failed column call fails the whole fetch. A failed foreign key call does not: its
          // rows are cleared, since some may have been read before the failure, and the table is
          // shown without keys.
          if (!OdbcColumnRows(database, catalogName, schemaName, tableName, rows, failed))
            return failed;
          // The catalog functions name one table per call for keys; a driver without them lists none.
          for (const QString& name : tableNames)
            if (!OdbcForeignKeyRows(database, catalogName, schemaName, name, keyRowsOf[name], failed))
              keyRowsOf[name].clear();
          return QString();
        },
        error))
    return false;
  // Groups the columns by table name, as one result may hold those of many tables.
  std::map<QString, TFetchedList> fieldsOf;
  for (const TCatalogRow& row : rows)
    fieldsOf[OdbcCellText(row, OdbcColumnColumn::Table)].push_back(OdbcFieldOf(row));
  // Goes by the tree's tables, so columns of a table not in the tree are ignored. A table the
  // driver gave no columns for gets an empty list, because the map creates the missing entry.
  for (const TDeverirHandle table : tables) {
    const QString name = ObjectNameOf(table);
    SyncChildren(context, table, OdbcProp::TableForeignKeys, OdbcForeignKeysOf(name, keyRowsOf[name]));
    TFetchedList& fields = fieldsOf[name];
    // The ordinal position orders the columns where the driver lists them otherwise.
    std::stable_sort(fields.begin(), fields.end(), [](const TFetchedObject& a, const TFetchedObject& b) {
      // Positions 2, 1, 3 become 1, 2, 3. If the driver gives no positions, all are -1 and the
      // stable sort leaves its order as it was.
      return std::get<int32_t>(a.Values.at(OdbcProp::FieldPosition)) <
             std::get<int32_t>(b.Values.at(OdbcProp::FieldPosition));
    });
    SyncChildren(context, table, OdbcProp::TableFields, fields);
    // One notice per table, after both its foreign keys and its fields are synced.
    PostObjectListFetched(context, "TableObjectListFetched", table, ObjectTypeNumber::TableField_ODBC);
  }
  return true;
}

} // namespace Engine
