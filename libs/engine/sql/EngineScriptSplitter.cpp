#include "sql/EngineScriptSplitter.h"

namespace Engine {

namespace {

constexpr QByteArrayView DelimiterCommand = "delimiter";

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class TScriptSplitter {
public:
  explicit TScriptSplitter(QByteArrayView script) : FScript(script) {}

  QList<QByteArray> Split()
  {
    while (FPos < FScript.size()) {
      if (!HasText() && ReadDelimiterCommand())
        continue;
      if (Rest().startsWith(FDelimiter)) {
        EndStatement();
        FPos += FDelimiter.size();
      } else {
        ReadToken();
      }
    }
    EndStatement();
    return FStatements;
  }

private:
  QByteArrayView Rest() const { return FScript.sliced(FPos); }
  char At(qsizetype pos) const { return pos < FScript.size() ? FScript[pos] : '\0'; }
  bool HasText() const { return FFirst >= 0; }

  // One quoted text, comment, white-space or other character, taking in what it spans.
  void ReadToken()
  {
    const qsizetype begin = FPos;
    const char c = FScript[FPos];
    if (c == '\'' || c == '"' || c == '`') {
      SkipQuoted(c);
      TakeText(begin);
    } else if (AtLineComment()) {
      SkipToLineEnd();
    } else if (Rest().startsWith("/*")) {
      const bool executable = At(FPos + 2) == '!';
      SkipBlockComment();
      if (executable)
        TakeText(begin);
    } else {
      ++FPos;
      if (!IsWhiteSpace(c))
        TakeText(begin);
    }
  }

  // "-- " needs a blank or a control character after the dashes: "1--1" is arithmetic.
  bool AtLineComment() const
  {
    if (FScript[FPos] == '#')
      return true;
    return Rest().startsWith("--") && static_cast<unsigned char>(At(FPos + 2)) <= ' ';
  }

  void SkipQuoted(char quote)
  {
    const bool backslashEscapes = quote != '`';
    ++FPos;
    while (FPos < FScript.size()) {
      const char c = FScript[FPos];
      if (backslashEscapes && c == '\\') {
        FPos += 2;
      } else if (c == quote && At(FPos + 1) == quote) {
        FPos += 2;
      } else {
        ++FPos;
        if (c == quote)
          return;
      }
    }
    FPos = FScript.size();
  }

  void SkipToLineEnd()
  {
    const qsizetype end = FScript.indexOf('\n', FPos);
    FPos = end < 0 ? FScript.size() : end;
  }

  void SkipBlockComment()
  {
    const qsizetype end = FScript.indexOf("*/", FPos + 2);
    FPos = end < 0 ? FScript.size() : end + 2;
  }

  // "DELIMITER x": the command word, blanks, then the new delimiter up to the next white space;
  // the rest of the line belongs to the command. Without a delimiter on its line it is no command.
  bool ReadDelimiterCommand()
  {
    const QByteArrayView rest = Rest();
    if (rest.size() <= DelimiterCommand.size() ||
        rest.first(DelimiterCommand.size()).compare(DelimiterCommand, Qt::CaseInsensitive) != 0 ||
        !IsBlank(rest[DelimiterCommand.size()]))
      return false;
    qsizetype begin = FPos + DelimiterCommand.size();
    while (IsBlank(At(begin)))
      ++begin;
    qsizetype end = begin;
    while (end < FScript.size() && !IsWhiteSpace(FScript[end]))
      ++end;
    if (end == begin)
      return false;
    FDelimiter = FScript.sliced(begin, end - begin);
    FPos = end;
    SkipToLineEnd();
    return true;
  }

  void TakeText(qsizetype begin)
  {
    if (!HasText())
      FFirst = begin;
    FLast = FPos;
  }

  void EndStatement()
  {
    if (HasText())
      FStatements.append(FScript.sliced(FFirst, FLast - FFirst).toByteArray());
    FFirst = -1;
  }

  QByteArrayView FScript;
  qsizetype FPos = 0;
  QByteArrayView FDelimiter = ";";
  // The span of the current statement's text: from FFirst (-1 while it has none) to FLast.
  qsizetype FFirst = -1;
  qsizetype FLast = 0;
  QList<QByteArray> FStatements;
};

char ClosingQuote(char opening)
{
  switch (opening) {
  case '\'':
  case '"':
  case '`':
    return opening;
  case '[':
    return ']';
  default:
    return '\0';
  }
}

} // namespace

QList<QByteArray> SplitScript(QByteArrayView script) { return TScriptSplitter(script).Split(); }

QByteArray DequoteText(QByteArrayView text)
{
  const char closing = text.size() >= 2 ? ClosingQuote(text.front()) : '\0';
  if (closing == '\0' || text.back() != closing)
    return text.toByteArray();
  const QByteArrayView inner = text.sliced(1, text.size() - 2);
  QByteArray result;
  result.reserve(inner.size());
  for (qsizetype i = 0; i < inner.size(); ++i) {
    if (inner[i] == closing) {
      // A closing quote inside stands for itself only when doubled; alone it ends the token early.
      if (i + 1 == inner.size() || inner[i + 1] != closing)
        return text.toByteArray();
      ++i;
    }
    result.append(inner[i]);
  }
  return result;
}

} // namespace Engine
