/*
 * Takes SQL, JSON and plain text apart byte by byte and writes it back in another layout. SQL
 * passes through TokenizeSql, loses its space tokens, and is then laid out by TSqlLayout or joined
 * by MinifySql. JSON is split by JsonTokens and must pass BalancedJson before it is rewritten;
 * otherwise the caller gets the input back. Bracket indenting, string quoting and the parent
 * lookup scan the bytes directly, without tokens. Nothing is remembered between calls except
 * constant word sets.
 */
#include "EESqlText.h"

#include <QSet>

namespace Ee {

namespace {

// The words are stored in upper case, so callers must raise a word before looking it up.
const QSet<QByteArray>& SqlKeywords()
{
  static const QSet<QByteArray> words = {
    "ADD",      "ALL",       "ALTER",   "AND",     "ANY",      "AS",        "ASC",        "BEGIN",     "BETWEEN",
    "BY",       "CASCADE",   "CASE",    "CHECK",   "COLUMN",   "COMMIT",    "CONSTRAINT", "CREATE",    "CROSS",
    "DATABASE", "DEFAULT",   "DELETE",  "DESC",    "DISTINCT", "DROP",      "ELSE",       "END",       "EXCEPT",
    "EXISTS",   "EXPLAIN",   "FALSE",   "FOREIGN", "FROM",     "FULL",      "FUNCTION",   "GRANT",     "GROUP",
    "HAVING",   "IF",        "IN",      "INDEX",   "INNER",    "INSERT",    "INTERSECT",  "INTO",      "IS",
    "JOIN",     "KEY",       "LEFT",    "LIKE",    "LIMIT",    "NATURAL",   "NOT",        "NULL",      "OFFSET",
    "ON",       "OR",        "ORDER",   "OUTER",   "OVER",     "PARTITION", "PRIMARY",    "PROCEDURE", "REFERENCES",
    "REPLACE",  "RETURNING", "REVOKE",  "RIGHT",   "ROLLBACK", "SCHEMA",    "SELECT",     "SET",       "TABLE",
    "THEN",     "TO",        "TRIGGER", "TRUE",    "TRUNCATE", "UNION",     "UNIQUE",     "UPDATE",    "USING",
    "VALUES",   "VIEW",      "WHEN",    "WHERE",   "WITH"};
  return words;
}

// Kept apart from SqlKeywords because SpaceBefore asks that set alone: "count (" is laid out as
// "count(", whereas "in (" keeps its space.
const QSet<QByteArray>& SqlFunctions()
{
  static const QSet<QByteArray> words = {"AVG",    "CAST",   "COALESCE",  "CONCAT", "COUNT", "IFNULL",
                                         "LENGTH", "LOWER",  "MAX",       "MIN",    "NOW",   "NULLIF",
                                         "ROUND",  "SUBSTR", "SUBSTRING", "SUM",    "TRIM",  "UPPER"};
  return words;
}

bool IsWordByte(char c)
{
  // The cast matters where char is signed: bytes from 0x80 up would compare as negative. Counting
  // them as word bytes keeps a multi-byte UTF-8 letter inside one word.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The end of a literal that opened at start with quote; doubled quotes stay inside, and a
// backslash escapes the next byte where the dialect says so.
qsizetype QuotedEnd(const QByteArray& text, qsizetype start, char close, bool backslashEscapes)
{
  qsizetype i = start + 1;
  while (i < text.size()) {
    // The check for a following byte keeps i from passing the end of the text; a backslash in last
    // place is stepped over as an ordinary byte.
    if (backslashEscapes && text[i] == '\\' && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (text[i] == close) {
      // For 'a''b' the quotes at 2 and 3 are skipped as a pair, the one at 5 closes, and the
      // result is 6.
      if (i + 1 < text.size() && text[i + 1] == close && close != ']') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // A literal that does not close runs to the end of the text.
  return i;
}

// A dollar-quoted body ($$ … $$ or $tag$ … $tag$); 0 when none opens at start.
qsizetype DollarQuotedEnd(const QByteArray& text, qsizetype start)
{
  qsizetype i = start + 1;
  // IsWordByte accepts a dollar sign too, so the loop has to stop at it explicitly to find the end
  // of the tag.
  while (i < text.size() && IsWordByte(text[i]) && text[i] != '$')
    ++i;
  // A parameter such as $1 ends up here; the 0 lets TokenizeSql go on and read it as a Word.
  if (i >= text.size() || text[i] != '$')
    return 0;
  // The tag includes both dollar signs. In "$a$x$a$" it is "$a$", found again at 4, so the body
  // ends at 7; without a second tag the rest of the text belongs to it.
  const QByteArray tag = text.mid(start, i - start + 1);
  const qsizetype close = text.indexOf(tag, i + 1);
  return close < 0 ? text.size() : close + tag.size();
}

// These pairs must stay one token, since the layout would otherwise write "<=" as "< =".
const char* const TwoByteSymbols[] = {"<=", ">=", "<>", "!=", "::", "||", ":=", "->"};

} // namespace

QList<TSqlToken> TokenizeSql(const QByteArray& text, bool hashComments)
{
  QList<TSqlToken> tokens;
  qsizetype i = 0;
  const qsizetype n = text.size();
  // The one place where i moves on. Each branch passes an end beyond i, which keeps the tokens
  // free of gaps and the loop finite.
  auto push = [&](TSqlTokenKind kind, qsizetype end) {
    tokens.append({kind, text.mid(i, end - i)});
    i = end;
  };
  while (i < n) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    qsizetype end = i + 1;
    if (IsSpaceByte(c)) {
      while (end < n && IsSpaceByte(text[end]))
        ++end;
      push(TSqlTokenKind::Space, end);
    } else if ((c == '-' && next == '-') || (c == '#' && hashComments)) {
      // The line break is left out of the comment and becomes part of the next Space token.
      end = text.indexOf('\n', i);
      push(TSqlTokenKind::LineComment, end < 0 ? n : end);
    } else if (c == '/' && next == '*') {
      end = text.indexOf("*/", i + 2);
      push(TSqlTokenKind::BlockComment, end < 0 ? n : end + 2);
    } else if (c == '\'') {
      // hashComments stands for the MySQL rules as a whole here: it also turns on backslash
      // escapes and makes a double-quoted text a String instead of a Quoted name.
      push(TSqlTokenKind::String, QuotedEnd(text, i, '\'', hashComments));
    } else if (c == '"') {
      push(hashComments ? TSqlTokenKind::String : TSqlTokenKind::Quoted, QuotedEnd(text, i, '"', hashComments));
    } else if (c == '`') {
      push(TSqlTokenKind::Quoted, QuotedEnd(text, i, '`', false));
    } else if (c == '$' && (end = DollarQuotedEnd(text, i)) > 0) {
      push(TSqlTokenKind::String, end);
    } else if ((c >= '0' && c <= '9') || (c == '.' && next >= '0' && next <= '9')) {
      // end is set again because the dollar test above may have left 0 in it. Numbers come before
      // words since digits are word bytes as well.
      end = i + 1;
      // A sign belongs to the number only right after an e: "1e-5" is one token, "1-5" is three.
      while (end < n && (IsWordByte(text[end]) || text[end] == '.' ||
                         ((text[end] == '+' || text[end] == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
        ++end;
      push(TSqlTokenKind::Number, end);
    } else if (IsWordByte(c)) {
      end = i + 1;
      while (end < n && IsWordByte(text[end]))
        ++end;
      push(TSqlTokenKind::Word, end);
    } else {
      end = i + 1;
      for (const char* symbol : TwoByteSymbols)
        if (c == symbol[0] && next == symbol[1])
          end = i + 2;
      push(TSqlTokenKind::Symbol, end);
    }
  }
  return tokens;
}

bool IsSqlKeyword(const QByteArray& word)
{
  // Function names count as keywords here, so they are raised to upper case along with the others.
  const QByteArray upper = word.toUpper();
  return SqlKeywords().contains(upper) || SqlFunctions().contains(upper);
}

namespace {

// Words that open a line wherever they stand outside an inline group. SET and the join words are
// missing because Emit judges them by their surroundings.
bool IsSqlClauseWord(const QByteArray& upper)
{
  static const QSet<QByteArray> words = {"SELECT", "FROM",   "WHERE",     "GROUP",  "ORDER",  "HAVING",
                                         "LIMIT",  "UNION",  "INTERSECT", "EXCEPT", "VALUES", "INSERT",
                                         "UPDATE", "DELETE", "RETURNING", "WITH",   "OFFSET"};
  return words.contains(upper);
}

bool IsJoinModifier(const QByteArray& upper)
{
  static const QSet<QByteArray> words = {"LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL"};
  return words.contains(upper);
}

// Lays out the tokens of a statement list (spaces already dropped).
class TSqlLayout {
public:
  TSqlLayout(const QList<TSqlToken>& tokens, int shortBraceLength, bool uppercase)
      : FTokens(tokens), FShortBraceLength(shortBraceLength), FUppercase(uppercase)
  {}

  QByteArray Run()
  {
    // FOut is not cleared first, so one object serves one run.
    Emit(0, FTokens.size(), 0, false);
    while (FOut.endsWith('\n') || FOut.endsWith(' '))
      FOut.chop(1);
    return FOut;
  }

private:
  QByteArray Upper(qsizetype i) const
  {
    // Other kinds give an empty text, which keeps a quoted name such as "select" from being taken
    // for a clause.
    return FTokens[i].Kind == TSqlTokenKind::Word ? FTokens[i].Text.toUpper() : QByteArray();
  }

  void NewLine()
  {
    while (FOut.endsWith(' '))
      FOut.chop(1);
    // FAtLineStart makes repeated calls harmless: a line comment followed by FROM asks for two
    // breaks and gets one.
    if (!FOut.isEmpty() && !FAtLineStart)
      FOut += '\n';
    FAtLineStart = true;
  }

  void Put(const QByteArray& text, bool spaceBefore, int indent)
  {
    if (FAtLineStart) {
      // A pending list indent replaces the caller's indent once and is then reset to -1.
      if (FNextIndent >= 0)
        indent = std::exchange(FNextIndent, -1);
      if (!FOut.isEmpty())
        FOut += QByteArray(indent * 2, ' ');
    } else if (spaceBefore) {
      FOut += ' ';
    }
    FOut += text;
    FAtLineStart = false;
  }

  bool SpaceBefore(qsizetype i) const
  {
    if (i == 0)
      return false;
    const QByteArray& prev = FTokens[i - 1].Text;
    const QByteArray& text = FTokens[i].Text;
    if (prev == "(" || prev == "." || prev == "::")
      return false;
    if (text == "," || text == ";" || text == ")" || text == "." || text == "::")
      return false;
    // A parenthesis after a name or function closes up to it, as in "t(a)"; after a word from
    // SqlKeywords it keeps its space.
    if (text == "(" && FTokens[i - 1].Kind == TSqlTokenKind::Word)
      return SqlKeywords().contains(FTokens[i - 1].Text.toUpper());
    return true;
  }

  qsizetype Matching(qsizetype open, qsizetype end) const
  {
    // Brackets within strings or comments do not count, since those are single tokens. An unclosed
    // parenthesis returns end, which Emit checks before it writes the closing one.
    int depth = 0;
    for (qsizetype i = open; i < end; ++i) {
      if (FTokens[i].Text == "(")
        ++depth;
      else if (FTokens[i].Text == ")" && --depth == 0)
        return i;
    }
    return end;
  }

  qsizetype FlatLength(qsizetype begin, qsizetype end) const
  {
    // Each token counts one byte extra for a blank, so "SELECT 1" measures 9. The measure ignores
    // the spacing of the source, so a second pass makes the same choice.
    qsizetype length = 0;
    for (qsizetype i = begin; i < end; ++i)
      length += FTokens[i].Text.size() + 1;
    return length;
  }

  QByteArray Text(qsizetype i) const
  {
    const TSqlToken& token = FTokens[i];
    if (FUppercase && token.Kind == TSqlTokenKind::Word && IsSqlKeyword(token.Text))
      return token.Text.toUpper();
    return token.Text;
  }

  // Lays out tokens [begin, end) at indent; inline keeps them on one line (short parentheses).
  void Emit(qsizetype begin, qsizetype end, int indent, bool inlineGroup)
  {
    // Local to each call, so a subquery's clauses leave the outer clause as it was.
    QByteArray clause;
    for (qsizetype i = begin; i < end; ++i) {
      const TSqlToken& token = FTokens[i];
      const QByteArray upper = Upper(i);
      const QByteArray prevUpper = i > begin ? Upper(i - 1) : QByteArray();
      if (!inlineGroup && token.Kind == TSqlTokenKind::Word) {
        // The first word of a run such as LEFT OUTER JOIN opens the line, and the others follow on
        // it.
        const bool joinStart =
          (IsJoinModifier(upper) && !IsJoinModifier(prevUpper)) || (upper == "JOIN" && !IsJoinModifier(prevUpper));
        // SET opens a line only within an UPDATE; it then becomes the clause, so the commas of its
        // assignments break too.
        const bool setClause = upper == "SET" && clause == "UPDATE";
        if (IsSqlClauseWord(upper) || joinStart || setClause) {
          NewLine();
          // Any join is recorded as JOIN, which lets the AND and OR of its condition go on lines
          // of their own.
          clause = joinStart ? QByteArray("JOIN") : upper;
        } else if ((upper == "AND" || upper == "OR") && (clause == "WHERE" || clause == "HAVING" || clause == "JOIN") &&
                   prevUpper != "BETWEEN") {
          NewLine();
          // The condition goes one level deeper than its clause; the continue skips the common Put
          // below, which would write it again.
          Put(Text(i), false, indent + 1);
          continue;
        }
      }
      if (token.Text == "(") {
        const qsizetype close = Matching(i, end);
        const bool subquery = i + 1 < close && (Upper(i + 1) == "SELECT" || Upper(i + 1) == "WITH");
        Put(Text(i), SpaceBefore(i), indent);
        // Only a subquery longer than the limit is opened up. Other parentheses are laid out
        // inline whatever their length, and everything nested in them is inline as well.
        if (!inlineGroup && subquery && FlatLength(i + 1, close) > FShortBraceLength) {
          NewLine();
          Emit(i + 1, close, indent + 1, false);
          NewLine();
        } else {
          Emit(i + 1, close, indent + 1, true);
        }
        if (close < end)
          Put(Text(close), SpaceBefore(close), indent);
        // Emit has already handled the tokens in between; the loop's own step then passes the
        // closing parenthesis.
        i = close;
        continue;
      }
      Put(Text(i), SpaceBefore(i), indent);
      // This break is needed in inline groups too, or the tokens that follow would become part of
      // the comment.
      if (token.Kind == TSqlTokenKind::LineComment) {
        NewLine();
      } else if (token.Text == ";" && !inlineGroup) {
        NewLine();
        // Adds the empty line between statements. FAtLineStart is still true, so the next clause
        // word adds no further break.
        if (i + 1 < end)
          FOut += '\n';
        clause.clear();
      } else if (token.Text == "," && !inlineGroup &&
                 (clause == "SELECT" || clause == "GROUP" || clause == "ORDER" || clause == "SET")) {
        // "SELECT a, b FROM t" becomes "SELECT a,", then "b" indented by two blanks, then "FROM t"
        // on a line of its own.
        NewLine();
        FNextIndent = indent + 1;
      }
    }
  }

  // A reference, so the token list must outlive the layout object; BeautifySql keeps it in a local
  // for that reason.
  const QList<TSqlToken>& FTokens;
  int FShortBraceLength;
  bool FUppercase;
  QByteArray FOut;
  bool FAtLineStart = true;
  int FNextIndent = -1; // the indent of a list's continuation line
};

QList<TSqlToken> WithoutSpaces(const QList<TSqlToken>& tokens)
{
  // SpaceBefore and Emit look at the token directly before, which must be a real neighbour and not
  // a blank. Dropping the blanks also removes the influence of the old layout.
  QList<TSqlToken> result;
  for (const TSqlToken& token : tokens)
    if (token.Kind != TSqlTokenKind::Space)
      result.append(token);
  return result;
}

} // namespace

QByteArray BeautifySql(const QByteArray& text, int shortBraceLength, bool uppercaseKeywords, bool hashComments)
{
  const QList<TSqlToken> tokens = WithoutSpaces(TokenizeSql(text, hashComments));
  return TSqlLayout(tokens, shortBraceLength, uppercaseKeywords).Run();
}

QByteArray MinifySql(const QByteArray& text, bool uppercaseKeywords, bool hashComments)
{
  QByteArray out;
  const TSqlToken* prev = nullptr;
  const QList<TSqlToken> tokens = WithoutSpaces(TokenizeSql(text, hashComments));
  for (const TSqlToken& token : tokens) {
    if (token.Kind == TSqlTokenKind::LineComment ||
        (token.Kind == TSqlTokenKind::BlockComment && !token.Text.startsWith("/*!") && !token.Text.startsWith("/*+")))
      continue;
    static const QSet<QByteArray> tight = {"(", ")", ",", ";"};
    if (prev && !tight.contains(prev->Text) && !tight.contains(token.Text))
      out += ' ';
    out += uppercaseKeywords && token.Kind == TSqlTokenKind::Word && IsSqlKeyword(token.Text) ? token.Text.toUpper()
                                                                                              : token.Text;
    // Points into tokens, which is not changed during the loop.
    prev = &token;
  }
  return out;
}

namespace {

// JSON tokens: strings, the six structural bytes, and runs of anything else; spaces dropped.
// Empty when a string does not end.
QList<QByteArray> JsonTokens(const QByteArray& text, bool* complete)
{
  QList<QByteArray> tokens;
  *complete = true;
  qsizetype i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsSpaceByte(c)) {
      ++i;
    } else if (c == '"') {
      qsizetype end = i + 1;
      // A backslash takes the next byte with it, so an escaped quote does not end the string. This
      // can carry end one past the size, hence the >= in the test below.
      while (end < text.size() && text[end] != '"')
        end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size()) {
        *complete = false;
        return {};
      }
      tokens.append(text.mid(i, end + 1 - i));
      i = end + 1;
    } else if (QByteArrayView("{}[]:,").contains(c)) {
      tokens.append(QByteArray(1, c));
      ++i;
    } else {
      qsizetype end = i;
      // The first byte is already known to be none of these, so the run has at least one byte and
      // the loop advances. Numbers and words are taken as they are, without a check of their form.
      while (end < text.size() && !IsSpaceByte(text[end]) && !QByteArrayView("{}[]:,\"").contains(text[end]))
        ++end;
      tokens.append(text.mid(i, end - i));
      i = end;
    }
  }
  return tokens;
}

bool BalancedJson(const QList<QByteArray>& tokens)
{
  // Holds the closing brackets still expected, innermost last. For "{[}]" it is "}]" when the
  // first closer arrives, and "}" does not match "]".
  QByteArray stack;
  for (const QByteArray& token : tokens) {
    if (token == "{" || token == "[")
      stack += token == "{" ? '}' : ']';
    else if (token == "}" || token == "]") {
      if (stack.isEmpty() || stack.back() != token[0])
        return false;
      stack.chop(1);
    }
  }
  // Text without tokens is refused too, so blank input comes back unchanged from both JSON
  // functions.
  return stack.isEmpty() && !tokens.isEmpty();
}

} // namespace

QByteArray BeautifyJson(const QByteArray& text)
{
  bool complete = false;
  const QList<QByteArray> tokens = JsonTokens(text, &complete);
  if (!complete || !BalancedJson(tokens))
    return text;
  QByteArray out;
  int depth = 0;
  // Reads depth at the moment of the call, so depth has to be adjusted before each break.
  auto newLine = [&] { out += '\n' + QByteArray(depth * 2, ' '); };
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QByteArray& token = tokens[i];
    const bool opens = token == "{" || token == "[";
    const bool closes = token == "}" || token == "]";
    // Keeps an empty object or array together: {"a":[]} is written with "[]" on the member's line.
    // The depth still goes up and down for the pair.
    const bool emptyPair = opens && i + 1 < tokens.size() && (tokens[i + 1] == "}" || tokens[i + 1] == "]");
    if (closes) {
      --depth;
      if (i == 0 || (tokens[i - 1] != "{" && tokens[i - 1] != "["))
        newLine();
    }
    out += token;
    if (token == ":")
      out += ' ';
    else if (token == ",")
      newLine();
    else if (opens) {
      ++depth;
      if (!emptyPair)
        newLine();
    }
  }
  return out;
}

QByteArray MinifyJson(const QByteArray& text)
{
  bool complete = false;
  const QList<QByteArray> tokens = JsonTokens(text, &complete);
  if (!complete || !BalancedJson(tokens))
    return text;
  return tokens.join();
}

QByteArray IndentByBrackets(const QByteArray& text, const QByteArray& indentUnit)
{
  const QList<QByteArray> lines = text.split('\n');
  QByteArray out;
  int depth = 0;
  // Carried from line to line, so the leading blanks of a line that begins inside a quoted text
  // are left alone.
  char quote = 0;
  for (qsizetype l = 0; l < lines.size(); ++l) {
    QByteArray line = lines[l];
    qsizetype first = 0;
    if (!quote) {
      while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
      line = line.mid(first);
    }
    int lineDepth = depth;
    // A line that starts with a closing bracket lines up with the line that opened it. Only this
    // line's indent changes here; depth itself falls in the scan below.
    if (!quote && !line.isEmpty() && QByteArrayView(")]}").contains(line[0]))
      lineDepth = std::max(0, depth - 1);
    // Blank lines get no indent, so no trailing blanks are added.
    if (!quote && !line.trimmed().isEmpty())
      for (int i = 0; i < lineDepth; ++i)
        out += indentUnit;
    out += line;
    if (l + 1 < lines.size())
      out += '\n';
    // Scanned after the line is written, because its own opening brackets count from the next line
    // on. With "f(", "a" and ")" on three lines, only "a" is indented.
    for (const char c : line) {
      if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        quote = c;
      } else if (QByteArrayView("([{").contains(c)) {
        ++depth;
      } else if (QByteArrayView(")]}").contains(c)) {
        // Surplus closing brackets stop at 0 and do not pull later lines out of place.
        depth = std::max(0, depth - 1);
      }
    }
  }
  return out;
}

namespace {

QByteArray EscapedForC(const QByteArray& line, bool dollar)
{
  QByteArray out;
  for (const char c : line) {
    // Added backslashes go straight to the output and are not scanned again, so none is escaped
    // twice.
    if (c == '\\' || c == '"' || (dollar && c == '$'))
      out += '\\';
    if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

} // namespace

QByteArray QuotedString(const QByteArray& text, int language)
{
  QList<QByteArray> lines = text.split('\n');
  // The carriage return is dropped because each case writes its own line break, so both
  // line-ending styles give the same literal.
  for (QByteArray& line : lines)
    if (line.endsWith('\r'))
      line.chop(1);
  QByteArray out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The last line gets neither a line break nor a joining operator. Text that ends in a line
    // break therefore closes with an empty literal.
    const bool last = i + 1 == lines.size();
    const QByteArray& line = lines[i];
    switch (language) {
    case 0: // Objective-C: adjacent @"…" literals
      out += "@\"" + EscapedForC(line, false) + (last ? "\"" : "\\n\"\n");
      break;
    case 1: // Java
      out += '"' + EscapedForC(line, false) + (last ? "\"" : "\\n\" +\n");
      break;
    case 2: // PHP, double quotes: $ would interpolate
      out += '"' + EscapedForC(line, true) + (last ? "\"" : "\\n\" .\n");
      break;
    case 3: // C: adjacent literals
      out += '"' + EscapedForC(line, false) + (last ? "\"" : "\\n\"\n");
      break;
    case 4: { // Delphi
      QByteArray quoted = line;
      // Delphi doubles an apostrophe inside a string and has no backslash escapes, so the line
      // break is joined on as character codes outside the quotes.
      quoted.replace('\'', "''");
      out += '\'' + quoted + (last ? "'" : "' + #13#10 +\n");
      break;
    }
    default:
      return {};
    }
  }
  return out;
}

namespace {

// The start of the identifier (plain or quoted) that ends at end.
qsizetype IdentifierStart(const QByteArray& text, qsizetype end)
{
  // Returning end itself means that no identifier was found; IdentifierParent relies on that.
  if (end <= 0)
    return end;
  const char last = text[end - 1];
  const char open = last == '"' ? '"' : last == '`' ? '`' : last == ']' ? '[' : 0;
  if (open) {
    // The search starts before the closing quote so that it does not find that one: for a quoted
    // name of five bytes ending at 5, it begins at 3.
    const qsizetype start = text.lastIndexOf(open, end - 2);
    return start < 0 ? end : start;
  }
  qsizetype start = end;
  while (start > 0 && IsWordByte(text[start - 1]))
    --start;
  return start;
}

QByteArray Dequoted(const QByteArray& name)
{
  if (name.size() >= 2 && (name[0] == '"' || name[0] == '`' || name[0] == '[')) {
    const char close = name[0] == '[' ? ']' : name[0];
    QByteArray inner = name.mid(1, name.size() - 2);
    // A doubled quote inside the name stands for one, so it is halved; names in square brackets
    // keep their inner text as it is.
    if (close != ']')
      inner.replace(QByteArray(2, close), QByteArray(1, close));
    return inner;
  }
  return name;
}

} // namespace

QByteArray IdentifierParent(const QByteArray& text, qsizetype position, int parentLevel)
{
  position = std::clamp<qsizetype>(position, 0, text.size());
  // Directly behind a dot there is no name yet and start equals position, so the parent is found
  // before anything has been typed.
  qsizetype start = IdentifierStart(text, position);
  // Each round steps over one dot and one name. In "shop.orders.id" at position 14, start is 12;
  // level 1 yields "orders" from 5 to 11, and level 2 yields "shop". A parentLevel below 1 skips
  // the loop and gives an empty name.
  for (int level = 1; level <= parentLevel; ++level) {
    if (start <= 0 || text[start - 1] != '.')
      return {};
    const qsizetype end = start - 1;
    start = IdentifierStart(text, end);
    if (start == end)
      return {};
    if (level == parentLevel)
      return Dequoted(text.mid(start, end - start));
  }
  return {};
}

} // namespace Ee
