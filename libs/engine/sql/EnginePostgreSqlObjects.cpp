/*
 * Reads databases, schemas, relations and table details from PostgreSQL's system catalogs and
 * turns them into the engine's object tree. The four fetch functions descend one level each, and
 * each works on handles that the level above has already created. Each one runs its queries first,
 * builds lists of names, type numbers and property values in memory, then hands them to
 * SyncChildren and posts an event, so a failed query returns false before an object is changed.
 * Lists and the handles that SyncChildren gives back are matched by position. The helpers at the
 * top decode the texts, letters and packed numbers in which the catalogs keep their facts.
 */
#include "sql/EnginePostgreSqlObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace Pg = PgProp;

// A NULL column comes out as an empty text, so the callers need no check of their own for missing
// comments, tablespaces or parents.
QString PgText(const QVariant& value) { return value.toString(); }

// A JSON array of texts, as array_to_json gives it.
TTextList PgTextList(const QVariant& value)
{
  // A NULL or malformed value parses to an empty document and so to an empty list. An element that
  // is not a string still takes its place as an empty text, which keeps positions aligned with any
  // parallel list.
  TTextList texts;
  for (const QJsonValue& item : QJsonDocument::fromJson(value.toString().toUtf8()).array())
    texts.push_back(item.toString());
  return texts;
}

// Runs a catalog query on the database of the object: the catalog's own connection, or the
// connection's initial database for the connection itself.
bool PgCatalogQuery(TDeverirHandle object, const QString& sql, const QVariantList& values, TCatalogRows& rows,
                    QString& error)
{
  // The server handle is needed in both cases: it is the object itself when databases are listed,
  // and otherwise the ancestor through which the query is sent.
  const bool isServer = IsServerType(ObjectTypeOf(object));
  const TDeverirHandle server = isServer ? object : AncestorOf(object, TAncestorKind::Server);
  // A schema or table is looked up through its catalog because each PostgreSQL database has its
  // own pg_class, pg_namespace and so on. For a server the result goes unused, as the empty
  // database name is passed instead.
  const TDeverirHandle catalog =
    ObjectTypeOf(object) == ObjectTypeNumber::Catalog_PGSQL ? object : AncestorOf(object, TAncestorKind::Catalog);
  return RunServerCatalogQuery(server, isServer ? QString() : ObjectNameOf(catalog), sql, values, rows, error);
}

// Length and decimals of a type modifier, as PostgreSQL packs them for text and numeric types.
std::pair<int32_t, int32_t> LengthAndDecimals(const QString& typeName, int typmod)
{
  // PostgreSQL stores -1 where the type was declared without a modifier, as in plain varchar or
  // numeric, and -1 is passed on here as "not given" for both numbers.
  if (typmod < 0)
    return {-1, -1};
  // Precision sits in the upper 16 bits and scale in the lower ones, after a header offset of 4.
  // For numeric(10,2) the modifier is 655366; less 4 it is 655362, which splits into 10 and 2.
  if (typeName == u"numeric"_s)
    return {((typmod - 4) >> 16) & 0xFFFF, (typmod - 4) & 0xFFFF};
  // The same offset of 4 applies to character types, so varchar(50) arrives as 54 and gives 50.
  // Decimals stay at -1 because they have no meaning here.
  if (typeName == u"varchar"_s || typeName == u"bpchar"_s)
    return {typmod - 4, -1};
  // Other types carry their modifier without the offset, for instance timestamp(3) with 3.
  return {typmod, -1};
}

// Follows single and double quotes through a text one character at a time.
class TQuoteScan {
public:
  // False for a quote character and for everything it encloses.
  bool Outside(QChar c)
  {
    // Inside quotes only the same character closes them, so a double quote within a single-quoted
    // text is plain content. A doubled quote, as in 'it''s', closes and at once reopens, and
    // neither character is reported as outside.
    if (!FQuote.isNull()) {
      if (c == FQuote)
        FQuote = QChar();
      return false;
    }
    // The opening quote itself counts as not outside, so callers never take it for a separator or
    // a parenthesis.
    if (c == u'\'' || c == u'"') {
      FQuote = c;
      return false;
    }
    return true;
  }

private:
  // The quote character that is open at the moment, or a null character outside quotes. It carries
  // over from call to call, so a scan needs a fresh object and must pass every character in order,
  // including those it has no interest in.
  QChar FQuote;
};

// The parenthesised group that opens at the index: its inner text and the index past its end;
// parentheses inside quotes do not count.
std::pair<QString, qsizetype> ParenthesisedGroup(const QString& text, qsizetype open)
{
  // The scan starts on the opening parenthesis itself, which raises the depth to 1; the group ends
  // where the depth returns to 0. Nested pairs such as those of lower(b) only move it between 1
  // and 2.
  int depth = 0;
  TQuoteScan quotes;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text[i];
    // Each character must go through the scan before it is compared, or the quote state would fall
    // out of step.
    if (!quotes.Outside(c))
      continue;
    if (c == u'(')
      ++depth;
    else if (c == u')' && --depth == 0)
      return {text.mid(open + 1, i - open - 1), i + 1};
  }
  // With no closing parenthesis the group is empty and the end is the end of the text, so a caller
  // that goes on from there finds nothing more to read.
  return {QString(), text.size()};
}

// Items between commas outside parentheses and quotes.
TTextList TopLevelItems(const QString& text)
{
  TTextList items;
  int depth = 0;
  TQuoteScan quotes;
  qsizetype start = 0;
  // The loop runs one step past the last character and sees a made-up comma there, which ends the
  // final item by the same branch as the others. Thus "a, lower(b)" gives "a" and "lower(b)"
  // without extra code after the loop.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const QChar c = i < text.size() ? text[i] : u',';
    if (!quotes.Outside(c))
      continue;
    if (c == u'(')
      ++depth;
    else if (c == u')')
      --depth;
    else if (c == u',' && depth == 0) {
      // Blank items are dropped, so an empty text gives an empty list and not a list with one
      // empty entry.
      if (const QString item = text.mid(start, i - start).trimmed(); !item.isEmpty())
        items.push_back(item);
      // The next item starts after the comma even when the item before it was dropped.
      start = i + 1;
    }
  }
  return items;
}

// A partitioned table's keys from its key definition ("RANGE (a, lower(b))").
TTextList PartitionKeysOf(const QString& definition)
{
  // For "RANGE (a, lower(b))" the first parenthesis is at index 6, the group is "a, lower(b)" and
  // the keys are "a" and "lower(b)". A table that is not partitioned has a NULL definition,
  // arrives as an empty text and gets no keys.
  const qsizetype open = definition.indexOf(u'(');
  return open < 0 ? TTextList{} : TopLevelItems(ParenthesisedGroup(definition, open).first);
}

// A partition's bound as PostgreSQL writes it: the values of a list partition ("FOR VALUES IN
// (...)"), or the lower and upper values of a range one ("FOR VALUES FROM (...) TO (...)").
struct TPartitionBound {
  // Either List is filled or From and To are, never both. All three stay empty for a table that is
  // no partition, for a default partition and for a hash partition, whose bounds start with
  // neither prefix. The items keep their quotes, and words such as MINVALUE stay as written.
  TTextList List, From, To;
};
TPartitionBound PartitionBoundOf(const QString& bound)
{
  // Each prefix ends with its space, so its length is also the index of the opening parenthesis
  // that ParenthesisedGroup expects.
  static const QString list = u"FOR VALUES IN "_s, from = u"FOR VALUES FROM "_s, to = u" TO "_s;
  TPartitionBound values;
  if (bound.startsWith(list))
    values.List = TopLevelItems(ParenthesisedGroup(bound, list.size()).first);
  else if (bound.startsWith(from)) {
    // For "FOR VALUES FROM (1) TO (10)" the group opens at 16 and yields "1" with end 19. The text
    // from 19 on starts with " TO ", four characters long, so the upper group opens at 23 and
    // yields "10".
    const auto [lower, end] = ParenthesisedGroup(bound, from.size());
    values.From = TopLevelItems(lower);
    // The end index comes from the quote-aware scan, so a " TO " inside a quoted lower value
    // cannot be mistaken for the separator.
    if (QStringView(bound).mid(end).startsWith(to))
      values.To = TopLevelItems(ParenthesisedGroup(bound, end + to.size()).first);
  }
  return values;
}

// A partitioning strategy's letter as its number: 1 list, 2 range, 3 hash.
int32_t PartitioningStrategyOf(const QString& letter)
{
  // Any other text gives 0, which is the value of a table that is not partitioned, as its strategy
  // is NULL and reaches this function empty.
  return letter == u"l"_s ? 1 : letter == u"r"_s ? 2 : letter == u"h"_s ? 3 : 0;
}

// A foreign table's options, given as "key=value" texts, shown as "key 'value'" between commas.
QString ForeignOptionText(const TTextList& options)
{
  QStringList shown;
  for (const QString& option : options) {
    // Only the first equals sign separates key from value, so "a=b=c" is shown as a 'b=c'. An
    // option without one is shown as it is.
    const qsizetype equals = option.indexOf(u'=');
    // Single quotes in the value are doubled, as SQL needs inside a literal. Both values go into
    // one arg call, which fills the places in a single pass; with two chained calls a "%2" within
    // a key or value would be replaced as well.
    shown.append(equals < 0 ? option
                            : u"%1 '%2'"_s.arg(option.left(equals), option.mid(equals + 1).replace(u"'"_s, u"''"_s)));
  }
  return shown.join(u", "_s);
}

// Whether a sequence's bound is the one it takes when none is given, by its type's range and
// its direction.
bool IsDefaultSequenceBound(const QString& type, qlonglong increment, qlonglong value, bool minimum)
{
  // The type's name comes from format_type, hence "smallint" and "integer" and not int2 and int4.
  // Any other name is given the 64-bit range.
  const qlonglong typeMax = type == u"smallint"_s  ? 32767
                            : type == u"integer"_s ? 2147483647
                                                   : std::numeric_limits<qlonglong>::max();
  // The lower limit is one further from zero than the upper, as in -32767 - 1 = -32768. The order
  // of the subtraction matters: negating the limit first stays within the 64-bit range even for
  // its largest value.
  const qlonglong typeMin = type == u"bigint"_s ? std::numeric_limits<qlonglong>::min() : -typeMax - 1;
  // An ascending sequence starts its range at 1, a descending one runs down to its type's lowest
  // value. So a smallint sequence with increment -1 has the default minimum -32768 and, by the
  // line after this, the default maximum -1.
  if (minimum)
    return value == (increment > 0 ? 1 : typeMin);
  return value == (increment > 0 ? typeMax : -1);
}

// Maps the letters of confupdtype and confdeltype to the words of an ON UPDATE or ON DELETE
// clause. An unknown letter gives an empty text.
QString ReferentialAction(const QString& code)
{
  static const std::map<QString, QString> actions{{u"a"_s, u"NO ACTION"_s},
                                                  {u"r"_s, u"RESTRICT"_s},
                                                  {u"c"_s, u"CASCADE"_s},
                                                  {u"n"_s, u"SET NULL"_s},
                                                  {u"d"_s, u"SET DEFAULT"_s}};
  const auto it = actions.find(code);
  return it == actions.end() ? QString() : it->second;
}

// Tells the three table kinds apart by relkind. Anything but "f" and "p" counts as a normal table,
// so the caller has to sort out views and materialized views beforehand.
int32_t TableTypeOf(const QString& relkind)
{
  if (relkind == u"f"_s)
    return ObjectTypeNumber::TableForeign_PGSQL;
  if (relkind == u"p"_s)
    return ObjectTypeNumber::TablePartitioned_PGSQL;
  return ObjectTypeNumber::TableNormal_PGSQL;
}

// The elements of an exclusion constraint: each column or expression with the operator it is
// compared by, in the constraint's order.
TFetchedList ExcludeElementsOf(const TTextList& elementTexts, const TTextList& operators)
{
  // The two lists run in parallel by element position, since the constraint query builds both from
  // conexclop in the same order. An element without a counterpart among the operators gets an
  // empty one.
  TFetchedList elements;
  for (size_t i = 0; i < elementTexts.size(); ++i)
    elements.push_back({elementTexts[i],
                        ObjectTypeNumber::ExcludeElement_PGSQL,
                        {{Pg::ExcludeElementOperator, i < operators.size() ? operators[i] : QString()}}});
  return elements;
}

// The rewrite rules of the rows of pg_rewrite, by the name of their table or view.
std::map<QString, TFetchedList> RulesOfRelations(const TCatalogRows& rows)
{
  // ev_type holds the event as a digit. An unknown digit leaves the event text empty but keeps the
  // rule.
  static const std::map<QString, QString> events{
    {u"1"_s, u"SELECT"_s}, {u"2"_s, u"UPDATE"_s}, {u"3"_s, u"INSERT"_s}, {u"4"_s, u"DELETE"_s}};
  // The key is the bare relation name, which is enough because the rows come from a single schema,
  // where tables and views share one name space. The rules keep the query's order by name.
  std::map<QString, TFetchedList> rules;
  for (const TCatalogRow& row : rows) {
    const auto event = events.find(PgText(row[2]));
    rules[PgText(row[0])].push_back({PgText(row[1]),
                                     ObjectTypeNumber::Rule_PGSQL,
                                     {{Pg::RuleTableName, PgText(row[0])},
                                      {Pg::RuleEvent, event == events.end() ? QString() : event->second},
                                      {Pg::RuleDoInstead, row[3].toBool()},
                                      {Pg::RuleIsEnabled, row[4].toBool()},
                                      {Pg::RuleOID, row[5].toLongLong()},
                                      {Pg::RuleComment, PgText(row[6])},
                                      {Pg::RuleCommand, PgText(row[7])}}});
  }
  return rules;
}

// Attaches to each relation the rules found under its name. handles must be what SyncChildren
// returned for relations, as the two are read by the same index.
void SyncRules(TDeverirHandle context, const std::vector<TDeverirHandle>& handles, const TFetchedList& relations,
               int32_t property, const std::map<QString, TFetchedList>& rulesOf)
{
  for (size_t i = 0; i < handles.size(); ++i) {
    // A relation without rules is synced too, with an empty list, so that the result reflects the
    // absence of rules and not merely skips it.
    const auto rules = rulesOf.find(relations[i].Name);
    SyncChildren(context, handles[i], property, rules == rulesOf.end() ? TFetchedList() : rules->second);
  }
}

} // namespace

// Lists the databases of a server. pg_database is shared by the whole server, so the query may run
// on whichever database the connection opens first. Templates are left out by the query, and
// databases that refuse connections are kept, with CatalogAllowConn telling them apart.
bool FetchPostgreSqlDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  TCatalogRows rows;
  // The rows are read by column position below, so a column added in the middle of the SELECT
  // shifts each index after it. The tablespace is joined with LEFT JOIN so that a missing match
  // costs the name only and not the database.
  if (!PgCatalogQuery(
        server,
        u"SELECT d.datname, d.oid, pg_get_userbyid(d.datdba), t.spcname, pg_encoding_to_char(d.encoding), "
        "d.datconnlimit, shobj_description(d.oid, 'pg_database'), d.datcollate, d.datallowconn "
        "FROM pg_database d LEFT JOIN pg_tablespace t ON t.oid = d.dattablespace "
        "WHERE NOT d.datistemplate ORDER BY d.datname"_s,
        {}, rows, error))
    return false;
  TFetchedList catalogs;
  for (const TCatalogRow& row : rows)
    catalogs.push_back({PgText(row[0]),
                        ObjectTypeNumber::Catalog_PGSQL,
                        {{Pg::CatalogOID, uint32_t(row[1].toUInt())},
                         {Pg::CatalogOwner, PgText(row[2])},
                         {Pg::CatalogTablespace, PgText(row[3])},
                         {Pg::CatalogEncodingName, PgText(row[4])},
                         {Pg::CatalogConnectionLimit, row[5].toInt()},
                         {Pg::CatalogComment, PgText(row[6])},
                         {Pg::CatalogCollationOrder, PgText(row[7])},
                         {Pg::CatalogAllowConn, row[8].toBool()},
                         {Pg::CatalogIsSystem, PgText(row[0]) == u"postgres"_s}}});
  // The property that holds a server's children is asked for by server, unlike the fixed property
  // numbers used at the lower levels.
  SyncChildren(context, server, ServerChildrenPropertyOf(server), catalogs);
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Catalog_PGSQL);
  return true;
}

// Lists the schemas of one database. Toast and temporary schemas are filtered out in the query,
// while pg_catalog and information_schema are kept and marked as system ones.
bool FetchPostgreSqlSchemas(TDeverirHandle context, TDeverirHandle catalog, QString& error)
{
  TCatalogRows rows;
  // The doubled backslash reaches the server as a single one, which makes LIKE take the underscore
  // literally. Without it the underscore would match any character, and a schema called "pgdata"
  // would be marked as a system schema.
  if (!PgCatalogQuery(
        catalog,
        u"SELECT n.nspname, n.oid, pg_get_userbyid(n.nspowner), obj_description(n.oid, 'pg_namespace'), "
        "n.nspname LIKE 'pg\\_%' OR n.nspname = 'information_schema' FROM pg_namespace n "
        "WHERE n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp\\_%' ORDER BY n.nspname"_s,
        {}, rows, error))
    return false;
  TFetchedList schemas;
  for (const TCatalogRow& row : rows)
    schemas.push_back({PgText(row[0]),
                       ObjectTypeNumber::Schema_PGSQL,
                       {{Pg::SchemaOID, uint32_t(row[1].toUInt())},
                        {Pg::SchemaOwner, PgText(row[2])},
                        {Pg::SchemaComment, PgText(row[3])},
                        {Pg::SchemaIsSystem, row[4].toBool()}}});
  SyncChildren(context, catalog, Pg::CatalogSchemas, schemas);
  PostObjectListFetched(context, "CatalogObjectListFetched", catalog, ObjectTypeNumber::Schema_PGSQL);
  return true;
}

// Fills a schema with its tables, views, materialized views, indexes, triggers and rules, without
// columns or constraints, which FetchPostgreSqlTableDetails reads. All four queries must succeed
// before the first list is synced.
bool FetchPostgreSqlSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  const QString schemaName = ObjectNameOf(schema);
  TCatalogRows relations, indexRows, triggerRows, ruleRows;
  // Columns are read by position in the loops below. The parent's schema and name are joined for
  // partitions only: a partition has one parent, whereas plain inheritance may have several, and
  // joining those would repeat the table's row. Plain parents come instead as one JSON list,
  // ordered by inhseqno. In the index query both key lists join pg_attribute alike, so expression
  // keys, whose number is 0, are missing from both and the rest stay aligned.
  if (!PgCatalogQuery(
        schema,
        u"SELECT c.relname, c.relkind, c.oid, pg_get_userbyid(c.relowner), obj_description(c.oid, 'pg_class'), "
        "CAST(c.reltuples AS bigint), t.spcname, c.relpersistence = 'u', c.relispartition, "
        "CASE WHEN c.relkind IN ('v', 'm') THEN pg_get_viewdef(c.oid) END, c.relispopulated, "
        "CAST(array_to_json(ARRAY(SELECT p.relname FROM pg_inherits i JOIN pg_class p ON p.oid = i.inhparent "
        "WHERE i.inhrelid = c.oid ORDER BY i.inhseqno)) AS text), "
        "CAST(substring(array_to_string(c.reloptions, ',') FROM 'fillfactor=([0-9]+)') AS int), "
        "pt.partstrat, pg_get_partkeydef(c.oid), pp.nspname, pp.relname, pg_get_expr(c.relpartbound, c.oid), "
        "CAST(c.relacl AS text), fs.srvname, CAST(array_to_json(ft.ftoptions) AS text), "
        "(SELECT ci.relname FROM pg_index x JOIN pg_class ci ON ci.oid = x.indexrelid "
        "WHERE x.indrelid = c.oid AND x.indisclustered) "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_tablespace t ON t.oid = "
        "c.reltablespace LEFT JOIN pg_partitioned_table pt ON pt.partrelid = c.oid "
        "LEFT JOIN LATERAL (SELECT pn.nspname, p.relname FROM pg_inherits i JOIN pg_class p ON p.oid = i.inhparent "
        "JOIN pg_namespace pn ON pn.oid = p.relnamespace WHERE c.relispartition AND i.inhrelid = c.oid) pp ON true "
        "LEFT JOIN pg_foreign_table ft ON ft.ftrelid = c.oid LEFT JOIN pg_foreign_server fs ON fs.oid = ft.ftserver "
        "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm') ORDER BY c.relname"_s,
        {schemaName}, relations, error) ||
      !PgCatalogQuery(
        schema,
        u"SELECT i.relname, t.relname, x.indisunique, pg_get_indexdef(i.oid), "
        "CAST(array_to_json(ARRAY(SELECT a.attname FROM unnest(CAST(x.indkey AS int2[])) WITH ORDINALITY k(num, ord) "
        "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.num "
        "WHERE k.ord <= x.indnkeyatts ORDER BY k.ord)) AS text), "
        "CAST(array_to_json(ARRAY(SELECT (o.opt & 1) = 1 FROM unnest(CAST(x.indoption AS int2[])) WITH ORDINALITY "
        "o(opt, ord) WHERE o.ord <= x.indnkeyatts ORDER BY o.ord)) AS text), "
        "CAST(array_to_json(ARRAY(SELECT json_build_object('desc', (k.opt & 1) = 1, 'nullsFirst', (k.opt & 2) = 2, "
        "'opClass', CASE WHEN NOT oc.opcdefault THEN oc.opcname END, "
        "'opClassSchema', CASE WHEN NOT oc.opcdefault THEN ocn.nspname END, "
        "'collation', CASE WHEN k.coll <> a.attcollation THEN co.collname END, "
        "'collationSchema', CASE WHEN k.coll <> a.attcollation THEN con.nspname END) "
        "FROM unnest(CAST(x.indkey AS int2[]), CAST(x.indclass AS oid[]), CAST(x.indcollation AS oid[]), "
        "CAST(x.indoption AS int2[])) WITH ORDINALITY k(num, cls, coll, opt, ord) "
        "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.num "
        "LEFT JOIN pg_opclass oc ON oc.oid = k.cls LEFT JOIN pg_namespace ocn ON ocn.oid = oc.opcnamespace "
        "LEFT JOIN pg_collation co ON co.oid = k.coll LEFT JOIN pg_namespace con ON con.oid = co.collnamespace "
        "WHERE k.ord <= x.indnkeyatts ORDER BY k.ord)) AS text) "
        "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
        "JOIN pg_namespace n ON n.oid = i.relnamespace WHERE n.nspname = ? ORDER BY i.relname"_s,
        {schemaName}, indexRows, error) ||
      !PgCatalogQuery(schema,
                      u"SELECT g.tgname, c.relname, c.relkind, g.oid, obj_description(g.oid, 'pg_trigger'), "
                      "g.tgconstraint <> 0, g.tgtype, p.proname, pn.nspname, g.tgenabled <> 'D', g.tgdeferrable, "
                      "g.tginitdeferred FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_proc p ON p.oid = g.tgfoid "
                      "JOIN pg_namespace pn ON pn.oid = p.pronamespace WHERE NOT g.tgisinternal AND n.nspname = ? "
                      "ORDER BY g.tgname, c.relname"_s,
                      {schemaName}, triggerRows, error) ||
      !PgCatalogQuery(schema,
                      u"SELECT c.relname, r.rulename, r.ev_type, r.is_instead, r.ev_enabled <> 'D', r.oid, "
                      "obj_description(r.oid, 'pg_rewrite'), pg_get_ruledef(r.oid) "
                      "FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "WHERE n.nspname = ? AND r.rulename <> '_RETURN' ORDER BY c.relname, r.rulename"_s,
                      {schemaName}, ruleRows, error))
    return false;

  // Views and materialized views go to separate lists because each kind has a child property of
  // its own on the schema; the three table kinds share one.
  TFetchedList tables, views, materialized;
  for (const TCatalogRow& row : relations) {
    const QString kind = PgText(row[1]);
    const QString name = PgText(row[0]);
    if (kind == u"v"_s || kind == u"m"_s) {
      TFetchedObject view{name,
                          kind == u"v"_s ? ObjectTypeNumber::View_PGSQL : ObjectTypeNumber::MaterializedView_PGSQL,
                          {{Pg::ViewOID, row[2].toLongLong()},
                           {Pg::ViewOwner, PgText(row[3])},
                           {Pg::ViewComment, PgText(row[4])},
                           {Pg::ViewDefinition, PgText(row[9])},
                           {Pg::ViewSchemaName, schemaName}}};
      // Only a materialized view can be unpopulated, so a plain view does not get this value at
      // all.
      if (kind == u"m"_s)
        view.Values.insert({Pg::MaterializedViewIsPopulated, row[10].toBool()});
      (kind == u"v"_s ? views : materialized).push_back(std::move(view));
      continue;
    }
    // The bound is parsed once here because three of the properties below come from it.
    const TPartitionBound bound = PartitionBoundOf(PgText(row[17]));
    // TableRows is the planner's estimate from reltuples and not a count. TableFillFactor is 0
    // where none is set. A partition also has its parent in pg_inherits, so TableIsInheritTables
    // is true only for a table that has parents and is not a partition.
    tables.push_back({name,
                      TableTypeOf(kind),
                      {{Pg::TableDisplayName, name},
                       {Pg::TableOID, row[2].toLongLong()},
                       {Pg::TableOwner, PgText(row[3])},
                       {Pg::TableComment, PgText(row[4])},
                       {Pg::TableRows, row[5].toLongLong()},
                       {Pg::TableTablespace, PgText(row[6])},
                       {Pg::TableIsUnlogged, row[7].toBool()},
                       {Pg::TableIsPartition, row[8].toBool()},
                       {Pg::TableFillFactor, row[12].isNull() ? 0 : row[12].toInt()},
                       {Pg::TableInheritFrom, PgTextList(row[11])},
                       {Pg::TableIsInheritTables, !row[8].toBool() && !PgTextList(row[11]).empty()},
                       {Pg::TablePartitioningStrategy, PartitioningStrategyOf(PgText(row[13]))},
                       {Pg::TablePartitionKeys, PartitionKeysOf(PgText(row[14]))},
                       {Pg::TablePartitionOfSchema, PgText(row[15])},
                       {Pg::TablePartitionOfTable, PgText(row[16])},
                       {Pg::TablePartitionListValues, bound.List},
                       {Pg::TablePartitionRangeFrom, bound.From},
                       {Pg::TablePartitionRangeTo, bound.To},
                       {Pg::TableACL, PgText(row[18])},
                       {Pg::TableForeignServer, PgText(row[19])},
                       {Pg::TableForeignOptionText, ForeignOptionText(PgTextList(row[20]))},
                       {Pg::TableCluster, PgText(row[21])},
                       {Pg::TableIsSystem, false}}});
  }
  TFetchedList indexes;
  // Fields wait here by index name until the indexes have handles. Names of indexes are unique
  // within a schema, so the name is a sufficient key.
  std::map<QString, TFetchedList> indexFields;
  for (const TCatalogRow& row : indexRows) {
    const TTextList columns = PgTextList(row[4]);
    // Each key column's order, NULLs' place, operator class and collation, in the order of the names.
    const QJsonArray keys = QJsonDocument::fromJson(row[6].toString().toUtf8()).array();
    TFetchedList& fields = indexFields[PgText(row[0])];
    for (size_t i = 0; i < columns.size(); ++i) {
      // Entry i describes column i of the names. An index past the end would give an empty object,
      // and so an ascending field with no operator class or collation.
      const QJsonObject key = keys.at(qsizetype(i)).toObject();
      const bool descending = key[u"desc"_s].toBool();
      const bool nullsFirst = key[u"nullsFirst"_s].toBool();
      // NULLS FIRST is PostgreSQL's default for descending keys and NULLS LAST for ascending ones,
      // so the clause is shown only where it departs from that. Descending with nullsFirst false
      // gives "NULLS LAST"; ascending with nullsFirst false gives an empty text.
      fields.push_back({columns[i],
                        ObjectTypeNumber::IndexField_PGSQL,
                        {{Pg::IndexFieldOrder, descending ? 2 : 1},
                         {Pg::IndexFieldNullSort, nullsFirst == descending ? QString()
                                                  : nullsFirst             ? u"NULLS FIRST"_s
                                                                           : u"NULLS LAST"_s},
                         {Pg::IndexFieldOpClass, key[u"opClass"_s].toString()},
                         {Pg::IndexFieldOpClassSchema, key[u"opClassSchema"_s].toString()},
                         {Pg::IndexFieldCollation, key[u"collation"_s].toString()},
                         {Pg::IndexFieldCollationSchema, key[u"collationSchema"_s].toString()}}});
    }
    // KeyTable has to stay a QString, because it is read back with std::get<QString> to assign the
    // index to its table.
    indexes.push_back({PgText(row[0]),
                       ObjectTypeNumber::Index_PGSQL,
                       {{DbProp::KeyTable, PgText(row[1])},
                        {DbProp::KeyIsUnique, row[2].toBool()},
                        {DbProp::KeyDefinition, PgText(row[3])}}});
  }
  TFetchedList triggers;
  for (const TCatalogRow& row : triggerRows) {
    // tgtype is a set of bits: 1 for each row, 2 before, 4 insert, 8 delete, 16 update, 32
    // truncate, 64 instead of. A BEFORE INSERT OR UPDATE trigger for each row has 1 + 2 + 4 + 16 =
    // 23. AFTER has no bit, so it is what remains when neither 2 nor 64 is set.
    const int type = row[6].toInt();
    const QString relkind = PgText(row[2]);
    // A trigger's name is unique only within its table, so the same name may occur several times
    // in this list; the table name in TriggerTableName tells them apart. TriggerTableType is 0 for
    // a normal table, 1 foreign, 2 partitioned and 3 for a view.
    triggers.push_back({PgText(row[0]),
                        ObjectTypeNumber::Trigger_PGSQL,
                        {{Pg::TriggerTableName, PgText(row[1])},
                         {Pg::TriggerTableType, relkind == u"v"_s   ? 3
                                                : relkind == u"p"_s ? 2
                                                : relkind == u"f"_s ? 1
                                                                    : 0},
                         {Pg::TriggerOID, uint32_t(row[3].toUInt())},
                         {Pg::TriggerComment, PgText(row[4])},
                         {Pg::TriggerIsConstraint, row[5].toBool()},
                         {Pg::TriggerForEach, (type & 1) ? u"ROW"_s : u"STATEMENT"_s},
                         {Pg::TriggerFireTime, (type & 64)  ? u"INSTEAD OF"_s
                                               : (type & 2) ? u"BEFORE"_s
                                                            : u"AFTER"_s},
                         {Pg::TriggerIsEventInsert, (type & 4) != 0},
                         {Pg::TriggerIsEventDelete, (type & 8) != 0},
                         {Pg::TriggerIsEventUpdate, (type & 16) != 0},
                         {Pg::TriggerIsEventTruncate, (type & 32) != 0},
                         {Pg::TriggerFunction, PgText(row[7])},
                         {Pg::TriggerFunctionSchema, PgText(row[8])},
                         {Pg::TriggerIsEnabled, row[9].toBool()},
                         {Pg::TriggerIsDeferrable, row[10].toBool()},
                         {Pg::TriggerIsDeferred, row[11].toBool()}}});
  }

  const std::map<QString, TFetchedList> rulesOf = RulesOfRelations(ruleRows);
  // Tables and views come first because their handles are needed for the rules here and for the
  // index and trigger lists further down.
  const std::vector<TDeverirHandle> tableHandles = SyncChildren(context, schema, Pg::SchemaTables, tables);
  const std::vector<TDeverirHandle> viewHandles = SyncChildren(context, schema, Pg::SchemaViews, views);
  SyncRules(context, tableHandles, tables, Pg::TableRules, rulesOf);
  SyncRules(context, viewHandles, views, Pg::ViewRules, rulesOf);
  SyncChildren(context, schema, Pg::SchemaMaterializedViews, materialized);
  const std::vector<TDeverirHandle> indexHandles = SyncChildren(context, schema, Pg::SchemaIndexes, indexes);
  const std::vector<TDeverirHandle> triggerHandles = SyncChildren(context, schema, Pg::SchemaTriggers, triggers);
  // Handles grouped by the name of the table they belong to. The indexes and triggers are children
  // of the schema, and the tables merely refer to them.
  std::map<QString, TObjectList> indexesOf, triggersOf;
  for (size_t i = 0; i < indexHandles.size(); ++i) {
    SyncChildren(context, indexHandles[i], DbProp::KeyFields, indexFields[indexes[i].Name]);
    // Position i is the same index in the list and among the handles. Indexes of materialized
    // views are grouped here as well, though only the entries of tables are read afterwards.
    indexesOf[std::get<QString>(indexes[i].Values.at(DbProp::KeyTable))].push_back(indexHandles[i]);
  }
  for (size_t i = 0; i < triggerHandles.size(); ++i)
    triggersOf[std::get<QString>(triggers[i].Values.at(Pg::TriggerTableName))].push_back(triggerHandles[i]);
  for (size_t i = 0; i < tableHandles.size(); ++i) {
    // A table without indexes or triggers gets an empty list through operator[], so its property
    // is written in any case and does not keep handles from an earlier fetch.
    SetHandleList(tableHandles[i], Pg::TableIndexes, indexesOf[tables[i].Name]);
    SetHandleList(tableHandles[i], Pg::TableTriggers, triggersOf[tables[i].Name]);
  }
  // Announced last, when the cross references are in place, so a listener finds complete objects.
  // The normal table's number stands for the whole table list, foreign and partitioned tables
  // included.
  for (const int32_t type :
       {ObjectTypeNumber::TableNormal_PGSQL, ObjectTypeNumber::View_PGSQL, ObjectTypeNumber::MaterializedView_PGSQL,
        ObjectTypeNumber::Index_PGSQL, ObjectTypeNumber::Trigger_PGSQL})
    PostObjectListFetched(context, "SchemaObjectListFetched", schema, type);
  return true;
}

// Reads columns and constraints for one table, or for the whole schema when onlyTable is 0. The
// objects must already be in the schema's lists, put there by FetchPostgreSqlSchemaObjects; this
// function adds details to them and creates no tables.
bool FetchPostgreSqlTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable,
                                 QString& error)
{
  const QString schemaName = ObjectNameOf(schema);
  // The same condition is put in place of %1 in both queries, in each case after the schema's own
  // placeholder. The values must therefore be the schema name first and the table name second.
  const QString only = onlyTable ? u" AND c.relname = ?"_s : QString();
  QVariantList values{schemaName};
  if (onlyTable)
    values.append(ObjectNameOf(onlyTable));
  TCatalogRows fieldRows, constraintRows;
  // Dropped columns stay in pg_attribute and system columns have numbers below 1, so both are
  // filtered out. The collation is joined only where it differs from the type's own. The sequence
  // behind an identity column is found through its internal dependency in pg_depend; for other
  // columns the sequence values are NULL.
  if (!PgCatalogQuery(
        schema,
        u"SELECT c.relname, a.attname, a.atttypid, t.typname, format_type(a.atttypid, NULL), a.atttypmod, "
        "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), col_description(c.oid, a.attnum), "
        "a.attidentity, co.collname, a.attndims, format_type(a.atttypid, a.atttypmod), "
        "a.attgenerated, t.typname, tn.nspname, t.typtype = 'd', con.nspname, "
        "s.seqstart, s.seqincrement, s.seqmin, s.seqmax, s.seqcycle, s.seqcache, format_type(s.seqtypid, NULL) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace tn ON tn.oid = t.typnamespace "
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_collation co ON co.oid = a.attcollation AND a.attcollation <> t.typcollation "
        "LEFT JOIN pg_namespace con ON con.oid = co.collnamespace "
        "LEFT JOIN pg_depend dep ON a.attidentity <> '' AND dep.refobjid = c.oid AND dep.refobjsubid = a.attnum "
        "AND dep.classid = CAST('pg_class' AS regclass) AND dep.deptype = 'i' "
        "LEFT JOIN pg_sequence s ON s.seqrelid = dep.objid "
        "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'm') AND a.attnum > 0 AND NOT a.attisdropped%1 "
        "ORDER BY c.relname, a.attnum"_s.arg(only),
        values, fieldRows, error) ||
      !PgCatalogQuery(
        schema,
        u"SELECT c.relname, k.conname, k.contype, "
        "CAST(array_to_json(ARRAY(SELECT a.attname FROM unnest(k.conkey) WITH ORDINALITY u(num, ord) "
        "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.num ORDER BY u.ord)) AS text), "
        "f.relname, CAST(array_to_json(ARRAY(SELECT a.attname FROM unnest(k.confkey) WITH ORDINALITY u(num, ord) "
        "JOIN pg_attribute a ON a.attrelid = k.confrelid AND a.attnum = u.num ORDER BY u.ord)) AS text), "
        "k.confupdtype, k.confdeltype, pg_get_expr(k.conbin, k.conrelid), "
        "obj_description(k.oid, 'pg_constraint'), k.connoinherit, pg_get_constraintdef(k.oid), "
        "k.condeferrable, k.condeferred, "
        "CAST(array_to_json(ARRAY(SELECT o.oprname FROM unnest(k.conexclop) WITH ORDINALITY u(op, ord) "
        "JOIN pg_operator o ON o.oid = u.op ORDER BY u.ord)) AS text), "
        "CAST(array_to_json(ARRAY(SELECT pg_get_indexdef(k.conindid, CAST(u.ord AS int), true) "
        "FROM unnest(k.conexclop) WITH ORDINALITY u(op, ord) ORDER BY u.ord)) AS text) "
        "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_class f ON f.oid = k.confrelid "
        "WHERE n.nspname = ? AND k.contype IN ('p', 'f', 'u', 'c', 'x')%1 ORDER BY c.relname, k.conname"_s.arg(only),
        values, constraintRows, error))
    return false;

  // Tables and materialized views share one name space within a schema, so one map by name can
  // hold both. With onlyTable given it has a single entry at most.
  std::map<QString, TDeverirHandle> owners;
  for (const int32_t list : {Pg::SchemaTables, Pg::SchemaMaterializedViews})
    for (const TDeverirHandle object : ChildrenOf(schema, list))
      if (!onlyTable || object == onlyTable)
        owners[ObjectNameOf(object)] = object;

  // What the rows yield for one table or materialized view, collected first because the rows of
  // one owner are spread over two queries.
  struct TDetails {
    TFetchedList Fields, ForeignKeys, Uniques, Checks, Excludes, PrimaryKey;
    // The elements of each exclusion constraint, in the order of Excludes.
    std::vector<TFetchedList> ExcludeElements;
  };
  // Each owner gets an entry before a row is read, so one without columns or constraints is still
  // synced below and ends up with empty lists.
  std::map<QString, TDetails> details;
  for (const auto& [name, owner] : owners)
    details[name];
  for (const TCatalogRow& row : fieldRows) {
    // A relation created since the schema was last listed has rows but no handle, and its rows are
    // passed over.
    if (!owners.contains(PgText(row[0])))
      continue;
    const auto [length, decimals] = LengthAndDecimals(PgText(row[3]), row[5].toInt());
    // A stored generated column's expression is no default.
    const bool generated = PgText(row[13]) == u"s"_s;
    // The catalog keeps a generated column's expression where others have their default. It is
    // withheld here and stored as FieldGeneratedExpression instead.
    const QVariant fallback = generated ? QVariant() : row[7];
    // Defaults arrive as expressions with their casts, such as "NULL::character varying" or
    // "''::text", which is why the beginning is compared and not the whole text. The text itself
    // is stored only for FieldDefaultOthers, since the other kinds say all there is to say.
    const TFieldDefault defaultType = fallback.isNull()                           ? FieldDefaultNone
                                      : fallback.toString().startsWith(u"NULL"_s) ? FieldDefaultNull
                                      : fallback.toString().startsWith(u"''::"_s) ? FieldDefaultEmpty
                                                                                  : FieldDefaultOthers;
    const QString identity = PgText(row[9]);
    // The numbers are 1 for GENERATED ALWAYS AS IDENTITY, 2 for GENERATED BY DEFAULT AS IDENTITY,
    // 3 for a stored expression and 0 for an ordinary column.
    const int32_t generation = generated ? 3 : identity == u"a"_s ? 1 : identity == u"d"_s ? 2 : 0;
    // NULL turns into 0 for a column without a sequence. The two bound checks below test their own
    // column for NULL first, so this 0 is not taken for a descending sequence.
    const qlonglong increment = row[19].toLongLong();
    const QString sequenceType = PgText(row[24]);
    // A type of the database's own (a domain, an enumeration, a composite) by name and schema.
    const bool ownType = PgText(row[15]) != u"pg_catalog"_s;
    // FieldType is the type's name without modifier and FormattedType the one with it, as in
    // "character varying" and "character varying(50)". FieldIdentityOld starts out equal to
    // FieldIdentity. The type's name and schema are filled only for types outside pg_catalog, so
    // an empty FieldObjectType marks a built-in type.
    details[PgText(row[0])].Fields.push_back(
      {PgText(row[1]),
       ObjectTypeNumber::TableField_PGSQL,
       {{Pg::FieldTypeOID, row[2].toLongLong()},
        {Pg::FieldType, PgText(row[4])},
        {DbProp::FormattedType, PgText(row[12])},
        {Pg::FieldLength, length},
        {Pg::FieldDecimals, decimals},
        {Pg::FieldIsNullable, !row[6].toBool()},
        {Pg::FieldDefault, defaultType == FieldDefaultOthers ? fallback.toString() : QString()},
        {Pg::FieldDefaultType, int32_t(defaultType)},
        {Pg::FieldComment, PgText(row[8])},
        {Pg::FieldIdentity, generation},
        {Pg::FieldIdentityOld, generation},
        {Pg::FieldGeneratedExpression, generated ? PgText(row[7]) : QString()},
        {Pg::FieldObjectType, ownType ? PgText(row[14]) : QString()},
        {Pg::FieldObjectTypeSchema, ownType ? PgText(row[15]) : QString()},
        {Pg::FieldIsDomainType, row[16].toBool()},
        {Pg::FieldCollationSchema, PgText(row[17])},
        {Pg::FieldIdentityStart, row[18].toLongLong()},
        {Pg::FieldIdentityIncrement, increment},
        {Pg::FieldIdentityMinimum, row[20].toLongLong()},
        {Pg::FieldHasNoIdentityMinValue,
         !row[20].isNull() && IsDefaultSequenceBound(sequenceType, increment, row[20].toLongLong(), true)},
        {Pg::FieldIdentityMaximum, row[21].toLongLong()},
        {Pg::FieldHasNoIdentityMaxValue,
         !row[21].isNull() && IsDefaultSequenceBound(sequenceType, increment, row[21].toLongLong(), false)},
        {Pg::FieldIsIdentityCycle, row[22].toBool()},
        {Pg::FieldIdentityCache, row[23].toLongLong()},
        {Pg::FieldCollation, PgText(row[10])},
        {Pg::FieldDimensions, row[11].toInt()}}});
  }
  for (const TCatalogRow& row : constraintRows) {
    // Looking up with find, not operator[], keeps rows of unknown relations from adding an owner
    // that has no handle.
    const auto owner = details.find(PgText(row[0]));
    if (owner == details.end())
      continue;
    const QString type = PgText(row[2]);
    const TTextList columns = PgTextList(row[3]);
    if (type == u"c"_s) {
      // CheckExpression is the bare expression from pg_get_expr, without the word CHECK that
      // pg_get_constraintdef would put before it.
      owner->second.Checks.push_back({PgText(row[1]),
                                      ObjectTypeNumber::Check_PGSQL,
                                      {{Pg::CheckExpression, PgText(row[8])},
                                       {Pg::CheckComment, PgText(row[9])},
                                       {Pg::CheckNoInherit, row[10].toBool()}}});
      continue;
    }
    if (type == u"x"_s) {
      owner->second.Excludes.push_back({PgText(row[1]),
                                        ObjectTypeNumber::Exclude_PGSQL,
                                        {{Pg::ExcludeComment, PgText(row[9])},
                                         {Pg::ExcludeIsDeferrable, row[12].toBool()},
                                         {Pg::ExcludeIsDeferred, row[13].toBool()}}});
      // Must be pushed together with the constraint above: the elements are later matched to the
      // handles of Excludes by position.
      owner->second.ExcludeElements.push_back(ExcludeElementsOf(PgTextList(row[15]), PgTextList(row[14])));
      continue;
    }
    // Common part of primary, unique and foreign keys; the type 0 is replaced in each branch
    // below. KeyFields holds a list of column names here, whereas for an index the same property
    // holds child objects.
    TFetchedObject key{
      PgText(row[1]),
      0,
      {{DbProp::KeyTable, PgText(row[0])}, {DbProp::KeyFields, columns}, {DbProp::KeyDefinition, PgText(row[11])}}};
    if (type == u"f"_s) {
      key.Type = ObjectTypeNumber::ForeignKey_PGSQL;
      // Adds to the values already set, so the referencing table and columns remain. The
      // referenced columns keep the order of confkey and pair up with KeyFields by position.
      key.Values.insert({{DbProp::KeyReferencedTable, PgText(row[4])},
                         {DbProp::KeyReferencedFields, PgTextList(row[5])},
                         {DbProp::KeyOnUpdate, ReferentialAction(PgText(row[6]))},
                         {DbProp::KeyOnDelete, ReferentialAction(PgText(row[7]))}});
      owner->second.ForeignKeys.push_back(std::move(key));
    } else if (type == u"u"_s) {
      key.Type = ObjectTypeNumber::Unique_PGSQL;
      owner->second.Uniques.push_back(std::move(key));
    } else {
      // The query lets through five constraint types and the other four are handled above, so what
      // arrives here is a primary key.
      key.Type = ObjectTypeNumber::PrimaryKey_PGSQL;
      owner->second.PrimaryKey.push_back(std::move(key));
    }
  }
  for (auto& [name, of] : details) {
    const TDeverirHandle owner = owners[name];
    // A materialized view has columns but no constraints, and its columns belong under a property
    // of their own. The continue also passes over the event at the end of the loop.
    if (ObjectTypeOf(owner) == ObjectTypeNumber::MaterializedView_PGSQL) {
      SyncChildren(context, owner, Pg::MaterializedViewFields, of.Fields);
      continue;
    }
    SyncChildren(context, owner, Pg::TableFields, of.Fields);
    SyncChildren(context, owner, Pg::TableForeignKeys, of.ForeignKeys);
    SyncChildren(context, owner, Pg::TableUniques, of.Uniques);
    SyncChildren(context, owner, Pg::TableChecks, of.Checks);
    // The constraints have to be synced before their elements, as the elements become children of
    // the handles returned here.
    const std::vector<TDeverirHandle> excludes = SyncChildren(context, owner, Pg::TableExcludes, of.Excludes);
    for (size_t i = 0; i < excludes.size(); ++i)
      SyncChildren(context, excludes[i], Pg::ExcludeElements, of.ExcludeElements[i]);
    // The key becomes a child in TableOwned, and TablePrimaryKey then refers to it. A table has
    // one primary key at most, so the first handle is the only one; without a key the reference is
    // written as 0, which clears one left from an earlier fetch.
    const std::vector<TDeverirHandle> key = SyncChildren(context, owner, Pg::TableOwned, of.PrimaryKey);
    WriteObjectValue(owner, Pg::TablePrimaryKey, THandleRef{key.empty() ? 0 : key.front()});
    // One event for each table, sent after its columns, constraints and primary key are all in
    // place.
    PostObjectListFetched(context, "TableObjectListFetched", owner, ObjectTypeNumber::TableField_PGSQL);
  }
  return true;
}

} // namespace Engine
