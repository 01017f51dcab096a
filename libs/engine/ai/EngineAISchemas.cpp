// Names reach the catalog queries as bound values; the one that cannot (SQLite's schema table of
// an attached database) is quoted for its kind.
#include "ai/EngineAISchemas.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineObjectStore.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

struct TColumn {
  QString Name;
  QString Type;
  // Whether the column is part of the primary key; a key of several columns marks each of them.
  bool Key = false;
};

// One table or view as the catalog describes it.
struct TRelation {
  QString Name;
  bool View = false;
  QList<TColumn> Columns;
  QStringList ForeignKeys; // "(columns) references table (columns)"
};

// Where an attached object lies and what it is.
struct TPlace {
  TDeverirHandle Server = 0;
  TServerKind Kind = TServerKind::Sqlite;
  // Needed for PostgreSQL, where it chooses the database to connect to; CatalogQuery ignores it
  // for the other kinds.
  QString Catalog;
  QString Schema;
  QString Name; // empty for a whole schema
  bool View = false;
};

// Tells a whole schema from a single relation: for a schema PlaceOf leaves Name empty, and
// Describe then lists its tables and views.
bool IsSchemaType(int32_t type)
{
  return type == ObjectTypeNumber::Schema_SQLITE || type == ObjectTypeNumber::Schema_PGSQL ||
         type == DbType::MySqlTypes.Schema || type == DbType::MariaDbTypes.Schema;
}

// Three answers: false for a table, true for a view, nothing for any other type. Foreign and
// partitioned tables count as tables and materialized views as views, the same split that
// ListRelations makes from relkind.
std::optional<bool> RelationIsView(int32_t type)
{
  if (type == ObjectTypeNumber::Table_SQLITE || type == ObjectTypeNumber::TableNormal_PGSQL ||
      type == ObjectTypeNumber::TableForeign_PGSQL || type == ObjectTypeNumber::TablePartitioned_PGSQL ||
      type == DbType::MySqlTypes.Table || type == DbType::MariaDbTypes.Table)
    return false;
  if (type == ObjectTypeNumber::View_SQLITE || type == ObjectTypeNumber::View_PGSQL ||
      type == ObjectTypeNumber::MaterializedView_PGSQL || type == DbType::MySqlTypes.View ||
      type == DbType::MariaDbTypes.View)
    return true;
  return std::nullopt;
}

// Finds the server, catalog and schema above the object. Nothing comes back when the server is of
// an unknown kind or the object is neither a schema nor a table or view; Describe then falls back
// to the object's name.
std::optional<TPlace> PlaceOf(TDeverirHandle object)
{
  const TDeverirHandle server = ServerOf(object);
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  if (!kind)
    return std::nullopt;
  TPlace place{server, *kind, ObjectNameOf(AncestorOf(object, TAncestorKind::Catalog)), {}, {}, false};
  const int32_t type = ObjectTypeOf(object);
  // A schema is its own place, so there is no schema ancestor to look up.
  if (IsSchemaType(type)) {
    place.Schema = ObjectNameOf(object);
    return place;
  }
  const std::optional<bool> view = RelationIsView(type);
  if (!view)
    return std::nullopt;
  place.Schema = ObjectNameOf(AncestorOf(object, TAncestorKind::Schema));
  place.Name = ObjectNameOf(object);
  place.View = *view;
  return place;
}

// A PostgreSQL connection sees the catalog of one database only, so the query has to name it; the
// other kinds reach the schema through the statement itself and pass an empty name.
bool CatalogQuery(const TPlace& place, const QString& sql, const QVariantList& values, TCatalogRows& rows, QString& error)
{
  return RunServerCatalogQuery(place.Server, place.Kind == TServerKind::PostgreSql ? place.Catalog : QString(), sql,
                               values, rows, error);
}

// A row shorter than expected reads as empty text instead of running past its end.
QString Cell(const TCatalogRow& row, size_t column) { return column < row.size() ? row[column].toString() : QString(); }

// --- the catalog queries of each kind ----------------------------------------------------------

bool ListRelations(const TPlace& place, QList<TRelation>& relations, QString& error)
{
  TCatalogRows rows;
  bool ok = false;
  switch (place.Kind) {
  case TServerKind::Sqlite:
    // An identifier cannot be a bound value, hence the quoting. The pattern leaves out SQLite's
    // internal tables such as sqlite_sequence; its underscore is escaped because a bare one
    // matches any character in LIKE.
    ok = CatalogQuery(place,
               u"SELECT name, type = 'view' FROM "_s + QuoteIdentifier(place.Schema, TConnectionKind::Sqlite) +
                 u".sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                 "ORDER BY name"_s,
               {}, rows, error);
    break;
  case TServerKind::PostgreSql:
    // The listed relkinds are ordinary, partitioned and foreign tables, views and materialized
    // views; indexes, sequences and composite types also live in pg_class and are kept out.
    ok = CatalogQuery(place,
               u"SELECT c.relname, c.relkind IN ('v', 'm') FROM pg_class c JOIN pg_namespace n ON n.oid = "
               "c.relnamespace WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm') ORDER BY c.relname"_s,
               {place.Schema}, rows, error);
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    ok = CatalogQuery(place,
               u"SELECT TABLE_NAME, TABLE_TYPE = 'VIEW' FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
               "ORDER BY TABLE_NAME"_s,
               {place.Schema}, rows, error);
    break;
  // A kind without a catalog query is no failure: the list stays empty and only the schema's
  // heading is written.
  default:
    return true;
  }
  // Rows are taken over before ok is returned; on false the caller drops the list.
  for (const TCatalogRow& row : rows)
    relations.append({Cell(row, 0), row.size() > 1 && row[1].toBool(), {}, {}});
  return ok;
}

bool ReadColumns(const TPlace& place, TRelation& relation, QString& error)
{
  TCatalogRows rows;
  bool ok = false;
  switch (place.Kind) {
  case TServerKind::Sqlite:
    ok = CatalogQuery(place, u"SELECT name, type, pk > 0 FROM pragma_table_info(?, ?) ORDER BY cid"_s,
               {relation.Name, place.Schema}, rows, error);
    break;
  case TServerKind::PostgreSql:
    // Numbers below 1 are system columns, and a dropped column keeps its row in pg_attribute, so
    // both are filtered. format_type gives the type with its modifier, such as character
    // varying(20).
    ok = CatalogQuery(place,
               u"SELECT a.attname, format_type(a.atttypid, a.atttypmod), EXISTS (SELECT 1 FROM pg_index i WHERE "
               "i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY (i.indkey)) FROM pg_attribute a JOIN "
               "pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? "
               "AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"_s,
               {place.Schema, relation.Name}, rows, error);
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    // COLUMN_TYPE is the full type, such as varchar(20), where DATA_TYPE would lose the length.
    ok = CatalogQuery(place,
               u"SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_KEY = 'PRI' FROM information_schema.COLUMNS WHERE "
               "TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s,
               {place.Schema, relation.Name}, rows, error);
    break;
  default:
    return true;
  }
  for (const TCatalogRow& row : rows)
    relation.Columns.append({Cell(row, 0), Cell(row, 1), row.size() > 2 && row[2].toBool()});
  return ok;
}

// Rows of (key name, column, referenced table, referenced column), a key's columns in order.
QStringList JoinForeignKeys(const TCatalogRows& rows)
{
  // Rows (k1, a, t, x), (k1, b, t, y), (k2, c, u, id) become "(a, b) references t (x, y)" and "(c)
  // references u (id)". A key's rows must be adjacent, which is why each query sorts by key name
  // or number first.
  QStringList keys;
  QString current;
  QStringList columns, referenced;
  QString table;
  // Ends the key gathered so far. Before the first key there are no columns, so that call adds
  // nothing.
  const auto flush = [&] {
    if (!columns.isEmpty())
      keys.append(u"(%1) references %2 (%3)"_s.arg(columns.join(u", "_s), table, referenced.join(u", "_s)));
    columns.clear();
    referenced.clear();
  };
  for (const TCatalogRow& row : rows) {
    if (Cell(row, 0) != current) {
      flush();
      current = Cell(row, 0);
      table = Cell(row, 2);
    }
    columns.append(Cell(row, 1));
    referenced.append(Cell(row, 3));
  }
  // No change of name follows the last key, so it is closed here.
  flush();
  return keys;
}

bool ReadForeignKeys(const TPlace& place, TRelation& relation, QString& error)
{
  TCatalogRows rows;
  bool ok = false;
  switch (place.Kind) {
  case TServerKind::Sqlite:
    // SQLite numbers the keys instead of naming them; id takes the place of the key name and seq
    // orders the columns within a key.
    ok = CatalogQuery(place,
               u"SELECT id, \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?, ?) ORDER BY id, seq"_s,
               {relation.Name, place.Schema}, rows, error);
    break;
  case TServerKind::PostgreSql:
    // conkey and confkey are parallel arrays; unnesting them side by side pairs each column with
    // the one it references, and the ordinality keeps the order of a key with several columns.
    ok = CatalogQuery(place,
               u"SELECT k.conname, a.attname, r.relname, ra.attname FROM pg_constraint k JOIN pg_class c ON c.oid = "
               "k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_class r ON r.oid = k.confrelid "
               "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS p(col, rcol, pos) JOIN "
               "pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = p.col JOIN pg_attribute ra ON "
               "ra.attrelid = k.confrelid AND ra.attnum = p.rcol WHERE k.contype = 'f' AND n.nspname = ? AND "
               "c.relname = ? ORDER BY k.conname, p.pos"_s,
               {place.Schema, relation.Name}, rows, error);
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    // KEY_COLUMN_USAGE also lists primary and unique keys; those have no referenced table and are
    // filtered out by that.
    ok = CatalogQuery(place,
               u"SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM "
               "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND "
               "REFERENCED_TABLE_NAME IS NOT NULL ORDER BY CONSTRAINT_NAME, ORDINAL_POSITION"_s,
               {place.Schema, relation.Name}, rows, error);
    break;
  default:
    return true;
  }
  relation.ForeignKeys = JoinForeignKeys(rows);
  return ok;
}

// --- the text ----------------------------------------------------------------------------------

QString RelationLine(const TRelation& relation, const TAISchemaOptions& options)
{
  // A line comes out as "- table orders: id integer, customer integer; primary key (id); foreign
  // key (customer) references customers (id)", with the parts that the options switch off left
  // out.
  QStringList columns, keys;
  for (const TColumn& column : relation.Columns) {
    // A column may come without a type, as SQLite allows; then the name stands alone, without a
    // trailing space.
    columns.append(options.Types && !column.Type.isEmpty() ? column.Name + u' ' + column.Type : column.Name);
    if (column.Key)
      keys.append(column.Name);
  }
  // Both values go in with one call of arg, so a relation whose name contains %1 is not filled in
  // a second time.
  QString line = u"- %1 %2"_s.arg(relation.View ? u"view"_s : u"table"_s, relation.Name);
  if (!columns.isEmpty())
    line += u": "_s + columns.join(u", "_s);
  if (options.PrimaryKeys && !relation.View && !keys.isEmpty())
    line += u"; primary key ("_s + keys.join(u", "_s) + u')';
  if (options.ForeignKeys)
    for (const QString& key : relation.ForeignKeys)
      line += u"; foreign key "_s + key;
  return line;
}

// Stops at the first failing query, so error holds that query's reason. A view has no foreign
// keys, so the second query is spared for it.
bool DescribeRelation(const TPlace& place, TRelation& relation, const TAISchemaOptions& options, QString& error)
{
  return ReadColumns(place, relation, error) &&
         (!options.ForeignKeys || relation.View || ReadForeignKeys(place, relation, error));
}

bool Describe(TDeverirHandle object, const TAISchemaOptions& options, QStringList& lines, QString& error)
{
  const std::optional<TPlace> place = PlaceOf(object);
  // An object that cannot be placed is no failure: its name is sent, or nothing when it has none.
  if (!place) {
    const QString name = ObjectNameOf(object);
    if (!name.isEmpty())
      lines.append(u"Object \"%1\"."_s.arg(name));
    return true;
  }
  QList<TRelation> relations;
  // An empty name means the whole schema; otherwise the one relation is described without listing
  // its neighbours.
  if (place->Name.isEmpty()) {
    if (!ListRelations(*place, relations, error))
      return false;
  } else {
    relations.append({place->Name, place->View, {}, {}});
  }
  lines.append(u"Schema \"%1\":"_s.arg(place->Schema));
  // Each relation costs one query, or two for a table when foreign keys are asked for, so a large
  // schema means many trips to the server. A failure midway leaves lines already appended, which
  // AISchemaText then drops.
  for (TRelation& relation : relations) {
    if (!DescribeRelation(*place, relation, options, error))
      return false;
    lines.append(RelationLine(relation, options));
  }
  return true;
}

} // namespace

bool AISchemaText(const QList<TDeverirHandle>& objects, const TAISchemaOptions& options, QString& text,
                  QString& problem)
{
  // Cleared first and set only at the end, so a failure leaves an empty text and not a partial
  // one.
  text.clear();
  QStringList lines;
  qsizetype size = 0;
  for (const TDeverirHandle object : objects) {
    // Only the lines this object adds are measured below; the earlier ones are already in size.
    const qsizetype before = lines.size();
    if (!Describe(object, options, lines, problem))
      return false;
    // Counted in UTF-8 bytes plus one for the line break, not in characters: a line of three ASCII
    // letters and one é counts 3 + 2 + 1 = 6.
    for (qsizetype i = before; i < lines.size(); ++i)
      size += lines[i].toUtf8().size() + 1;
    // Checked after each object, so an object is read completely before the bound can refuse it,
    // and the ones after it are not read at all. Exactly 262144 bytes still pass.
    if (size > AISchemaTextLimit) {
      problem = u"The attached schemas come to more than %1 KB, more than a request may carry; attach single tables "
                "instead."_s.arg(AISchemaTextLimit / 1024);
      return false;
    }
  }
  text = lines.join(u'\n');
  return true;
}

} // namespace Engine
