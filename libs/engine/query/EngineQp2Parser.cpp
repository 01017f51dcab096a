/*
 * Checks SQL text for unclosed quotes, comments and parentheses and offers completions at a caret,
 * from tokens instead of a full grammar. Qp2ParseQuery splits the text into statements, and
 * AnalyzeStatement tokenises each new or changed one and lists its issues and tables.
 * Qp2AutoCompleteSuggestionList tokenises the statement at the caret, works out the typed prefix
 * and the context, and gathers names from the identifier cache. Positions are byte offsets into
 * the whole text. The caller frees parse results through Qp2ParseResultDelete, while a suggestion
 * list belongs to its parser and lasts until the next request.
 */
#include "query/EngineQp2Parser.h"

#include "query/EngineIdentifierCache.h"
#include "store/EngineObjects.h"
#include "sql/EngineSqlSplitter.h"
#include "cc_engine.h"

#include <QSet>

#include <algorithm>
#include <mutex>

namespace Engine {

namespace Qp2 {

constexpr int32_t KindMySql = 1, KindPostgreSql = 2, KindSqlite = 4, KindMariaDb = 6;

enum class TTokenKind { Word, QuotedName, String, Number, Symbol };

// Start and End are byte offsets into the whole text, End being one past the token. Name is filled
// for words and quoted names, Symbol for single-character symbols; strings and numbers carry just
// their range.
struct TToken {
  TTokenKind Kind = TTokenKind::Symbol;
  int64_t Start = 0;
  int64_t End = 0;
  QByteArray Name; // a word as written, a quoted name without its quotes
  char Symbol = 0;
};

// Bytes from 0x80 up count as word bytes, so a UTF-8 name with accented or non-Latin letters stays
// one token.
bool IsWordByte(char c)
{
  return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// These are constants with static storage, so a pointer to one stays valid for as long as a result
// refers to it.
const char* const UnterminatedString = "Unterminated string";
const char* const UnterminatedName = "Unterminated quoted name";
const char* const UnterminatedComment = "Unterminated comment";
const char* const UnclosedParenthesis = "Missing closing parenthesis";
const char* const UnexpectedParenthesis = "Unexpected closing parenthesis";

// The tokens of text[start, end), comments left out, with the issues of what is not closed.
class TTokenizer {
public:
  TTokenizer(const QByteArray& text, int32_t kind) : FText(text), FData(text.constData()), FKind(kind) {}

  // The issues pointer may be null, as in completion, where unclosed text is expected; the tokens
  // come out the same.
  std::vector<TToken> Run(int64_t start, int64_t end, std::vector<TQp2Issue>* issues)
  {
    std::vector<TToken> tokens;
    FEnd = end;
    int64_t i = start;
    while (i < end) {
      const char c = FData[i];
      // Comments are tested before symbols, otherwise their marks would come out as tokens. A line
      // comment stops at the newline, which the loop then skips as blank.
      if ((c == '-' && At(i + 1) == '-') || (c == '#' && MySqlLike())) {
        i = LineEnd(i);
      } else if (c == '/' && At(i + 1) == '*') {
        const qsizetype close = FText.indexOf("*/", i + 2);
        // The search covers the whole text, so a closing mark that lies beyond this statement's
        // end counts as missing.
        if (close < 0 || close + 2 > end) {
          Report(issues, i, end, UnterminatedComment);
          i = end;
        } else {
          i = close + 2;
        }
      } else if (c == '\'' || (c == '"' && MySqlLike())) {
        i = Quoted(i, c, TTokenKind::String, UnterminatedString, tokens, issues);
      } else if (c == '"' || (c == '`' && FKind != KindPostgreSql) || (c == '[' && FKind == KindSqlite)) {
        i = Quoted(i, c == '[' ? ']' : c, TTokenKind::QuotedName, UnterminatedName, tokens, issues);
      } else if (c == '$' && FKind == KindPostgreSql && DollarTagEnd(i) > i) {
        i = DollarQuoted(i, tokens, issues);
      } else if (IsDigitByte(c)) {
        int64_t j = i;
        while (j < end && (IsWordByte(FData[j]) || FData[j] == '.'))
          ++j;
        tokens.push_back({TTokenKind::Number, i, j, {}, 0});
        i = j;
      } else if (IsWordByte(c)) {
        int64_t j = i;
        while (j < end && IsWordByte(FData[j]))
          ++j;
        tokens.push_back({TTokenKind::Word, i, j, FText.mid(i, j - i), 0});
        i = j;
      } else if (static_cast<unsigned char>(c) <= ' ') {
        ++i;
      } else {
        tokens.push_back({TTokenKind::Symbol, i, i + 1, {}, c});
        ++i;
      }
    }
    return tokens;
  }

private:
  bool MySqlLike() const { return FKind == KindMySql || FKind == KindMariaDb; }
  // Looking ahead past the end gives a null byte, so a test of the next character cannot see into
  // the following statement or beyond the buffer.
  char At(int64_t i) const { return i < FEnd ? FData[i] : '\0'; }

  int64_t LineEnd(int64_t i) const
  {
    while (i < FEnd && FData[i] != '\n')
      ++i;
    return i;
  }

  static void Report(std::vector<TQp2Issue>* issues, int64_t start, int64_t end, const char* message)
  {
    if (issues)
      issues->push_back({start, end - start, message});
  }

  // Reads a quoted token from its opening mark at i and returns the index after it. Name collects
  // the content without quotes, which matters for quoted names and is dropped for strings.
  int64_t Quoted(int64_t i, char close, TTokenKind kind, const char* unterminated, std::vector<TToken>& tokens,
                 std::vector<TQp2Issue>* issues)
  {
    const bool backslash = kind == TTokenKind::String && MySqlLike();
    QByteArray name;
    for (int64_t j = i + 1; j < FEnd; ++j) {
      const char c = FData[j];
      // A backslash takes the next byte with it, so the quote in 'it\'s' does not end the string.
      // This applies to strings of the MySQL kinds only.
      if (backslash && c == '\\') {
        ++j;
      } else if (c == close) {
        // A doubled quote stands for one inside the text: "a""b" yields the name a"b. The closing
        // bracket has no such form and ends the name at once.
        if (At(j + 1) == close && close != ']') {
          name += c;
          ++j;
          continue;
        }
        tokens.push_back({kind, i, j + 1, kind == TTokenKind::QuotedName ? name : QByteArray(), 0});
        return j + 1;
      }
      name += c;
    }
    Report(issues, i, FEnd, unterminated);
    // The open token is still emitted and reaches to the end, so completion can take a half-typed
    // quoted name as its prefix.
    tokens.push_back({kind, i, FEnd, kind == TTokenKind::QuotedName ? name : QByteArray(), 0});
    return FEnd;
  }

  // The end of a dollar-quote tag ($$ or $tag$) that opens at i; i when there is none.
  int64_t DollarTagEnd(int64_t i) const
  {
    int64_t j = i + 1;
    while (j < FEnd && IsWordByte(FData[j]) && FData[j] != '$')
      ++j;
    // For $$ the tag ends at i + 2. A tag that starts with a digit is refused, so $1$ is not taken
    // for an opening quote.
    return j < FEnd && FData[j] == '$' && (j == i + 1 || !IsDigitByte(FData[i + 1])) ? j + 1 : i;
  }

  int64_t DollarQuoted(int64_t i, std::vector<TToken>& tokens, std::vector<TQp2Issue>* issues)
  {
    const int64_t tagEnd = DollarTagEnd(i);
    const QByteArray tag = FText.mid(i, tagEnd - i);
    // The body ends at the very same tag, so $$ inside a $a$ string does not close it.
    const qsizetype close = FText.indexOf(tag, tagEnd);
    if (close < 0 || close + tag.size() > FEnd) {
      Report(issues, i, FEnd, UnterminatedString);
      tokens.push_back({TTokenKind::String, i, FEnd, {}, 0});
      return FEnd;
    }
    tokens.push_back({TTokenKind::String, i, close + tag.size(), {}, 0});
    return close + tag.size();
  }

  const QByteArray& FText;
  const char* const FData;
  const int32_t FKind;
  int64_t FEnd = 0;
};

// Quoted names do not match, so a table called "from" in quotes is not taken for the keyword.
bool IsWord(const TToken& token, const char* word)
{
  return token.Kind == TTokenKind::Word && token.Name.compare(word, Qt::CaseInsensitive) == 0;
}

bool IsName(const TToken& token) { return token.Kind == TTokenKind::Word || token.Kind == TTokenKind::QuotedName; }

// Words that end a table reference instead of naming its alias.
bool IsClauseWord(const TToken& token)
{
  // Without this check FROM a LEFT JOIN b would read LEFT as the alias of a. The lookup is
  // upper-cased and leaves quoted names alone.
  static const QSet<QByteArray> words{
    "WHERE",   "ON",     "USING", "JOIN",      "LEFT",    "RIGHT",  "INNER",     "OUTER",  "FULL",   "CROSS",
    "NATURAL", "GROUP",  "ORDER", "LIMIT",     "UNION",   "EXCEPT", "SET",       "VALUES", "SELECT", "HAVING",
    "WINDOW",  "OFFSET", "FOR",   "RETURNING", "DEFAULT", "AS",     "INTERSECT", "FETCH",  "LATERAL"};
  return token.Kind == TTokenKind::Word && words.contains(token.Name.toUpper());
}

bool OpensTableList(const TToken& token)
{
  return IsWord(token, "FROM") || IsWord(token, "JOIN") || IsWord(token, "UPDATE") || IsWord(token, "INTO") ||
         IsWord(token, "TABLE");
}

// Reads "name[.name[.name]] [AS] [alias]" at tokens[i]; the index past it.
size_t ReadTableRef(const std::vector<TToken>& tokens, size_t i, std::vector<TQp2TableRef>& tables)
{
  // For sales.orders AS o the parts are sales and orders, giving schema sales, name orders and
  // alias o. With three parts the first is dropped, as the last two are the schema and the table.
  std::vector<QByteArray> parts;
  bool dangling = false; // a name still being typed after its qualifier's dot
  while (i < tokens.size() && IsName(tokens[i]) && !IsClauseWord(tokens[i])) {
    parts.push_back(tokens[i].Name);
    dangling = i + 1 < tokens.size() && tokens[i + 1].Kind == TTokenKind::Symbol && tokens[i + 1].Symbol == '.';
    i += dangling ? 2 : 1;
    if (!dangling)
      break;
  }
  // Nothing is recorded for a subquery's parenthesis or an unfinished "sales.", but the index past
  // what was read is still returned.
  if (parts.empty() || dangling)
    return i;
  TQp2TableRef ref;
  ref.Name = parts.back();
  if (parts.size() > 1)
    ref.Schema = parts[parts.size() - 2];
  if (i < tokens.size() && IsWord(tokens[i], "AS"))
    ++i;
  if (i < tokens.size() && IsName(tokens[i]) && !IsClauseWord(tokens[i]))
    ref.Alias = tokens[i++].Name;
  tables.push_back(std::move(ref));
  return i;
}

// Scans the tokens in one pass. A parenthesis after FROM gives no reference, and the scan goes on
// into the subquery, so its tables land in the same flat list.
std::vector<TQp2TableRef> TablesOf(const std::vector<TToken>& tokens)
{
  std::vector<TQp2TableRef> tables;
  for (size_t i = 0; i < tokens.size();) {
    if (!OpensTableList(tokens[i])) {
      ++i;
      continue;
    }
    // Only FROM continues over commas: FROM a x, b y gives two references, while a comma after a
    // JOIN or UPDATE table is not followed.
    const bool list = IsWord(tokens[i], "FROM");
    i = ReadTableRef(tokens, i + 1, tables);
    while (list && i < tokens.size() && tokens[i].Kind == TTokenKind::Symbol && tokens[i].Symbol == ',')
      i = ReadTableRef(tokens, i + 1, tables);
  }
  return tables;
}

TQp2Statement AnalyzeStatement(const QByteArray& text, int32_t kind, const TSqlStatementRange& range)
{
  TQp2Statement statement{range.Start, range.End, {}, {}};
  const std::vector<TToken> tokens =
    TTokenizer(text, kind).Run(range.Start, range.Start + range.Length, &statement.Issues);
  // A stack of the open parentheses' positions. Those in strings and comments produce no symbol
  // tokens and do not count.
  std::vector<int64_t> open;
  for (const TToken& token : tokens) {
    if (token.Kind != TTokenKind::Symbol)
      continue;
    if (token.Symbol == '(')
      open.push_back(token.Start);
    else if (token.Symbol == ')' && open.empty())
      statement.Issues.push_back({token.Start, 1, UnexpectedParenthesis});
    else if (token.Symbol == ')')
      open.pop_back();
  }
  // What is left on the stack was never closed. In SELECT ((1) the closing one pairs with position
  // 8, so position 7 is reported.
  for (const int64_t position : open)
    statement.Issues.push_back({position, 1, UnclosedParenthesis});
  // Tokeniser issues, stray closing and unclosed opening parentheses were added one group after
  // another, so they are sorted into text order.
  std::sort(statement.Issues.begin(), statement.Issues.end(),
            [](const TQp2Issue& a, const TQp2Issue& b) { return a.Position < b.Position; });
  statement.Tables = TablesOf(tokens);
  return statement;
}

// A parse result: the entries hand out its readable head.
struct TResult : TParseResultView {
  std::vector<TQp2Statement> Statements;
  std::vector<TParseIssue> Issues;
};

// The downcast holds just for views made by Qp2ParseQuery, which allocates a TResult. A null view
// stays null.
TResult* ResultOf(const TParseResultView* view) { return const_cast<TResult*>(static_cast<const TResult*>(view)); }

class TSqlParser final : public TEngineItem {
public:
  explicit TSqlParser(int32_t kind) : Kind(kind) {}

  const int32_t Kind;

  // Keeps the suggestions until the next request; the strings they point at live with them.
  const TCompletionSuggestionList* Keep(std::vector<TCompletionSuggestion> items, std::vector<QByteArray> strings,
                                        int64_t prefixStart, int64_t prefixLength)
  {
    // The lock covers the exchange of the stored list, not the caller's later reading of it.
    std::lock_guard guard(FLock);
    // Frees the previous request's strings, so pointers from an earlier list are invalid from here
    // on. Moving the vector leaves the string buffers where they are, and the new items keep
    // pointing at them.
    FStrings = std::move(strings);
    FItems = std::move(items);
    FList = {int64_t(FItems.size()), FItems.data(), prefixStart, prefixLength};
    return &FList;
  }

private:
  std::mutex FLock;
  std::vector<QByteArray> FStrings;
  std::vector<TCompletionSuggestion> FItems;
  TCompletionSuggestionList FList{};
};

// More than a list of offers: WrittenName quotes a name found here, and completion looks back for
// one of these words to find the caret's clause. The words tested by OpensTableList have to be in
// it, or that search would pass over them.
const char* const SqlKeywords[] = {
  "ALL",    "ALTER",    "AND",    "AS",    "ASC",   "BETWEEN", "BY",     "CASE", "CREATE", "CROSS",  "DELETE",
  "DESC",   "DISTINCT", "DROP",   "ELSE",  "END",   "EXISTS",  "FROM",   "FULL", "GROUP",  "HAVING", "IN",
  "INDEX",  "INNER",    "INSERT", "INTO",  "IS",    "JOIN",    "LEFT",   "LIKE", "LIMIT",  "NOT",    "NULL",
  "OFFSET", "ON",       "OR",     "ORDER", "OUTER", "RIGHT",   "SELECT", "SET",  "TABLE",  "THEN",   "UNION",
  "UPDATE", "USING",    "VALUES", "VIEW",  "WHEN",  "WHERE",   "WITH"};
const char* const SqlFunctions[] = {"AVG", "CAST",   "COALESCE", "COUNT", "LOWER", "MAX",
                                    "MIN", "NULLIF", "ROUND",    "SUM",   "TRIM",  "UPPER"};

bool IsKeyword(const QByteArray& name)
{
  for (const char* keyword : SqlKeywords)
    if (name.compare(keyword, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The name as it must be written: quoted where it is no plain identifier of the kind.
QByteArray WrittenName(const QByteArray& name, int32_t kind)
{
  // A digit in front, a keyword or an empty name rules out the plain form. Upper-case letters do
  // so for PostgreSQL only, so Orders is written "Orders" there and stays bare elsewhere.
  bool plain = !name.isEmpty() && !IsDigitByte(name[0]) && !IsKeyword(name);
  for (const char c : name)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      (c >= 'A' && c <= 'Z' && kind != KindPostgreSql));
  if (plain)
    return name;
  const char quote = kind == KindMySql || kind == KindMariaDb ? '`' : '"';
  QByteArray quoted(1, quote);
  for (const char c : name) {
    quoted += c;
    // A quote inside the name is doubled, which is the form the tokeniser reads back: a`b becomes
    // `a``b` for MySQL.
    if (c == quote)
      quoted += c;
  }
  return quoted + quote;
}

// Collects suggestions as raw pointers along with the strings that own the text. Both vectors have
// to be handed to Keep together, or the pointers would dangle.
class TSuggestionBuilder {
public:
  explicit TSuggestionBuilder(int32_t kind) : FKind(kind) {}

  void Add(int32_t wordType, const QByteArray& name, const QByteArray& parent)
  {
    const QByteArray written = WrittenName(name, FKind);
    FStrings.push_back(name);
    // The pointer outlives later growth of the vector, because moving a QByteArray hands over its
    // heap buffer without copying the text.
    const char* namePointer = FStrings.back().constData();
    const char* insertPointer = namePointer;
    if (written != name) {
      // The quoted form needs a string of its own; where nothing had to be quoted, the shown and
      // the inserted text share one buffer.
      FStrings.push_back(written);
      insertPointer = FStrings.back().constData();
    }
    FStrings.push_back(parent);
    FItems.push_back({wordType, 0, namePointer, insertPointer, FStrings.back().constData()});
  }

  std::vector<TCompletionSuggestion> FItems;
  std::vector<QByteArray> FStrings;

private:
  const int32_t FKind;
};

// The tables a qualifier of the statement stands for: an alias or a table name of its FROM list.
const TQp2TableRef* RefNamed(const std::vector<TQp2TableRef>& tables, const QByteArray& name)
{
  // Aliases are tried over the complete list first. A table that has an alias is then not found by
  // its own name, as SQL hides the name behind the alias.
  for (const TQp2TableRef& table : tables)
    if (table.Alias.compare(name, Qt::CaseInsensitive) == 0)
      return &table;
  for (const TQp2TableRef& table : tables)
    if (table.Alias.isEmpty() && table.Name.compare(name, Qt::CaseInsensitive) == 0)
      return &table;
  return nullptr;
}

// The parent shown with a field is the qualifier the user works with, such as an alias, and can
// differ from the table the fields are looked up under.
void AddFields(TSuggestionBuilder& builder, TDeverirHandle holder, const QByteArray& schema, const QByteArray& table,
               const QByteArray& shownParent, bool needsFetch)
{
  const QByteArray schemaName = schema.isEmpty() ? DefaultSchemaOf(holder) : schema;
  const auto collect = [&] {
    return CollectIdentifiers(holder, table, schemaName, 1 << cwtField,
                              [&](int32_t type, const QByteArray& name, const QByteArray&, const QByteArray&) {
                                builder.Add(type, name, shownParent);
                              });
  };
  // The second pass runs only after the first gave nothing, so no field is added twice, and a
  // fetch is made just when the caller allows it.
  if (collect() == 0 && needsFetch && EnsureFieldsCached(holder, schemaName, table))
    collect();
}

// Lists the tables and views cached under one schema; the mask has one bit for each identifier
// type.
void AddRelations(TSuggestionBuilder& builder, TDeverirHandle holder, const QByteArray& schema)
{
  CollectIdentifiers(holder, schema, {}, (1 << cwtTable) | (1 << cwtView),
                     [&](int32_t type, const QByteArray& name, const QByteArray& parent, const QByteArray&) {
                       builder.Add(type, name, parent);
                     });
}

void AddSchemas(TSuggestionBuilder& builder, TDeverirHandle holder)
{
  CollectIdentifiers(
    holder, {}, {}, 1 << cwtSchema,
    [&](int32_t type, const QByteArray& name, const QByteArray&, const QByteArray&) { builder.Add(type, name, {}); });
}

// Compares without regard to case, so a schema typed in other letters than the cached name is
// still recognised.
bool IsSchemaName(TDeverirHandle holder, const QByteArray& name)
{
  bool found = false;
  CollectIdentifiers(holder, {}, {}, 1 << cwtSchema,
                     [&](int32_t, const QByteArray& schema, const QByteArray&, const QByteArray&) {
                       found = found || schema.compare(name, Qt::CaseInsensitive) == 0;
                     });
  return found;
}

} // namespace Qp2

const std::vector<TQp2Statement>* Qp2Statements(const TParseResultView* result)
{
  return result ? &Qp2::ResultOf(result)->Statements : nullptr;
}

TDeverirHandle Qp2Create(TDeverirHandle context, int32_t connType)
{
  // The item list shares ownership, and the entry points hold their own reference while they work,
  // so a parser removed meanwhile lives until the running call ends.
  return AddItem(std::make_shared<Qp2::TSqlParser>(connType));
}

void Qp2Delete(TDeverirHandle context, TDeverirHandle parser) { TakeItem(parser); }

const TParseResultView* Qp2ParseQuery(TDeverirHandle context, TDeverirHandle parser, const char* sql, int64_t length,
                                      TDeverirHandle currentTargetRef, int64_t incrParsePos,
                                      const TParseResultView* previous)
{
  const std::shared_ptr<Qp2::TSqlParser> found = Find<Qp2::TSqlParser>(parser);
  if (!found || !sql || length <= 0)
    return nullptr;
  // A negative position hands back the previous result itself, not a copy. The caller then holds
  // the same pointer twice and must delete it once.
  if (previous && incrParsePos < 0)
    return previous;
  // Borrows the caller's buffer without copying, so sql has to stay unchanged until the call
  // returns.
  const QByteArray text = QByteArray::fromRawData(sql, length);
  const std::vector<TQp2Statement>* reusable = previous ? Qp2Statements(previous) : nullptr;
  auto* result = new Qp2::TResult{};
  size_t reused = 0;
  for (const TSqlStatementRange& range : SplitSqlStatements(text, found->Kind)) {
    // The walk goes forward only and relies on both statement lists being in order of their start,
    // so old statements that vanished are passed over.
    while (reusable && reused < reusable->size() && (*reusable)[reused].Start < range.Start)
      ++reused;
    // A statement is reused if it has the same bounds and ends before the changed position. With a
    // position of 20, one ending at 19 is kept, while one ending at 20 is analysed again, since
    // text typed there could belong to it.
    const bool same = reusable && reused < reusable->size() && (*reusable)[reused].Start == range.Start &&
                      (*reusable)[reused].End == range.End && range.End < incrParsePos;
    // The old analysis is copied, so the new result does not depend on the previous one staying
    // alive.
    result->Statements.push_back(same ? (*reusable)[reused] : Qp2::AnalyzeStatement(text, found->Kind, range));
  }
  for (const TQp2Statement& statement : result->Statements)
    for (const TQp2Issue& issue : statement.Issues)
      result->Issues.push_back({issue.Position, issue.Length, issue.Message});
  result->issueCount = int64_t(result->Issues.size());
  // The pointer is taken after the last issue was added, because a growing vector would move its
  // data.
  result->issues = result->Issues.data();
  return result;
}

// Deletes through the full type, so the vectors behind the view are released as well. A null
// result is allowed.
void Qp2ParseResultDelete(TDeverirHandle context, const TParseResultView* result) { delete Qp2::ResultOf(result); }

const TCompletionSuggestionList* Qp2AutoCompleteSuggestionList(TDeverirHandle context, TDeverirHandle parser,
                                                               const char* query, int64_t queryLength, int64_t caretPos,
                                                               TDeverirHandle currentTargetRef,
                                                               const TParseResultView* result, uint8_t needsFetch)
{
  const std::shared_ptr<Qp2::TSqlParser> found = Find<Qp2::TSqlParser>(parser);
  // An empty query is accepted, and so is a caret right at the end of the text.
  if (!found || !query || queryLength < 0 || caretPos < 0 || caretPos > queryLength)
    return nullptr;
  const QByteArray text = QByteArray::fromRawData(query, queryLength);
  // A session opened by a dot asks at the dot's position: the dot belongs to the context.
  if (caretPos < queryLength && query[caretPos] == '.')
    ++caretPos;
  const std::vector<TSqlStatementRange> statements = SplitSqlStatements(text, found->Kind);
  const TSqlStatementRange* statement = StatementAt(statements, caretPos);
  const int64_t start = statement ? statement->Start : caretPos;
  // The range is stretched to a caret that lies beyond the statement's text, so that what is typed
  // there still counts.
  const int64_t end = statement ? std::max(caretPos, statement->Start + statement->Length) : caretPos;
  const std::vector<Qp2::TToken> tokens = Qp2::TTokenizer(text, found->Kind).Run(start, end, nullptr);
  // Tables are taken from the whole statement, also after the caret, so the columns of orders can
  // be offered while the caret is still in front of FROM orders.
  const std::vector<TQp2TableRef> tables = Qp2::TablesOf(tokens);

  // The tokens before the caret; the word the caret ends is the typed prefix.
  size_t before = 0;
  while (before < tokens.size() && tokens[before].End <= caretPos)
    ++before;
  int64_t prefixStart = caretPos;
  // For "SELECT na" with the caret at 9, two tokens end by then; na becomes the prefix from 7 and
  // before drops to 1, leaving the context without the typed word. A number is no name and gives
  // no prefix.
  if (before > 0 && tokens[before - 1].End == caretPos && Qp2::IsName(tokens[before - 1])) {
    prefixStart = tokens[before - 1].Start;
    --before;
  } else if (before < tokens.size() && tokens[before].Start < caretPos && Qp2::IsName(tokens[before])) {
    prefixStart = tokens[before].Start; // inside a quoted name that is still open
  }
  // The bounds check also covers an index that wrapped below zero, which is then too large and
  // gives false.
  const auto symbolAt = [&](size_t index, char symbol) {
    return index < tokens.size() && tokens[index].Kind == Qp2::TTokenKind::Symbol && tokens[index].Symbol == symbol;
  };

  Qp2::TSuggestionBuilder builder(found->Kind);
  const bool fetch = needsFetch != 0;
  if (before >= 2 && symbolAt(before - 1, '.') && Qp2::IsName(tokens[before - 2])) {
    const QByteArray qualifier = tokens[before - 2].Name;
    // For sales.orders. the four tokens before the caret are a name, a dot, a name and a dot, so
    // the schema is known and the alias lookup is skipped.
    const bool twoParts = before >= 4 && symbolAt(before - 3, '.') && Qp2::IsName(tokens[before - 4]);
    if (twoParts) {
      // The order of these cases settles clashes: an alias or table of the statement wins over a
      // schema of the same name, and an unknown qualifier is tried as a table of the default
      // schema.
      Qp2::AddFields(builder, currentTargetRef, tokens[before - 4].Name, qualifier, qualifier, fetch);
    } else if (const TQp2TableRef* ref = Qp2::RefNamed(tables, qualifier)) {
      Qp2::AddFields(builder, currentTargetRef, ref->Schema, ref->Name, qualifier, fetch);
    } else if (Qp2::IsSchemaName(currentTargetRef, qualifier)) {
      Qp2::AddRelations(builder, currentTargetRef, qualifier);
    } else {
      Qp2::AddFields(builder, currentTargetRef, {}, qualifier, qualifier, fetch);
    }
  } else {
    // The clause the caret stands in: a table list after FROM, JOIN, INTO, UPDATE or TABLE and
    // the commas of a FROM list; anything else takes columns, keywords and functions.
    size_t clause = before;
    // Stops just past the nearest keyword before the caret, or at 0 if there is none. Quoted names
    // do not stop it.
    while (clause > 0 && !(tokens[clause - 1].Kind == Qp2::TTokenKind::Word && Qp2::IsKeyword(tokens[clause - 1].Name)))
      --clause;
    // After "FROM " the keyword directly precedes the caret, and after "FROM a, " the comma does;
    // both ask for tables. After "FROM a " neither holds and the general list is built.
    const bool tableList = clause > 0 && Qp2::OpensTableList(tokens[clause - 1]) &&
                           (clause == before || (Qp2::IsWord(tokens[clause - 1], "FROM") && symbolAt(before - 1, ',')));
    const QByteArray defaultSchema = DefaultSchemaOf(currentTargetRef);
    if (tableList) {
      Qp2::AddSchemas(builder, currentTargetRef);
      Qp2::AddRelations(builder, currentTargetRef, defaultSchema);
    } else {
      // Fields are shown under the alias where the table has one, matching the qualifier the
      // statement has to use.
      for (const TQp2TableRef& table : tables)
        Qp2::AddFields(builder, currentTargetRef, table.Schema, table.Name,
                       table.Alias.isEmpty() ? table.Name : table.Alias, fetch);
      for (const char* keyword : Qp2::SqlKeywords)
        builder.Add(cwtKeyword, keyword, {});
      for (const char* function : Qp2::SqlFunctions)
        builder.Add(cwtFunction, function, {});
      Qp2::AddRelations(builder, currentTargetRef, defaultSchema);
    }
  }
  // The prefix covers just the part before the caret, even if the word goes on behind it.
  return found->Keep(std::move(builder.FItems), std::move(builder.FStrings), prefixStart, caretPos - prefixStart);
}

uint8_t Qp2ContainCreateSQL(TDeverirHandle context, int32_t connType, const char* importSQL)
{
  if (!importSQL)
    return 0;
  const QByteArray text(importSQL);
  for (const TSqlStatementRange& range : SplitSqlStatements(text, connType)) {
    // Comments leave no tokens, so a statement that opens with one is still judged by its first
    // real word. CREATE further on or inside a string does not count.
    const std::vector<Qp2::TToken> tokens =
      Qp2::TTokenizer(text, connType).Run(range.Start, range.Start + range.Length, nullptr);
    if (!tokens.empty() && Qp2::IsWord(tokens.front(), "CREATE"))
      return 1;
  }
  return 0;
}

} // namespace Engine
