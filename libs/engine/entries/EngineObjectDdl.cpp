// An object's definition script (obtainDDL), read from its database's catalog at the moment it
// is asked for: SQLite's schema table, PostgreSQL's catalog functions, MySQL's and MariaDB's
// SHOW CREATE. Names reach the catalog queries as bound values; where a statement cannot take a
// name as a value (SHOW CREATE, the script's own CREATE lines) it is quoted for its kind, the
// quote character doubled inside. A table's script holds its indexes and triggers too.
#include "entries/EngineObjectDdl.h"

#include "sql/EngineCatalogQueries.h"
#include "query/EngineChartQuery.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The order of these values matters: SqliteDdl uses int(Kind) as the index into its TypeWords
// array, from Table at 0 to Trigger at 6. A value added, removed or moved here needs the same
// change there, or the catalog is asked for the wrong type of object.
enum class TDdlKind { Table, ForeignTable, PartitionedTable, View, MaterializedView, Index, Trigger };

// What the script is of: the object's kind, its database (SQLite) or schema, its name, and for
// an index or trigger the table it belongs to.
struct TDdlTarget {
  TServerKind Server = TServerKind::Sqlite;
  TDdlKind Kind = TDdlKind::Table;
  // Only the PostgreSQL reader passes this on, as the database its queries run in. The SQLite and
  // MySQL readers hand an empty database name to the query and find the object by Schema instead.
  QString Catalog;
  QString Schema;
  QString Name;
  // Read when a PostgreSQL trigger or a MySQL or MariaDB index is looked up, because there the
  // table is part of the search. NamedTargetOf leaves it empty, which does no harm since it makes
  // tables and views only.
  QString Table;
};

// An object type without a case gives nullopt, which TargetOf passes on and ObjectDdl turns into
// its "no definition script" message. The same holds for the two functions below.
std::optional<TDdlKind> SqliteKind(int32_t type)
{
  switch (type) {
  case ObjectTypeNumber::Table_SQLITE:
    return TDdlKind::Table;
  case ObjectTypeNumber::View_SQLITE:
    return TDdlKind::View;
  case ObjectTypeNumber::Index_SQLITE:
    return TDdlKind::Index;
  case ObjectTypeNumber::Trigger_SQLITE:
    return TDdlKind::Trigger;
  default:
    return std::nullopt;
  }
}

std::optional<TDdlKind> PostgreSqlKind(int32_t type)
{
  switch (type) {
  case ObjectTypeNumber::TableNormal_PGSQL:
    return TDdlKind::Table;
  case ObjectTypeNumber::TableForeign_PGSQL:
    return TDdlKind::ForeignTable;
  case ObjectTypeNumber::TablePartitioned_PGSQL:
    return TDdlKind::PartitionedTable;
  case ObjectTypeNumber::View_PGSQL:
    return TDdlKind::View;
  case ObjectTypeNumber::MaterializedView_PGSQL:
    return TDdlKind::MaterializedView;
  case ObjectTypeNumber::Index_PGSQL:
    return TDdlKind::Index;
  case ObjectTypeNumber::Trigger_PGSQL:
    return TDdlKind::Trigger;
  default:
    return std::nullopt;
  }
}

// MySQL and MariaDB number their object types separately, so the caller passes the set of its own
// server and one chain of comparisons serves both.
std::optional<TDdlKind> MySqlKind(int32_t type, const DbType::TMySqlTypes& types)
{
  if (type == types.Table)
    return TDdlKind::Table;
  if (type == types.View)
    return TDdlKind::View;
  if (type == types.Index)
    return TDdlKind::Index;
  if (type == types.Trigger)
    return TDdlKind::Trigger;
  return std::nullopt;
}

// Gathers from the object tree what the readers need before any query runs. It gives nullopt when
// the server's type is unknown, when the server is none of the four handled here, or when the
// object's type has no script.
std::optional<TDdlTarget> TargetOf(TDeverirHandle object)
{
  const std::optional<TServerKind> server = ServerKindOfType(ObjectTypeOf(ServerOf(object)));
  if (!server)
    return std::nullopt;
  const int32_t type = ObjectTypeOf(object);
  std::optional<TDdlKind> kind;
  QString table;
  switch (*server) {
  case TServerKind::Sqlite:
    kind = SqliteKind(type);
    // A SQLite trigger keeps the name of its owner in a property of its own, while the other types
    // are read through the general key property.
    table =
      ReadText(object, type == ObjectTypeNumber::Trigger_SQLITE ? SqliteProp::TriggerObjectName : DbProp::KeyTable);
    break;
  case TServerKind::PostgreSql:
    kind = PostgreSqlKind(type);
    table = ReadText(object, type == ObjectTypeNumber::Trigger_PGSQL ? PgProp::TriggerTableName : DbProp::KeyTable);
    break;
  case TServerKind::MySql:
    kind = MySqlKind(type, DbType::MySqlTypes);
    table = ReadText(object, DbProp::KeyTable);
    break;
  case TServerKind::MariaDb:
    kind = MySqlKind(type, DbType::MariaDbTypes);
    table = ReadText(object, DbProp::KeyTable);
    break;
  default:
    break;
  }
  // The default branch above leaves kind unset, so a server kind with no reader stops here.
  // TargetDdl depends on that, since its own default branch takes everything else for MySQL or
  // MariaDB.
  if (!kind)
    return std::nullopt;
  return TDdlTarget{*server,
                    *kind,
                    ObjectNameOf(AncestorOf(object, TAncestorKind::Catalog)),
                    ObjectNameOf(AncestorOf(object, TAncestorKind::Schema)),
                    ObjectNameOf(object),
                    table};
}

// The first column of every row, each statement ended with a semicolon.
QStringList ScriptStatements(const TCatalogRows& rows, size_t column = 0)
{
  // NULL cells and rows too short for the column are skipped, so the result can have fewer
  // statements than there were rows. The text is trimmed before its end is tested: "CREATE VIEW v
  // AS SELECT 1; " keeps its single semicolon, and "CREATE TABLE t(a)" gains one.
  QStringList statements;
  for (const TCatalogRow& row : rows)
    if (row.size() > column && !row[column].isNull()) {
      QString text = row[column].toString().trimmed();
      if (!text.endsWith(u';'))
        text += u';';
      statements << text;
    }
  return statements;
}

// --- SQLite ------------------------------------------------------------------------------------

bool SqliteDdl(TDeverirHandle server, const TDdlTarget& target, QStringList& script, QString& error)
{
  // The database name is part of an identifier and cannot be bound, so it is quoted. With Schema
  // "main" the query reads the schema table of main, and with an attached database's name it reads
  // that one's.
  const QString schemaTable = QuoteIdentifier(target.Schema, TConnectionKind::Sqlite) + u".sqlite_schema"_s;
  // One word per TDdlKind value, in the enum's order. SQLite has no foreign, partitioned or
  // materialized kinds, but their places must be filled so that View stays at 3, Index at 5 and
  // Trigger at 6.
  static const char* const TypeWords[] = {"table", "table", "table", "view", "view", "index", "trigger"};
  TCatalogRows rows;
  if (!RunServerCatalogQuery(server, QString(), u"SELECT sql FROM "_s + schemaTable + u" WHERE type = ? AND name = ?"_s,
                             {QString::fromLatin1(TypeWords[int(target.Kind)]), target.Name}, rows, error))
    return false;
  script << ScriptStatements(rows);
  if (target.Kind != TDdlKind::Table)
    return true;
  // SQLite stores NULL as the sql of the indexes it makes itself for UNIQUE and PRIMARY KEY
  // constraints. They are left out because the CREATE TABLE text already brings them about.
  // Sorting by type puts "index" before "trigger", so the indexes come first.
  if (!RunServerCatalogQuery(server, QString(),
                             u"SELECT sql FROM "_s + schemaTable +
                               u" WHERE tbl_name = ? AND type IN ('index', 'trigger') AND sql IS NOT NULL "
                               "ORDER BY type, name"_s,
                             {target.Name}, rows, error))
    return false;
  script << ScriptStatements(rows);
  return true;
}

// --- PostgreSQL --------------------------------------------------------------------------------

// The relation's oid from its schema and name, both bound.
const QString PgRelation =
  u"(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND "
  "c.relname = ?)"_s;

// A PostgreSQL connection sees the pg_class of its own database only, so each catalog query has to
// run in the target's database. PgRelation holds two placeholders, so the values must start with
// the schema and then the relation's name, followed by those of later placeholders.
bool PgQuery(TDeverirHandle server, const TDdlTarget& target, const QString& sql, const QVariantList& values,
             TCatalogRows& rows, QString& error)
{
  return RunServerCatalogQuery(server, target.Catalog, sql, values, rows, error);
}

QString PgName(const TDdlTarget& target, const QString& name)
{
  return QuoteIdentifier(target.Schema, TConnectionKind::PostgreSql) + u'.' +
         QuoteIdentifier(name, TConnectionKind::PostgreSql);
}

// The table's own statement: its columns, then its constraints, then where its rows come from.
bool PgTableStatement(TDeverirHandle server, const TDdlTarget& target, QStringList& script, QString& error)
{
  // These two values fill the placeholders of PgRelation, which occurs once in each of the three
  // queries below.
  const QVariantList relation{target.Schema, target.Name};
  TCatalogRows columns, constraints, tail;
  // In SQL, joining text with NULL gives NULL, so every CASE needs its ELSE '' or a plain column
  // would lose its whole line. Generated expressions and defaults both live in pg_attrdef, so
  // attgenerated is tested first. An integer column id with identity 'd' and a not-null mark
  // becomes "id integer GENERATED BY DEFAULT AS IDENTITY NOT NULL". System columns have numbers
  // below 1, and dropped columns keep their row, so both are filtered out.
  if (!PgQuery(server, target,
               u"SELECT quote_ident(a.attname) || ' ' || format_type(a.atttypid, a.atttypmod) || "
               "CASE WHEN a.attgenerated = 's' THEN ' GENERATED ALWAYS AS (' || pg_get_expr(d.adbin, d.adrelid) || "
               "') STORED' WHEN d.adbin IS NOT NULL THEN ' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid) ELSE '' END || "
               "CASE a.attidentity WHEN 'a' THEN ' GENERATED ALWAYS AS IDENTITY' "
               "WHEN 'd' THEN ' GENERATED BY DEFAULT AS IDENTITY' ELSE '' END || "
               "CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END "
               "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
               "WHERE a.attrelid = "_s +
                 PgRelation + u" AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"_s,
               relation, columns, error) ||
      !PgQuery(server, target,
               u"SELECT 'CONSTRAINT ' || quote_ident(conname) || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
               "WHERE conrelid = "_s +
                 PgRelation + u" AND contype IN ('p', 'u', 'f', 'c', 'x') ORDER BY contype <> 'p', conname"_s,
               relation, constraints, error) ||
      !PgQuery(server, target,
               u"SELECT CASE WHEN c.relkind = 'p' THEN ' PARTITION BY ' || pg_get_partkeydef(c.oid) ELSE '' END || "
               "COALESCE((SELECT ' SERVER ' || quote_ident(s.srvname) FROM pg_foreign_table f "
               "JOIN pg_foreign_server s ON s.oid = f.ftserver WHERE f.ftrelid = c.oid), '') "
               "FROM pg_class c WHERE c.oid = "_s +
                 PgRelation,
               relation, tail, error))
    return false;
  // Columns and constraints share one comma-separated list, columns first. The constraint query
  // sorts by contype <> 'p', which is false for the primary key, and false sorts before true, so
  // the key leads and the rest follow by name.
  QStringList members;
  for (const TCatalogRows* rows : {&columns, &constraints})
    for (const TCatalogRow& row : *rows)
      members << u"  "_s + row[0].toString();
  // A partitioned table also starts with CREATE TABLE. What sets it apart is the tail after the
  // closing parenthesis: PARTITION BY with its key, or SERVER with the server's name for a foreign
  // table. An ordinary table gets an empty tail.
  const QString create = target.Kind == TDdlKind::ForeignTable ? u"CREATE FOREIGN TABLE "_s : u"CREATE TABLE "_s;
  script << create + PgName(target, target.Name) + u" (\n"_s + members.join(u",\n"_s) + u"\n)"_s +
              (tail.empty() ? QString() : tail.front()[0].toString()) + u';';
  return true;
}

// Views, indexes and triggers return from inside the switch. Tables and materialized views leave
// it by break and go on to the two queries at the end, which add their indexes and triggers.
bool PgDdl(TDeverirHandle server, const TDdlTarget& target, QStringList& script, QString& error)
{
  const QVariantList relation{target.Schema, target.Name};
  TCatalogRows rows;
  switch (target.Kind) {
  case TDdlKind::View:
  case TDdlKind::MaterializedView: {
    if (!PgQuery(server, target, u"SELECT pg_get_viewdef("_s + PgRelation + u", true)"_s, relation, rows, error))
      return false;
    // When the schema and name match no relation, the subquery gives NULL and pg_get_viewdef
    // answers NULL too. The script is then left empty and the call still succeeds, so that
    // TargetDdl can report the object as gone.
    if (rows.empty() || rows.front()[0].isNull())
      return true;
    const QString create = target.Kind == TDdlKind::View ? u"CREATE VIEW "_s : u"CREATE MATERIALIZED VIEW "_s;
    // pg_get_viewdef returns only the SELECT, so the CREATE line is put before it. The text goes
    // through ScriptStatements because the definition usually ends with a semicolon already, and a
    // second one must not be added.
    script << ScriptStatements({{create + PgName(target, target.Name) + u" AS\n"_s + rows.front()[0].toString()}});
    if (target.Kind == TDdlKind::View)
      return true;
    break;
  }
  case TDdlKind::Index:
    if (!PgQuery(server, target, u"SELECT pg_get_indexdef("_s + PgRelation + u")"_s, relation, rows, error))
      return false;
    script << ScriptStatements(rows);
    return true;
  // Trigger names are unique only within one table in PostgreSQL, so the table's oid is part of
  // the search. The bound values follow the placeholders: schema and table for PgRelation, then
  // the trigger's name.
  case TDdlKind::Trigger:
    if (!PgQuery(server, target,
                 u"SELECT pg_get_triggerdef(t.oid, true) FROM pg_trigger t WHERE t.tgrelid = "_s + PgRelation +
                   u" AND t.tgname = ?"_s,
                 {target.Schema, target.Table, target.Name}, rows, error))
      return false;
    script << ScriptStatements(rows);
    return true;
  default:
    // The index behind a primary key or unique constraint is created by the CONSTRAINT line
    // written here. That is why the index query below skips indexes tied to a constraint;
    // otherwise the script would create them twice.
    if (!PgTableStatement(server, target, script, error))
      return false;
    break;
  }
  // A table's (or materialized view's) indexes that no constraint made, then its triggers.
  if (!PgQuery(server, target,
               u"SELECT pg_get_indexdef(i.indexrelid) FROM pg_index i WHERE i.indrelid = "_s + PgRelation +
                 u" AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid) ORDER BY 1"_s,
               relation, rows, error))
    return false;
  script << ScriptStatements(rows);
  // PostgreSQL enforces foreign keys with internal triggers of its own. They come back with the
  // constraint, so tgisinternal keeps them out of the script.
  if (!PgQuery(server, target,
               u"SELECT pg_get_triggerdef(t.oid, true) FROM pg_trigger t WHERE t.tgrelid = "_s + PgRelation +
                 u" AND NOT t.tgisinternal ORDER BY t.tgname"_s,
               relation, rows, error))
    return false;
  script << ScriptStatements(rows);
  return true;
}

// --- MySQL and MariaDB -------------------------------------------------------------------------

QString MyName(const TDdlTarget& target, const QString& name)
{
  return QuoteIdentifier(target.Schema, TConnectionKind::MySql) + u'.' + QuoteIdentifier(name, TConnectionKind::MySql);
}

// An index has no statement of its own there: it is written from the catalog's columns.
bool MyIndexDdl(TDeverirHandle server, const TDdlTarget& target, QStringList& script, QString& error)
{
  // The catalog has one row for each column of the index, and SEQ_IN_INDEX gives their order,
  // which is part of the index's meaning. The search needs the table because MySQL index names are
  // unique only within a table.
  TCatalogRows rows;
  if (!RunServerCatalogQuery(server, QString(),
                             u"SELECT NON_UNIQUE, COLUMN_NAME, SUB_PART, COLLATION FROM information_schema.STATISTICS "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND INDEX_NAME = ? ORDER BY SEQ_IN_INDEX"_s,
                             {target.Schema, target.Table, target.Name}, rows, error))
    return false;
  if (rows.empty())
    return true;
  // SUB_PART is the indexed prefix length and is NULL when the whole column is indexed; COLLATION
  // is "D" for a descending column. Rows for a with no prefix and b with prefix 10 and "D" give a,
  // b(10) DESC, each name quoted.
  QStringList columns;
  for (const TCatalogRow& row : rows)
    columns << QuoteIdentifier(row[1].toString(), TConnectionKind::MySql) +
                 (row[2].isNull() ? QString() : u'(' + row[2].toString() + u')') +
                 (row[3].toString() == u"D"_s ? u" DESC"_s : QString());
  const QString table = MyName(target, target.Table);
  // MySQL always names the primary key's index PRIMARY, and CREATE INDEX cannot make a primary
  // key, so it is written as ALTER TABLE. For other indexes the first row is enough to tell
  // uniqueness, as NON_UNIQUE is the same in all rows of an index.
  if (target.Name == u"PRIMARY"_s)
    script << u"ALTER TABLE "_s + table + u" ADD PRIMARY KEY ("_s + columns.join(u", "_s) + u");"_s;
  else
    script << (rows.front()[0].toInt() == 0 ? u"CREATE UNIQUE INDEX "_s : u"CREATE INDEX "_s) +
                QuoteIdentifier(target.Name, TConnectionKind::MySql) + u" ON "_s + table + u" ("_s +
                columns.join(u", "_s) + u");"_s;
  return true;
}

// Triggers are written from the catalog's columns, the table's (ofTable) or the one named.
bool MyTriggerDdl(TDeverirHandle server, const TDdlTarget& target, bool ofTable, QStringList& script, QString& error)
{
  // The meaning of target.Name changes with ofTable: it is the table's name when true and the
  // trigger's name when false. The bound values stay the same and only the compared column
  // differs. ACTION_ORDER keeps triggers for the same event and timing in the order they fire.
  TCatalogRows rows;
  if (!RunServerCatalogQuery(server, QString(),
                             u"SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                             "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? AND "_s +
                               (ofTable ? u"EVENT_OBJECT_TABLE = ?"_s : u"TRIGGER_NAME = ?"_s) +
                               u" ORDER BY ACTION_ORDER, TRIGGER_NAME"_s,
                             {target.Schema, target.Name}, rows, error))
    return false;
  for (const TCatalogRow& row : rows)
    script << u"CREATE TRIGGER "_s + MyName(target, row[0].toString()) + u' ' + row[1].toString() + u' ' +
                row[2].toString() + u" ON "_s + MyName(target, row[3].toString()) + u" FOR EACH ROW "_s +
                row[4].toString() + u';';
  return true;
}

bool MyDdl(TDeverirHandle server, const TDdlTarget& target, QStringList& script, QString& error)
{
  if (target.Kind == TDdlKind::Index)
    return MyIndexDdl(server, target, script, error);
  if (target.Kind == TDdlKind::Trigger)
    return MyTriggerDdl(server, target, false, script, error);
  // SHOW CREATE gives the statement in its second column.
  const QString what = target.Kind == TDdlKind::View ? u"VIEW"_s : u"TABLE"_s;
  TCatalogRows rows;
  if (!RunServerCatalogQuery(server, QString(), u"SHOW CREATE "_s + what + u' ' + MyName(target, target.Name), {}, rows,
                             error))
    return false;
  // Column 1 counts from zero, so it is the second one. The first holds only the object's name.
  script << ScriptStatements(rows, 1);
  // SHOW CREATE TABLE already includes the indexes, so only the triggers are added. For a view the
  // first test is true and no trigger query runs.
  return target.Kind != TDdlKind::Table || MyTriggerDdl(server, target, true, script, error);
}

// The script of the target, read through the server's connection.
QString TargetDdl(TDeverirHandle server, const TDdlTarget& target, QString& error)
{
  // The readers may have added statements before a later query fails. The script is kept here and
  // joined only when the whole read succeeded, so a caller gets a complete script or an empty
  // string with the error.
  QStringList script;
  bool read = false;
  switch (target.Server) {
  case TServerKind::Sqlite:
    read = SqliteDdl(server, target, script, error);
    break;
  case TServerKind::PostgreSql:
    read = PgDdl(server, target, script, error);
    break;
  default:
    read = MyDdl(server, target, script, error);
    break;
  }
  // The queries ran but found no definition, for example for a view dropped since the object tree
  // was loaded. An error is set, so an empty script is not taken for a success.
  if (read && script.isEmpty())
    error = ServerErrorText(server, u"\"%1\" is no longer in the database."_s.arg(target.Name));
  return read ? script.join(u"\n\n"_s) : QString();
}

// A table or view named in a script: its database and schema are those of the holder the
// script's names are read in (a server, a PostgreSQL database or a schema), unless the name was
// written with its schema.
std::optional<TDdlTarget> NamedTargetOf(TDeverirHandle holder, const QString& schema, const QString& name, bool view)
{
  const TDeverirHandle server = ServerOf(holder);
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  if (!kind || name.isEmpty() ||
      (*kind != TServerKind::Sqlite && *kind != TServerKind::PostgreSql && *kind != TServerKind::MySql &&
       *kind != TServerKind::MariaDb))
    return std::nullopt;
  // Catalog and Table start empty. The schema is the one written in the script, and if that is
  // empty the lines below fill it from the holder and then from the server's default.
  TDdlTarget target{*kind, view ? TDdlKind::View : TDdlKind::Table, {}, schema, name, {}};
  const TDeverirHandle holderSchema = holder == server ? 0 : AncestorOf(holder, TAncestorKind::Schema);
  const TDeverirHandle holderCatalog = holder == server ? 0 : AncestorOf(holder, TAncestorKind::Catalog);
  // The database is taken from the holder even when the name was written with its schema, since a
  // written schema does not say which database it is in.
  if (holderCatalog)
    target.Catalog = ObjectNameOf(holderCatalog);
  if (target.Schema.isEmpty() && holderSchema)
    target.Schema = ObjectNameOf(holderSchema);
  // For a name without a schema, read from the server itself, SQLite gives "main" and PostgreSQL
  // "public". MySQL and MariaDB have no such default, so their schema stays empty and the name is
  // refused below.
  if (target.Schema.isEmpty())
    target.Schema = *kind == TServerKind::Sqlite       ? u"main"_s
                    : *kind == TServerKind::PostgreSql ? u"public"_s
                                                       : QString();
  // MySQL and MariaDB read their script by the database's name, which is the schema.
  if (target.Schema.isEmpty())
    return std::nullopt;
  return target;
}

void HandOut(const QString& text, char** out)
{
  // A caller may pass a null pointer for an output it does not want. An empty text is handed out
  // as a null pointer, not as an empty string, so a null message means that there was no error.
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

} // namespace

QString ObjectDdl(TDeverirHandle object, QString& error)
{
  const std::optional<TDdlTarget> target = TargetOf(object);
  if (!target) {
    error = u"This object has no definition script."_s;
    return {};
  }
  return TargetDdl(ServerOf(object), *target, error);
}

QString NamedObjectDdl(TDeverirHandle holder, const QString& schema, const QString& name, bool view, QString& error)
{
  // Unlike ObjectDdl this needs no object in the tree for the table or view, only a holder to take
  // the server and the missing parts of the name from.
  const std::optional<TDdlTarget> target = NamedTargetOf(holder, schema, name, view);
  if (!target) {
    error = u"\"%1\" has no definition script here."_s.arg(name);
    return {};
  }
  return TargetDdl(ServerOf(holder), *target, error);
}

// The hover panel shows the script, or nothing when it could not be read.
void ObtainDDL(TDeverirHandle context, TDeverirHandle hCMBase, uint8_t /*queryOperation*/, char** ddl)
{
  // The reason for a failure is dropped here because this call has no output for it; the caller
  // sees only a null script.
  QString error;
  HandOut(ContextObject(context) ? ObjectDdl(hCMBase, error) : QString(), ddl);
}

void ObtainDDLWithErrorMessage(TDeverirHandle context, TDeverirHandle hCMBase, char** ddl, char** errMsg)
{
  QString error;
  // The script must be handed out first, since reading it is what fills error. If the context is
  // not found, nothing is read and both outputs become null.
  HandOut(ContextObject(context) ? ObjectDdl(hCMBase, error) : QString(), ddl);
  HandOut(error, errMsg);
}

void ObtainDDLOfNamedObject(TDeverirHandle context, TDeverirHandle hHolder, const char* schemaName,
                            const char* objectName, uint8_t isView, char** ddl, char** errMsg)
{
  QString error;
  // QString::fromUtf8 turns a null pointer into an empty string. A null schema therefore means
  // that the name was written without one, and a null object name ends in the "no definition
  // script here" message.
  HandOut(ContextObject(context)
            ? NamedObjectDdl(hHolder, QString::fromUtf8(schemaName), QString::fromUtf8(objectName), isView != 0, error)
            : QString(),
          ddl);
  HandOut(error, errMsg);
}

// The engine keeps no model workspaces, so no object is a structure object of one: designers
// save their objects to their servers and projects, never into a model.
uint8_t IsStructureObjectInModel(TDeverirHandle /*context*/, TDeverirHandle /*hCMBase*/) { return 0; }

} // namespace Engine
