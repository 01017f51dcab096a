/*
 * Cuts a script's bytes into statement ranges in one forward pass and keeps the result behind a
 * numeric handle. The scanner steps over quoted text and comments and closes a range at each
 * delimiter outside them. BeginSplitter scans once and stores the ranges, GetSQLInPosition looks a
 * position up in them without the text, and EndSplitter drops them. The table of splitters is
 * shared between threads and is touched only under its mutex. Positions are byte offsets, not
 * characters.
 */
#include "sql/EngineSqlSplitter.h"

#include "cc_engine.h"

#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

namespace Engine {

namespace {

constexpr int32_t SplitterMySql = 1, SplitterSqlite = 4, SplitterMariaDb = 6;

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsNameByte(char c)
{
  // Bytes from 0x80 up belong to UTF-8 letters, so such a name stays one word; the cast is needed
  // because char may be signed.
  return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The end of the quoted text that opens at i.
qsizetype SkipQuoted(const QByteArray& sql, qsizetype i, char quote, bool backslashEscapes)
{
  for (++i; i < sql.size(); ++i) {
    if (backslashEscapes && sql[i] == '\\') {
      ++i;
    } else if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote)
        ++i;
      else
        return i + 1;
    }
  }
  // Unclosed text runs to the end. The size is returned rather than i, which a backslash as the
  // last byte moves beyond it.
  return sql.size();
}

class TStatementScanner {
public:
  TStatementScanner(const QByteArray& sql, int32_t connType)
      : FSql(sql), FMySql(connType == SplitterMySql || connType == SplitterMariaDb),
        FSqlite(connType == SplitterSqlite), FPostgres(connType == 2)
  {}

  std::vector<TSqlStatementRange> Run()
  {
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < FSql.size()) {
      // Tested before anything else, since the line is no SQL: it ends a pending statement and is
      // left out of the ranges. After "DELIMITER $$" a semicolon no longer ends a statement.
      if (FMySql && AtLineStart(i) && StartsWord(i, "DELIMITER")) {
        Close(start, i, i);
        const qsizetype lineEnd = LineEnd(i);
        const QByteArray delimiter = FSql.mid(i + 9, lineEnd - i - 9).trimmed();
        if (!delimiter.isEmpty())
          FDelimiter = delimiter;
        i = start = lineEnd;
        continue;
      }
      const char c = FSql[i];
      const char next = i + 1 < FSql.size() ? FSql[i + 1] : '\0';
      if ((c == '-' && next == '-') || (c == '#' && FMySql)) {
        i = LineEnd(i);
      } else if (c == '/' && next == '*') {
        const qsizetype close = FSql.indexOf("*/", i + 2);
        i = close < 0 ? FSql.size() : close + 2;
      } else if (c == '\'' || c == '"' || c == '`') {
        i = SkipQuoted(FSql, i, c, FMySql && c != '`');
      } else if (c == '[' && !FMySql && !FPostgres) {
        const qsizetype close = FSql.indexOf(']', i);
        i = close < 0 ? FSql.size() : close + 1;
      } else if (c == '$' && FPostgres && (i == 0 || !IsNameByte(FSql[i - 1])) && DollarQuoteEnd(i) > 0) {
        i = DollarQuoteEnd(i);
      } else if (FSql.mid(i, FDelimiter.size()) == FDelimiter && FBlockDepth == 0) {
        // This branch stands before the one for words because $ is a name byte: Word would
        // otherwise swallow a delimiter such as $$.
        Close(start, i, i + FDelimiter.size());
        i = start = i + FDelimiter.size();
      } else if (IsNameByte(c)) {
        i = Word(start, i);
      } else {
        ++i;
      }
    }
    Close(start, FSql.size(), FSql.size());
    return FStatements;
  }

private:
  bool AtLineStart(qsizetype i) const
  {
    for (qsizetype j = i - 1; j >= 0 && FSql[j] != '\n'; --j)
      if (!IsBlankByte(FSql[j]))
        return false;
    return true;
  }

  bool StartsWord(qsizetype i, const char* word) const
  {
    const QByteArray w(word);
    return FSql.mid(i, w.size()).toUpper() == w && (i + w.size() >= FSql.size() || !IsNameByte(FSql[i + w.size()]));
  }

  qsizetype LineEnd(qsizetype i) const
  {
    const qsizetype end = FSql.indexOf('\n', i);
    return end < 0 ? FSql.size() : end;
  }

  qsizetype DollarQuoteEnd(qsizetype i) const
  {
    qsizetype j = i + 1;
    while (j < FSql.size() && IsNameByte(FSql[j]) && FSql[j] != '$')
      ++j;
    // A parameter such as $1 is followed by no second $, so it opens no quote and gives 0. The tag
    // found here, $$ or $body$, must come again to close the text.
    if (j >= FSql.size() || FSql[j] != '$')
      return 0;
    const QByteArray tag = FSql.mid(i, j - i + 1);
    const qsizetype close = FSql.indexOf(tag, j + 1);
    return close < 0 ? FSql.size() : close + tag.size();
  }

  // A word; in SQLite a trigger's BEGIN … END body keeps its semicolons.
  qsizetype Word(qsizetype statementStart, qsizetype i)
  {
    // A delimiter such as $$ may follow a word directly.
    qsizetype end = i;
    while (end < FSql.size() && IsNameByte(FSql[end]) && (end == i || FSql.mid(end, FDelimiter.size()) != FDelimiter))
      ++end;
    // CASE is counted because it closes with END as well. In a trigger BEGIN gives depth 1, CASE
    // 2, its END 1 and the last END 0; only then does a semicolon close the statement.
    if (FSqlite) {
      const QByteArray word = FSql.mid(i, end - i).toUpper();
      if (word == "TRIGGER" && FSql.mid(statementStart, i - statementStart).toUpper().contains("CREATE"))
        FInTrigger = true;
      else if (word == "BEGIN" && FInTrigger)
        ++FBlockDepth;
      else if (word == "CASE" && FBlockDepth > 0)
        ++FBlockDepth;
      else if (word == "END" && FBlockDepth > 0)
        --FBlockDepth;
    }
    return end;
  }

  void Close(qsizetype start, qsizetype end, qsizetype delimiterEnd)
  {
    FInTrigger = false;
    FBlockDepth = 0;
    while (start < end && IsBlankByte(FSql[start]))
      ++start;
    qsizetype last = end;
    while (last > start && IsBlankByte(FSql[last - 1]))
      --last;
    // Blank stretches give no range. "SELECT 1 ;" gives Start 0, Length 8 and End 10.
    if (last > start)
      FStatements.push_back({start, last - start, std::max(delimiterEnd, last)});
  }

  const QByteArray& FSql;
  bool FMySql, FSqlite, FPostgres;
  QByteArray FDelimiter = ";";
  bool FInTrigger = false;
  int FBlockDepth = 0;
  std::vector<TSqlStatementRange> FStatements;
};

struct TSplitter {
  std::vector<TSqlStatementRange> Statements;
};

std::mutex& SplittersLock()
{
  static std::mutex lock;
  return lock;
}

QHash<TDeverirHandle, std::shared_ptr<TSplitter>>& Splitters()
{
  static QHash<TDeverirHandle, std::shared_ptr<TSplitter>> splitters;
  return splitters;
}

} // namespace

std::vector<TSqlStatementRange> SplitSqlStatements(const QByteArray& sql, int32_t connType)
{
  return TStatementScanner(sql, connType).Run();
}

const TSqlStatementRange* StatementAt(const std::vector<TSqlStatementRange>& statements, int64_t position)
{
  // Both ends count, so a caret just behind the delimiter still finds its statement. In "a;b"
  // position 2 belongs to the first range, which is met first.
  for (const TSqlStatementRange& statement : statements)
    if (position >= statement.Start && position <= statement.End)
      return &statement;
  return nullptr;
}

TDeverirHandle BeginSplitter(TDeverirHandle context, int32_t connType, const char* sql, int64_t length)
{
  static std::atomic<TDeverirHandle> next{1};
  auto splitter = std::make_shared<TSplitter>();
  // The bytes are not copied, only read during this call; the ranges hold plain numbers. Null or
  // empty text still gets a handle, with no statements.
  if (sql && length > 0)
    splitter->Statements = SplitSqlStatements(QByteArray::fromRawData(sql, length), connType);
  const TDeverirHandle handle = next++;
  std::lock_guard guard(SplittersLock());
  Splitters().insert(handle, std::move(splitter));
  return handle;
}

void GetSQLInPosition(TDeverirHandle context, TDeverirHandle splitter, int64_t position, int64_t* startPosition,
                      int64_t* length)
{
  // The shared pointer is copied under the lock, so the splitter outlives an EndSplitter that runs
  // during the search.
  std::shared_ptr<TSplitter> found;
  {
    std::lock_guard guard(SplittersLock());
    found = Splitters().value(splitter);
  }
  const TSqlStatementRange* statement = found ? StatementAt(found->Statements, position) : nullptr;
  if (startPosition)
    *startPosition = statement ? statement->Start : -1;
  if (length)
    *length = statement ? statement->Length : 0;
}

void EndSplitter(TDeverirHandle context, TDeverirHandle splitter)
{
  std::lock_guard guard(SplittersLock());
  Splitters().remove(splitter);
}

} // namespace Engine
