#include "sql/EngineSqliteObjects.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineConnections.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace Sq = SqliteProp;

QString SqliteSchemaTable(const QString& schema)
{
  // The schema name becomes part of the SQL text, where no value can be bound, so it has to be
  // quoted: an attached database may have any name.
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
  // The pattern must cover the whole text. "VARCHAR(255)" gives VARCHAR, 255 and -1, while a type
  // with words after the parenthesis does not match and stays whole as the name.
  static const QRegularExpression sized(u"^\\s*(.*?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)\\s*$"_s);
  const QRegularExpressionMatch match = sized.match(declared);
  if (!match.hasMatch())
    return {declared.trimmed()};
  return {match.captured(1), match.captured(2).toInt(), match.hasCaptured(3) ? match.captured(3).toInt() : -1};
}

// A default as the pragmas give it: no default, NULL, the empty text, or an expression.
std::pair<TFieldDefault, QString> DefaultOf(const QVariant& value)
{
  // The cell holds the default as SQL text, so a null cell means no DEFAULT clause, while DEFAULT
  // NULL arrives as the word NULL. A text default such as 'abc' keeps its quotes as an expression.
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
  // The lazy gap stops at the first event word, and the timing before it may be absent. "CREATE
  // TRIGGER t AFTER INSERT ON x" gives 2 and 2.
  static const QRegularExpression timing(
    u"\\bTRIGGER\\b.*?\\b(BEFORE|AFTER|INSTEAD\\s+OF)?\\s*\\b(DELETE|INSERT|UPDATE)\\b"_s,
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = timing.match(sql);
  if (!match.hasMatch())
    return {0, 0};
  const QString fire = match.captured(1).toUpper();
  const QString event = match.captured(2).toUpper();
  // 1 is BEFORE, 2 AFTER and 3 INSTEAD OF. A statement without a timing gets 1 because SQLite then
  // fires the trigger before the event.
  const int32_t fireValue = fire.startsWith(u"BEFORE"_s) ? 1 : fire.startsWith(u"AFTER"_s) ? 2 : fire.isEmpty() ? 1 : 3;
  const int32_t eventValue = event == u"DELETE"_s ? 1 : event == u"INSERT"_s ? 2 : 3;
  return {fireValue, eventValue};
}

// A statement as words, quoted names, texts and punctuation, each with where it stands and how
// deep in parentheses; comments are left out.
struct TSqlToken {
  enum TKind { Word, Quoted, Literal, Punctuation } Kind = Word;
  QString Text; // a quoted name without its quotes
  qsizetype Start = 0, End = 0;
  int Depth = 0; // the depth of the parentheses around it; a parenthesis has the outer depth
};

// Start and End point into the original statement, so callers can cut an expression out of it with
// its spacing and quotes unchanged.
std::vector<TSqlToken> SqlTokens(const QString& sql)
{
  std::vector<TSqlToken> tokens;
  int depth = 0;
  const qsizetype size = sql.size();
  for (qsizetype i = 0; i < size;) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
      while (i < size && sql[i] != u'\n')
        ++i;
      continue;
    }
    if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
      const qsizetype close = sql.indexOf(u"*/"_s, i + 2);
      i = close < 0 ? size : close + 2;
      continue;
    }
    TSqlToken token{TSqlToken::Word, {}, i, i, depth};
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const QChar close = c == u'[' ? u']' : c;
      qsizetype at = i + 1;
      for (; at < size; ++at) {
        // A doubled closing quote adds one quote to the text and the scan goes on: "a""b" gives
        // a"b. Brackets know no such doubling, so the first ] ends the name.
        if (sql[at] != close)
          token.Text += sql[at];
        else if (close != u']' && at + 1 < size && sql[at + 1] == close)
          token.Text += sql[++at];
        else
          break;
      }
      token.Kind = c == u'\'' ? TSqlToken::Literal : TSqlToken::Quoted;
      // Without a closing quote the loop stops at size, and at + 1 would lie beyond the statement.
      token.End = std::min(at + 1, size);
    } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
      qsizetype at = i;
      // The dot keeps a number such as 1.5 or a qualified name such as main.t in one token.
      while (at < size && (sql[at].isLetterOrNumber() || sql[at] == u'_' || sql[at] == u'$' || sql[at] == u'.'))
        ++at;
      token.Text = sql.mid(i, at - i);
      token.End = at;
    } else {
      token.Kind = TSqlToken::Punctuation;
      token.Text = c;
      token.End = i + 1;
      // The token already has the depth from before this step, and a closing parenthesis takes the
      // lowered one, so both of a pair carry the outer depth: "(a)" gives 0, 1, 0. A stray closing
      // one cannot take the depth below 0.
      if (c == u'(')
        ++depth;
      else if (c == u')')
        token.Depth = depth = std::max(0, depth - 1);
    }
    i = token.End;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsWord(const TSqlToken& token, QStringView word)
{
  // Quoted tokens never match, so a column named "check" in quotes is not taken for the keyword.
  return token.Kind == TSqlToken::Word && token.Text.compare(word, Qt::CaseInsensitive) == 0;
}

bool IsPunctuation(const TSqlToken& token, QChar c)
{
  return token.Kind == TSqlToken::Punctuation && token.Text == c;
}

// A NOT NULL's conflict clause as its number, 0 where the word is none of them.
int32_t ConflictNumber(const QString& word)
{
  // The order of the list is the numbering, from ABORT as 1 to ROLLBACK as 5; the -1 that indexOf
  // gives for other words turns into 0.
  static const QStringList words{u"ABORT"_s, u"FAIL"_s, u"IGNORE"_s, u"REPLACE"_s, u"ROLLBACK"_s};
  return int32_t(words.indexOf(word.toUpper()) + 1);
}

// The clauses of one column definition, its tokens at the depth of the column list.
TSqliteColumnClauses ColumnClauses(const QString& sql, const std::vector<TSqlToken>& tokens, size_t first,
                                   size_t end)
{
  TSqliteColumnClauses column;
  column.Name = tokens[first].Text;
  // Bounded by the end of this definition rather than of the tokens, so a clause cut short never
  // reads into the next column.
  const auto at = [&](size_t i) -> const TSqlToken* { return i < end ? &tokens[i] : nullptr; };
  for (size_t i = first + 1; i < end; ++i) {
    const TSqlToken& token = tokens[i];
    // Words inside parentheses, as in a CHECK or a DEFAULT expression, lie deeper than 1 and are
    // no clauses of the column.
    if (token.Depth != 1)
      continue;
    if (IsWord(token, u"COLLATE") && at(i + 1))
      column.Collate = tokens[++i].Text;
    else if (IsWord(token, u"NOT") && at(i + 1) && IsWord(tokens[i + 1], u"NULL")) {
      ++i;
      // i stands on NULL here, so ON, CONFLICT and the action are the next three tokens. "NOT NULL
      // ON CONFLICT REPLACE" gives 4.
      if (at(i + 3) && IsWord(tokens[i + 1], u"ON") && IsWord(tokens[i + 2], u"CONFLICT")) {
        column.NotNullOnConflict = ConflictNumber(tokens[i + 3].Text);
        i += 3;
      }
    } else if (IsWord(token, u"AS") && at(i + 1) && IsPunctuation(tokens[i + 1], u'(')) {
      // The matching parenthesis is the next closing one at depth 1, since nested ones lie deeper.
      // "AS (b + (c * 2))" gives "b + (c * 2)". If it is missing, close reaches end, the
      // expression stays empty and the loop finishes.
      size_t close = i + 2;
      while (close < end && !(tokens[close].Depth == 1 && IsPunctuation(tokens[close], u')')))
        ++close;
      if (close < end)
        column.GeneratedExpression = sql.mid(tokens[i + 1].End, tokens[close].Start - tokens[i + 1].End).trimmed();
      i = close;
    }
  }
  return column;
}

// One row of the schema table. Sql stands before RootPage, so the initializer takes the query's
// fifth cell ahead of its fourth.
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
    // Blanks before the name are skipped. end is set just past the closing quote or the last
    // letter, and a doubled quote inside a quoted name counts as one.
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
      // A doubled quote needs no care here: 'it''s' is skipped as two texts that touch, and
      // nothing between them is read.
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
    // A comma in the column list ends a definition, so a name given to another kind of constraint
    // goes no further. In "a INT CONSTRAINT c NOT NULL, CHECK (a > 0)" the check stays unnamed.
    if (depth == 1 && c == u',')
      pendingName.clear();
    // Only the first letter of a word at the list's own depth goes on, so the end of a name such
    // as precheck is not read as CHECK.
    if (depth != 1 || !(c.isLetter() || c == u'_') ||
        (i > 0 && (createTable[i - 1].isLetterOrNumber() || createTable[i - 1] == u'_')))
      continue;
    const QString word = wordAt(i).toUpper();
    if (word == u"CONSTRAINT"_s) {
      qsizetype end = 0;
      pendingName = nameAt(i + word.size(), end);
      // One less than the end, because the loop adds one before it reads on.
      i = end - 1;
      continue;
    }
    if (word == u"CHECK"_s) {
      qsizetype open = i + word.size();
      while (open < createTable.size() && createTable[open].isSpace())
        ++open;
      if (open >= createTable.size() || createTable[open] != u'(')
        continue;
      // Counts the parentheses of this check alone. For "CHECK (a IN (1, 2))" it runs 1, 2, 1, 0
      // and the expression is "a IN (1, 2)". Quoted texts are stepped over, so a parenthesis
      // within one does not count.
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
      // The name is taken and cleared in one step, so a second CHECK in the same definition does
      // not inherit it.
      checks.push_back({std::exchange(pendingName, {}), createTable.mid(open + 1, close - open - 1).trimmed()});
      // The opening parenthesis was never added to depth, so the closing one must be skipped too;
      // otherwise depth would fall to 0 and later checks would be missed.
      i = close;
      continue;
    }
    i += word.size() - 1;
  }
  return checks;
}

std::vector<TSqliteColumnClauses> ParseSqliteColumnClauses(const QString& createTable)
{
  // The column list is the first parenthesis of the statement; a table made AS SELECT has none.
  const std::vector<TSqlToken> tokens = SqlTokens(createTable);
  size_t open = 0;
  for (; open < tokens.size() && !IsPunctuation(tokens[open], u'('); ++open)
    if (IsWord(tokens[open], u"AS"))
      return {};
  // A definition that begins with one of these words unquoted is a constraint of the table, not a
  // column.
  static const QStringList tableConstraints{u"CONSTRAINT"_s, u"PRIMARY"_s, u"UNIQUE"_s, u"CHECK"_s, u"FOREIGN"_s};
  std::vector<TSqliteColumnClauses> columns;
  size_t first = open + 1;
  for (size_t i = first; i < tokens.size(); ++i) {
    const TSqlToken& token = tokens[i];
    // The parenthesis that ends the list carries depth 0. In "t (a INTEGER, b TEXT, UNIQUE (a,
    // b))" the commas at depth 1 yield a and b, the one inside UNIQUE lies at depth 2 and splits
    // nothing, and the last definition is dropped as a table constraint.
    const bool closes = token.Depth == 0 && IsPunctuation(token, u')');
    if (!closes && !(token.Depth == 1 && IsPunctuation(token, u',')))
      continue;
    if (first < i && !(tokens[first].Kind == TSqlToken::Word &&
                       tableConstraints.contains(tokens[first].Text, Qt::CaseInsensitive)))
      columns.push_back(ColumnClauses(createTable, tokens, first, i));
    if (closes)
      break;
    first = i + 1;
  }
  return columns;
}

TSqliteTriggerClauses ParseSqliteTriggerClauses(const QString& createTrigger)
{
  // Both clauses stand before the body, outside any parenthesis.
  const std::vector<TSqlToken> tokens = SqlTokens(createTrigger);
  TSqliteTriggerClauses clauses;
  for (size_t i = 0; i < tokens.size() && !IsWord(tokens[i], u"BEGIN"); ++i) {
    if (tokens[i].Depth != 0)
      continue;
    if (IsWord(tokens[i], u"UPDATE") && i + 1 < tokens.size() && IsWord(tokens[i + 1], u"OF")) {
      // "UPDATE OF a, b ON t" yields a and b. The loop stops on ON, which the outer loop then
      // steps over.
      for (i += 2; i < tokens.size() && !IsWord(tokens[i], u"ON"); ++i)
        if (!IsPunctuation(tokens[i], u','))
          clauses.Columns.append(tokens[i].Text);
    } else if (IsWord(tokens[i], u"WHEN")) {
      // The condition reaches to the BEGIN of the body, or to the end of the statement when there
      // is none. A CASE in it may have its own WHEN, which is passed over because i jumps to just
      // before BEGIN, where the outer loop ends.
      size_t body = i + 1;
      while (body < tokens.size() && !(tokens[body].Depth == 0 && IsWord(tokens[body], u"BEGIN")))
        ++body;
      const qsizetype end = body < tokens.size() ? tokens[body].Start : createTrigger.size();
      clauses.Condition = createTrigger.mid(tokens[i].End, end - tokens[i].End).trimmed();
      i = body - 1;
    }
  }
  return clauses;
}

bool FetchSqliteDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  TCatalogRows rows;
  // The list holds the main database and the attached ones; the one for temporary objects is left
  // out.
  if (!SqliteCatalogQuery(server, u"SELECT name, file FROM pragma_database_list WHERE name <> 'temp' ORDER BY seq"_s,
                          {}, rows, error))
    return false;
  TFetchedList databases;
  for (const TCatalogRow& row : rows)
    databases.push_back({CellText(row[0]),
                         ObjectTypeNumber::Schema_SQLITE,
                         {{Sq::SchemaIsMain, CellText(row[0]) == u"main"_s}, {Sq::SchemaFile, CellText(row[1])}}});
  // The children are written before the message is posted, so whoever receives it finds the new
  // list in place.
  SyncChildren(context, server, ServerChildrenPropertyOf(server), databases);
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Schema_SQLITE);
  return true;
}

bool FetchSqliteSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error)
{
  TCatalogRows rows;
  // Indexes that SQLite makes for UNIQUE and PRIMARY KEY constraints come along as well. They have
  // no statement, so their definition is empty.
  const QString sql =
    u"SELECT type, name, tbl_name, rootpage, sql FROM %1 "
    "WHERE type IN ('table', 'view', 'index', 'trigger') ORDER BY name"_s.arg(SqliteSchemaTable(ObjectNameOf(schema)));
  if (!SqliteCatalogQuery(schema, sql, {}, rows, error))
    return false;
  std::vector<TSchemaRow> objects;
  // Gathered in a first pass because the rows come by name: a trigger may stand before the view it
  // belongs to, and its type depends on knowing that view.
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
  // The counters of AUTOINCREMENT tables, kept in the database's sequence table once it exists.
  std::map<QString, qlonglong> sequences;
  // SQLite creates this table with the first AUTOINCREMENT table. Asking for it in a database
  // without one would fail the whole fetch.
  if (std::any_of(objects.begin(), objects.end(),
                  [](const TSchemaRow& object) { return object.Name == u"sqlite_sequence"_s; })) {
    TCatalogRows sequenceRows;
    const QString schemaName = QuoteIdentifier(ObjectNameOf(schema), TConnectionKind::Sqlite);
    if (!SqliteCatalogQuery(schema, u"SELECT name, seq FROM %1.sqlite_sequence"_s.arg(schemaName), {}, sequenceRows,
                            error))
      return false;
    for (const TCatalogRow& row : sequenceRows)
      sequences[CellText(row[0])] = row[1].toLongLong();
  }
  // Tied to the end of the statement, so the same words inside the column list do not count.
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
      const auto sequence = sequences.find(object.Name);
      // Tells a table without a counter from one whose counter is 0, since both get 0 as the value
      // below.
      tables.back().Values.insert({Sq::TableHasAutoIncrementInDB, sequence != sequences.end()});
      // The counter has 64 bits and the property 32, so it is clamped: 3000000000 is stored as
      // 2147483647.
      tables.back().Values.insert(
        {Sq::TableAutoIncrement,
         int32_t(sequence == sequences.end() ? 0 : std::clamp<qlonglong>(sequence->second, 0, INT32_MAX))});
    } else if (object.Type == u"view"_s)
      viewList.push_back({object.Name, ObjectTypeNumber::View_SQLITE, {{Sq::ViewDefinition, object.Sql}}});
    else if (object.Type == u"index"_s)
      indexes.push_back({object.Name,
                         ObjectTypeNumber::Index_SQLITE,
                         {{DbProp::KeyTable, object.Table}, {DbProp::KeyDefinition, object.Sql}}});
    else {
      const auto [fire, event] = TriggerTiming(object.Sql);
      const TSqliteTriggerClauses clauses = ParseSqliteTriggerClauses(object.Sql);
      // The type is 2 for a trigger on a view and 1 for one on a table. FOR EACH ROW is set for
      // all of them because SQLite has no statement triggers.
      triggers.push_back({object.Name,
                          ObjectTypeNumber::Trigger_SQLITE,
                          {{Sq::TriggerType, views.contains(object.Table) ? 2 : 1},
                           {Sq::TriggerObjectName, object.Table},
                           {Sq::TriggerFire, fire},
                           {Sq::TriggerEvent, event},
                           {Sq::TriggerCondition, clauses.Condition},
                           {Sq::TriggerColumns, TTextList(clauses.Columns.begin(), clauses.Columns.end())},
                           {Sq::TriggerDefinition, object.Sql},
                           {Sq::TriggerIsForEachRow, true}}});
    }
  }
  // The lists are passed without being moved, as the loops below still read them. Handle i is
  // taken to belong to entry i of its list, so neither may be reordered in between.
  const std::vector<TDeverirHandle> tableHandles = SyncChildren(context, schema, Sq::SchemaTables, tables);
  SyncChildren(context, schema, Sq::SchemaViews, viewList);
  const std::vector<TDeverirHandle> indexHandles = SyncChildren(context, schema, Sq::SchemaIndexes, indexes);
  const std::vector<TDeverirHandle> triggerHandles = SyncChildren(context, schema, Sq::SchemaTriggers, triggers);
  for (size_t i = 0; i < indexHandles.size(); ++i)
    indexesOf[std::get<QString>(indexes[i].Values.at(DbProp::KeyTable))].push_back(indexHandles[i]);
  for (size_t i = 0; i < triggerHandles.size(); ++i)
    triggersOf[std::get<QString>(triggers[i].Values.at(Sq::TriggerObjectName))].push_back(triggerHandles[i]);
  // Runs over all tables, not just those with an index or trigger: a table without any gets an
  // empty list, which replaces one from an earlier fetch.
  for (size_t i = 0; i < tableHandles.size(); ++i) {
    SetHandleList(tableHandles[i], Sq::TableIndexes, indexesOf[tables[i].Name]);
    SetHandleList(tableHandles[i], Sq::TableTriggers, triggersOf[tables[i].Name]);
  }
  // One message for each kind, sent only after the tables are linked to their indexes and
  // triggers.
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
  // Only the condition goes into the SQL text; the table's name is bound. A zero onlyTable leaves
  // the condition out and reads every table of the schema.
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

  // Only tables that are already children of the schema are filled in. Rows of a table created
  // since then find no entry here and are skipped.
  std::map<QString, TDeverirHandle> tables;
  for (const TDeverirHandle table : ChildrenOf(schema, Sq::SchemaTables))
    if (!onlyTable || table == onlyTable)
      tables[ObjectNameOf(table)] = table;
  std::map<QString, TDeverirHandle> schemaIndexes;
  for (const TDeverirHandle index : ChildrenOf(schema, Sq::SchemaIndexes))
    schemaIndexes[ObjectNameOf(index)] = index;

  static const QRegularExpression autoIncrement(u"\\bAUTOINCREMENT\\b"_s, QRegularExpression::CaseInsensitiveOption);
  // Collects what the three queries and the statement say about one table, so that its children
  // are written in a single go at the end.
  struct TTableDetails {
    TFetchedList Fields, ForeignKeys, Uniques, Checks;
    std::vector<std::pair<int, QString>> PrimaryKey;
    QString Sql;
    bool AutoIncrements = false;
    // The statement's own clauses of each column, by its name folded.
    std::map<QString, TSqliteColumnClauses> Clauses;
  };
  std::map<QString, TTableDetails> details;
  // Entries are made for every table before the rows are read, so a table without keys, uniques or
  // checks still has its former lists replaced by empty ones.
  for (const auto& [name, table] : tables) {
    const std::optional<TPropertyValue> sql = ReadObjectProperty(table, Sq::TableSql);
    TTableDetails& of = details[name];
    of.Sql = sql ? std::get<QString>(*sql) : QString();
    of.AutoIncrements = autoIncrement.match(of.Sql).hasMatch();
    // Column names are matched without regard to case, as SQLite does, so they are folded here and
    // again at the lookup.
    for (TSqliteColumnClauses& column : ParseSqliteColumnClauses(of.Sql))
      of.Clauses[column.Name.toCaseFolded()] = std::move(column);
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
    // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY, so the word anywhere in the
    // statement can be pinned to the column that fits.
    const bool isAutoIncrement =
      pk == 1 && of.AutoIncrements && type.Name.compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
    const auto clausesOf = of.Clauses.find(CellText(row[1]).toCaseFolded());
    const TSqliteColumnClauses clauses = clausesOf == of.Clauses.end() ? TSqliteColumnClauses{} : clausesOf->second;
    // A hidden value of 2 marks a virtual generated column and 3 a stored one, kept as 2 and 1;
    // other values give 0. For nullability, 2 stands for NOT NULL and 0 for no such constraint.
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
                          {Sq::FieldCollate, clauses.Collate},
                          {Sq::FieldNotNullOnConflict, clauses.NotNullOnConflict},
                          {Sq::FieldGeneratedAlwaysAsValue, clauses.GeneratedExpression},
                          {Sq::FieldGeneratedType, hidden == 2   ? 2
                                                   : hidden == 3 ? 1
                                                                 : 0}}});
    // pk is the column's place in the primary key counted from 1, and 0 outside it. It is kept
    // with the name because the rows come in table order, not key order.
    if (pk > 0)
      of.PrimaryKey.emplace_back(pk, CellText(row[1]));
  }

  // Foreign keys come as one row per column; the rows of one key share its id.
  for (size_t i = 0; i < keyRows.size();) {
    const TCatalogRow& first = keyRows[i];
    TTextList from, to;
    size_t next = i;
    // The first row matches itself, so next moves at least one row and the outer loop ends. Both
    // lists grow together, which keeps each column beside the one it refers to.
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
      // An indexed expression has no column name, so its entry is the empty text.
      names.push_back(CellText(indexRows[next][4]));
      fields.push_back(
        {CellText(indexRows[next][4]),
         ObjectTypeNumber::IndexField_SQLITE,
         {{Sq::IndexFieldCollate, CellText(indexRows[next][6])}, {Sq::IndexFieldOrder, indexRows[next][5].toInt() != 0 ? 2 : 1}}});
    }
    // Origin u marks an index made for a UNIQUE constraint. Such an index can be a child of the
    // schema too, so one group of rows may fill both the table's uniques and the index's own
    // fields.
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
    // Named checks are counted as well, so an unnamed one after a named one is called "CHECK 2".
    int position = 0;
    for (const TCheckConstraint& check : ParseSqliteChecks(of.Sql)) {
      ++position;
      of.Checks.push_back({check.Name.isEmpty() ? u"CHECK %1"_s.arg(position) : check.Name,
                           ObjectTypeNumber::Check_SQLITE,
                           {{Sq::CheckExpression, check.Expression}}});
    }
    // Sorts by place in the key. For PRIMARY KEY (b, a) on columns a, b the pairs arrive as (2,
    // a), (1, b) and the key becomes b, a.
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
    // A table without a primary key gets 0, so a reference from an earlier fetch does not outlive
    // the key it pointed to.
    WriteObjectValue(table, Sq::TablePrimaryKey, THandleRef{key.empty() ? 0 : key.front()});
    // Posted last, when the fields, keys, checks and the primary key reference of this table are
    // all written.
    PostObjectListFetched(context, "TableObjectListFetched", table, ObjectTypeNumber::TableField_SQLITE);
  }
  return true;
}

} // namespace Engine
