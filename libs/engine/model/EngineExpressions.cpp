/*
 * Turns the text of an expression into SQL with bound values, in two passes. A lexer hands out one
 * token at a time to a recursive-descent parser, which resolves names against the caller's scope,
 * checks types and builds a tree of shared nodes; the first error ends the parse and discards the
 * tree. A second pass walks that tree bottom-up for one connection kind, and each node yields a
 * piece of SQL together with the values for its question marks, in the same order. Function calls
 * take their SQL from one static table of templates, filled by the same template expander that the
 * operators use.
 */
#include "model/EngineExpressions.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Engine {

// One node of a parsed expression. Literals keep their value, references their name and the SQL
// their scope gives, operators and calls their operands.
struct TExpressionNode {
  // Negate, Not, IsNull and IsNotNull have one operand, Binary has two, and Call has as many as
  // its function takes. The other kinds are leaves.
  enum class TKind { Value, Null, Boolean, Field, Parameter, Negate, Not, Binary, IsNull, IsNotNull, Call };
  TKind Kind = TKind::Null;
  // Set while parsing, so the compiler can choose casts without looking at the scope again. Any
  // also stands for the type of a bare NULL.
  TExpressionType Type = TExpressionType::Any;
  QString Text;   // the operator, the field's or parameter's name
  QVariant Value; // literals and parameters
  // A copy of the scope's entry; the compiler splices its SQL and bindings into the statement.
  TExpressionField Field{};
  // Not owned: it points into the static table behind ExpressionFunctions(), so it stays valid
  // after the parser is gone. Set only on Call nodes.
  const TExpressionFunction* Function = nullptr;
  std::vector<std::shared_ptr<TExpressionNode>> Operands;
  // 1 for a leaf, else one more than the deepest operand. Make refuses a node above
  // MaxExpressionDepth, which also bounds the recursion of the compiler over the tree.
  int Depth = 1;
};

namespace {

using TExprNode = TExpressionNode;
using TExprNodePtr = std::shared_ptr<TExpressionNode>;

// Builds one row of the function table. In the three SQL templates %1 to %9 stand for the
// arguments in the order the user writes them. The number of entries in arguments is the exact
// number a call must pass.
TExpressionFunction ExpressionFunctionRow(const char* name, const char* fullName, const char* group,
                                          const char* description, QStringList parameters, const char* example,
                                          const char* result, std::vector<TExpressionType> arguments,
                                          TExpressionType type, const char* sqlite, const char* postgreSql,
                                          const char* mySql, int resultFromArgument = -1)
{
  TExpressionFunction function;
  function.Name = QString::fromUtf8(name);
  function.FullName = QString::fromUtf8(fullName);
  function.Group = QString::fromUtf8(group);
  function.Description = QString::fromUtf8(description);
  function.Parameters = std::move(parameters);
  function.ExampleExpression = QString::fromUtf8(example);
  function.ExampleResult = QString::fromUtf8(result);
  // Both parts go in through one arg() call, so a percent sign inside an example, as in TEXT(42) &
  // '%', is not taken for a place marker.
  function.Example = u"%1 gives %2"_s.arg(function.ExampleExpression, function.ExampleResult);
  function.ArgumentTypes = std::move(arguments);
  function.Result = type;
  // Counted from 0; -1 means that the function has the fixed type in Result. IF passes 1 and
  // IFNULL passes 0, the first of the values that may become the result.
  function.ResultFromArgument = resultFromArgument;
  function.Sqlite = QString::fromUtf8(sqlite);
  function.PostgreSql = QString::fromUtf8(postgreSql);
  function.MySql = QString::fromUtf8(mySql);
  return function;
}

// A template may repeat or reorder its markers, because ExpandSqlTemplate adds the bindings again
// at each use: LOCATE(%2, %1) binds the part before the text. '%Y' in a template is left alone
// since no digit follows the percent sign. The CASE around LEFT and RIGHT for PostgreSQL is needed
// because a negative count there cuts from the other end instead of keeping nothing. For SQLite,
// RIGHT('Lyon', 2) starts at MAX(4 - 2, 0) + 1 = 3 and gives 'on'.
std::vector<TExpressionFunction> MakeExpressionFunctions()
{
  // clang-format off
  return {
    ExpressionFunctionRow("UPPER", "UPPER(text)", "Text", "The text in capital letters.", {u"text: the text to change"_s},
             "UPPER('Lyon')", "LYON", {TExpressionType::Text}, TExpressionType::Text, "UPPER(%1)", "UPPER(%1)", "UPPER(%1)"),
    ExpressionFunctionRow("LOWER", "LOWER(text)", "Text", "The text in small letters.", {u"text: the text to change"_s},
             "LOWER('Lyon')", "lyon", {TExpressionType::Text}, TExpressionType::Text, "LOWER(%1)", "LOWER(%1)", "LOWER(%1)"),
    ExpressionFunctionRow("TRIM", "TRIM(text)", "Text", "The text without the blanks at its start and end.",
             {u"text: the text to trim"_s}, "TRIM('  a b  ')", "a b", {TExpressionType::Text}, TExpressionType::Text, "TRIM(%1)", "TRIM(%1)", "TRIM(%1)"),
    ExpressionFunctionRow("LENGTH", "LENGTH(text)", "Text", "The number of characters of the text.",
             {u"text: the text to measure"_s}, "LENGTH('Zürich')", "6", {TExpressionType::Text}, TExpressionType::Number, "LENGTH(%1)",
             "CHAR_LENGTH(%1)", "CHAR_LENGTH(%1)"),
    ExpressionFunctionRow("LEFT", "LEFT(text, count)", "Text", "The first characters of the text.",
             {u"text: the text to cut"_s, u"count: how many characters to keep; below 0 keeps none"_s},
             "LEFT('Lyon', 2)", "Ly", {TExpressionType::Text, TExpressionType::Number}, TExpressionType::Text, "SUBSTR(%1, 1, MAX(%2, 0))",
             "CASE WHEN %2 < 0 THEN '' ELSE LEFT(%1, CAST(%2 AS INTEGER)) END", "LEFT(%1, %2)"),
    ExpressionFunctionRow("RIGHT", "RIGHT(text, count)", "Text", "The last characters of the text.",
             {u"text: the text to cut"_s, u"count: how many characters to keep; below 0 keeps none"_s},
             "RIGHT('Lyon', 2)", "on", {TExpressionType::Text, TExpressionType::Number}, TExpressionType::Text, "SUBSTR(%1, MAX(LENGTH(%1) - %2, 0) + 1)",
             "CASE WHEN %2 < 0 THEN '' ELSE RIGHT(%1, CAST(%2 AS INTEGER)) END", "RIGHT(%1, %2)"),
    ExpressionFunctionRow("SUBSTRING", "SUBSTRING(text, start, count)", "Text",
             "Part of the text: count characters from the start position, the first character being 1.",
             {u"text: the text to cut"_s, u"start: the position of the first character kept, from 1"_s,
              u"count: how many characters to keep"_s},
             "SUBSTRING('Deverir', 3, 4)", "veri", {TExpressionType::Text, TExpressionType::Number, TExpressionType::Number}, TExpressionType::Text, "SUBSTR(%1, %2, %3)",
             "SUBSTRING(%1 FROM CAST(%2 AS INTEGER) FOR CAST(%3 AS INTEGER))", "SUBSTRING(%1, %2, %3)"),
    ExpressionFunctionRow("REPLACE", "REPLACE(text, search, replacement)", "Text",
             "The text with every occurrence of search replaced.",
             {u"text: the text to change"_s, u"search: the text to look for"_s, u"replacement: the text put instead"_s},
             "REPLACE('a-b-c', '-', '/')", "a/b/c", {TExpressionType::Text, TExpressionType::Text, TExpressionType::Text}, TExpressionType::Text, "REPLACE(%1, %2, %3)",
             "REPLACE(%1, %2, %3)", "REPLACE(%1, %2, %3)"),
    ExpressionFunctionRow("FIND", "FIND(text, part)", "Text",
             "The position of the first occurrence of part in the text, from 1; 0 when it does not occur.",
             {u"text: the text to search"_s, u"part: the text to look for"_s}, "FIND('Lyon', 'on')", "3",
             {TExpressionType::Text, TExpressionType::Text}, TExpressionType::Number, "INSTR(%1, %2)", "STRPOS(%1, %2)", "LOCATE(%2, %1)"),
    ExpressionFunctionRow("ABS", "ABS(number)", "Number", "The number without its sign.", {u"number: a number"_s},
             "ABS(-4.5)", "4.5", {TExpressionType::Number}, TExpressionType::Number, "ABS(%1)", "ABS(%1)", "ABS(%1)"),
    ExpressionFunctionRow("ROUND", "ROUND(number, digits)", "Number",
             "The number rounded to that many decimals, halves away from zero.",
             {u"number: the number to round"_s, u"digits: the decimals to keep"_s}, "ROUND(3.14159, 2)", "3.14",
             {TExpressionType::Number, TExpressionType::Number}, TExpressionType::Number, "ROUND(%1, %2)", "ROUND(CAST(%1 AS NUMERIC), CAST(%2 AS INTEGER))",
             "ROUND(CAST(%1 AS DECIMAL(65, 20)), %2)"),
    ExpressionFunctionRow("FLOOR", "FLOOR(number)", "Number", "The largest whole number not above the number.",
             {u"number: a number"_s}, "FLOOR(-2.5)", "-3", {TExpressionType::Number}, TExpressionType::Number, "FLOOR(%1)", "FLOOR(%1)", "FLOOR(%1)"),
    ExpressionFunctionRow("CEILING", "CEILING(number)", "Number", "The smallest whole number not below the number.",
             {u"number: a number"_s}, "CEILING(2.1)", "3", {TExpressionType::Number}, TExpressionType::Number, "CEIL(%1)", "CEIL(%1)", "CEILING(%1)"),
    ExpressionFunctionRow("POWER", "POWER(base, exponent)", "Number", "The base raised to the exponent.",
             {u"base: a number"_s, u"exponent: a number"_s}, "POWER(2, 10)", "1024", {TExpressionType::Number, TExpressionType::Number}, TExpressionType::Number,
             "POWER(%1, %2)", "POWER(CAST(%1 AS DOUBLE PRECISION), CAST(%2 AS DOUBLE PRECISION))", "POWER(%1, %2)"),
    ExpressionFunctionRow("SQRT", "SQRT(number)", "Number", "The square root of the number; NULL below 0.",
             {u"number: a number"_s}, "SQRT(16)", "4", {TExpressionType::Number}, TExpressionType::Number, "SQRT(%1)",
             "CASE WHEN %1 < 0 THEN NULL ELSE SQRT(CAST(%1 AS DOUBLE PRECISION)) END", "SQRT(%1)"),
    ExpressionFunctionRow("MOD", "MOD(number, divisor)", "Number",
             "The remainder of the number divided by the divisor, with the sign of the number; NULL for a divisor 0.",
             {u"number: the number to divide"_s, u"divisor: the number to divide by"_s}, "MOD(17, 5)", "2",
             {TExpressionType::Number, TExpressionType::Number}, TExpressionType::Number, "MOD(%1, NULLIF(%2, 0))",
             "MOD(CAST(%1 AS NUMERIC), NULLIF(CAST(%2 AS NUMERIC), 0))", "MOD(%1, NULLIF(%2, 0))"),
    ExpressionFunctionRow("YEAR", "YEAR(date)", "Date", "The year of a date.", {u"date: a date, or a text as YYYY-MM-DD"_s},
             "YEAR('2024-05-17')", "2024", {TExpressionType::Date}, TExpressionType::Number, "CAST(STRFTIME('%Y', %1) AS INTEGER)",
             "CAST(EXTRACT(YEAR FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)", "YEAR(%1)"),
    ExpressionFunctionRow("MONTH", "MONTH(date)", "Date", "The month of a date, 1 to 12.",
             {u"date: a date, or a text as YYYY-MM-DD"_s}, "MONTH('2024-05-17')", "5", {TExpressionType::Date}, TExpressionType::Number,
             "CAST(STRFTIME('%m', %1) AS INTEGER)", "CAST(EXTRACT(MONTH FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)",
             "MONTH(%1)"),
    ExpressionFunctionRow("DAY", "DAY(date)", "Date", "The day of the month of a date, 1 to 31.",
             {u"date: a date, or a text as YYYY-MM-DD"_s}, "DAY('2024-05-17')", "17", {TExpressionType::Date}, TExpressionType::Number,
             "CAST(STRFTIME('%d', %1) AS INTEGER)", "CAST(EXTRACT(DAY FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)",
             "DAYOFMONTH(%1)"),
    ExpressionFunctionRow("DATE", "DATE(text)", "Date", "The date a text names as YYYY-MM-DD.",
             {u"text: a date as YYYY-MM-DD, or a date and time"_s}, "DATE('2024-05-17')", "2024-05-17", {TExpressionType::Date}, TExpressionType::Date,
             "DATE(%1)", "CAST(%1 AS DATE)", "CAST(%1 AS DATE)"),
    ExpressionFunctionRow("DAYS_BETWEEN", "DAYS_BETWEEN(start, end)", "Date",
             "The number of days from the start date to the end date; negative when the end comes first.",
             {u"start: a date"_s, u"end: a date"_s}, "DAYS_BETWEEN('2024-02-27', '2024-03-02')", "4", {TExpressionType::Date, TExpressionType::Date},
             TExpressionType::Number, "CAST(JULIANDAY(DATE(%2)) - JULIANDAY(DATE(%1)) AS INTEGER)",
             "(CAST(%2 AS DATE) - CAST(%1 AS DATE))", "DATEDIFF(%2, %1)"),
    ExpressionFunctionRow("ADD_DAYS", "ADD_DAYS(date, days)", "Date", "The date that many whole days later (earlier when negative).",
             {u"date: a date"_s, u"days: a whole number of days"_s}, "ADD_DAYS('2024-02-27', 3)", "2024-03-01",
             {TExpressionType::Date, TExpressionType::Number}, TExpressionType::Date, "DATE(%1, CAST(%2 AS INTEGER) || ' days')",
             "(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))", "CAST(DATE_ADD(%1, INTERVAL %2 DAY) AS DATE)"),
    ExpressionFunctionRow("IF", "IF(condition, then, otherwise)", "Logic",
             "The value of then when the condition holds, else the value of otherwise (also when the condition is NULL).",
             {u"condition: a true or false value"_s, u"then: the value when it holds"_s,
              u"otherwise: the value when it does not"_s},
             "IF(2 > 1, 'yes', 'no')", "yes", {TExpressionType::Boolean, TExpressionType::Any, TExpressionType::Any}, TExpressionType::Any, "CASE WHEN %1 THEN %2 ELSE %3 END",
             "CASE WHEN %1 THEN %2 ELSE %3 END", "CASE WHEN %1 THEN %2 ELSE %3 END", 1),
    ExpressionFunctionRow("IFNULL", "IFNULL(value, fallback)", "Logic", "The value, or the fallback when the value is NULL.",
             {u"value: any value"_s, u"fallback: the value used instead of NULL"_s}, "IFNULL(NULL, 'none')", "none",
             {TExpressionType::Any, TExpressionType::Any}, TExpressionType::Any, "COALESCE(%1, %2)", "COALESCE(%1, %2)", "COALESCE(%1, %2)", 0),
    ExpressionFunctionRow("TEXT", "TEXT(value)", "Conversion", "The value written as a text.", {u"value: any value"_s},
             "TEXT(42) & '%'", "42%", {TExpressionType::Any}, TExpressionType::Text, "CAST(%1 AS TEXT)", "CAST(%1 AS TEXT)", "CAST(%1 AS CHAR)"),
  };
  // clang-format on
}

// The tokens of an expression.
struct TExpressionToken {
  // Keywords such as AND, NULL and IS have no kind of their own: they arrive as Name, and the
  // parser tells them apart by their text.
  enum class TKind { End, Number, Text, Field, Parameter, Name, Symbol, Error };
  TKind Kind = TKind::End;
  QString Text; // the symbol, the name, the text's or reference's content, or the error
  // Index of the token's first character in the expression; FailAt derives the line and column of
  // an error from it.
  qsizetype Offset = 0;
};

// Reads tokens on demand, without looking back. It keeps a reference to the text, which must
// outlive it. At the end of the text each further call returns End again.
class TExpressionLexer {
public:
  explicit TExpressionLexer(const QString& text) : FText(text) {}

  // The first character decides the kind of token. The order of the tests matters where one could
  // hide another, as with the point of a number and the symbols of two characters.
  TExpressionToken Next()
  {
    while (FPosition < FText.size() && FText.at(FPosition).isSpace())
      ++FPosition;
    const qsizetype start = FPosition;
    if (FPosition >= FText.size())
      return {TExpressionToken::TKind::End, {}, start};
    const QChar c = FText.at(FPosition);
    // A number may begin with its point, as in .5, but only if a digit follows. A sign is not part
    // of the token: -4.5 is the symbol - and then the number 4.5, joined later by Unary.
    if (c.isDigit() || (c == u'.' && FPosition + 1 < FText.size() && FText.at(FPosition + 1).isDigit()))
      return NumberToken(start);
    if (c == u'\'')
      return Enclosed(start, u'\'', TExpressionToken::TKind::Text, u"the text is not closed with '"_s);
    if (c == u'[')
      return Enclosed(start, u']', TExpressionToken::TKind::Field, u"the field name is not closed with ]"_s);
    if (c == u'{')
      return Enclosed(start, u'}', TExpressionToken::TKind::Parameter, u"the parameter name is not closed with }"_s);
    // Field names with blanks or other signs cannot be written this way; they need the square
    // brackets.
    if (c.isLetter() || c == u'_') {
      while (FPosition < FText.size() && (FText.at(FPosition).isLetterOrNumber() || FText.at(FPosition) == u'_'))
        ++FPosition;
      return {TExpressionToken::TKind::Name, FText.mid(start, FPosition - start), start};
    }
    // The symbols of two characters are tried first; otherwise <= would come out as < followed by
    // =.
    for (const QString& symbol : {u"<="_s, u">="_s, u"<>"_s, u"!="_s})
      if (FText.mid(FPosition, 2) == symbol) {
        FPosition += 2;
        return {TExpressionToken::TKind::Symbol, symbol, start};
      }
    // The exclamation mark is not in this list, so it is accepted only as part of != and is an
    // error when it stands alone.
    if (QStringView(u"+-*/&=<>(),").contains(c)) {
      ++FPosition;
      return {TExpressionToken::TKind::Symbol, QString(c), start};
    }
    // The position is not moved, so another call would return the same error; the parser does not
    // read past an Error token.
    return {TExpressionToken::TKind::Error, u"unexpected character '%1'"_s.arg(c), start};
  }

private:
  // Takes digits, an optional fraction and an optional exponent, and returns the characters as
  // written. NumberLiteral does the conversion and the range check.
  TExpressionToken NumberToken(qsizetype start)
  {
    const auto digits = [this] {
      while (FPosition < FText.size() && FText.at(FPosition).isDigit())
        ++FPosition;
    };
    digits();
    if (FPosition < FText.size() && FText.at(FPosition) == u'.') {
      ++FPosition;
      digits();
    }
    // The exponent is taken only when a digit follows the e and its optional sign. For 2e3 the
    // token is 2e3; for 2e the position stays on the e, and the letter check below reports it.
    if (FPosition < FText.size() && (FText.at(FPosition) == u'e' || FText.at(FPosition) == u'E')) {
      qsizetype exponent = FPosition + 1;
      if (exponent < FText.size() && (FText.at(exponent) == u'+' || FText.at(exponent) == u'-'))
        ++exponent;
      if (exponent < FText.size() && FText.at(exponent).isDigit()) {
        FPosition = exponent;
        digits();
      }
    }
    // Letters directly after a number make the whole run an error, so 12abc is reported as one
    // wrong number and not read as 12 followed by the name abc.
    if (FPosition < FText.size() && (FText.at(FPosition).isLetter() || FText.at(FPosition) == u'_')) {
      while (FPosition < FText.size() && (FText.at(FPosition).isLetterOrNumber() || FText.at(FPosition) == u'_'))
        ++FPosition;
      return {TExpressionToken::TKind::Error, u"'%1' is not a number"_s.arg(FText.mid(start, FPosition - start)),
              start};
    }
    return {TExpressionToken::TKind::Number, FText.mid(start, FPosition - start), start};
  }

  // A text, field or parameter: the closing character doubled stands for itself.
  TExpressionToken Enclosed(qsizetype start, QChar close, TExpressionToken::TKind kind, const QString& unclosed)
  {
    // Not a null string: an empty text is bound as the empty text, not as NULL.
    QString content = u""_s;
    // The loop starts by stepping over the opening character at start.
    for (++FPosition; FPosition < FText.size(); ++FPosition) {
      const QChar c = FText.at(FPosition);
      if (c != close) {
        content += c;
        continue;
      }
      // A doubled closing character adds one to the content and does not end the token: 'it''s'
      // gives it's, and [a]]b] names the field a]b.
      if (FPosition + 1 < FText.size() && FText.at(FPosition + 1) == close) {
        content += c;
        ++FPosition;
        continue;
      }
      // Steps over the closing character, so that the next token starts behind it.
      ++FPosition;
      return {kind, content, start};
    }
    // The text ran out before the closing character. The error carries the offset of the opening
    // one, since that is where the user has to look.
    return {TExpressionToken::TKind::Error, unclosed, start};
  }

  const QString& FText;
  // The first character not yet read.
  qsizetype FPosition = 0;
};

// Keywords match in any case. Only Name tokens are compared, so a field [and] or a text 'and' is
// never mistaken for the operator.
bool IsExpressionKeyword(const TExpressionToken& token, QStringView keyword)
{
  return token.Kind == TExpressionToken::TKind::Name && token.Text.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool IsExpressionSymbol(const TExpressionToken& token, QStringView symbol)
{
  return token.Kind == TExpressionToken::TKind::Symbol && token.Text == symbol;
}

// Describes a token for an error message. The default case covers numbers, names and symbols,
// which are shown in quotes as they were written.
QString ExpressionTokenText(const TExpressionToken& token)
{
  switch (token.Kind) {
  case TExpressionToken::TKind::End:
    return u"the end of the expression"_s;
  case TExpressionToken::TKind::Text:
    return u"the text '%1'"_s.arg(token.Text);
  case TExpressionToken::TKind::Field:
    return u"the field [%1]"_s.arg(token.Text);
  case TExpressionToken::TKind::Parameter:
    return u"the parameter {%1}"_s.arg(token.Text);
  default:
    return u"'%1'"_s.arg(token.Text);
  }
}

// Tests in one direction only: a text is accepted where a date is wanted, but a date is not
// accepted where a text is wanted, so UPPER of a date field is refused. A bare NULL has the type
// Any and fits everywhere.
bool FitsExpressionType(TExpressionType wanted, TExpressionType given)
{
  // A text may hold a date in ISO form: the date functions read it as one.
  return wanted == TExpressionType::Any || given == TExpressionType::Any || wanted == given ||
         (wanted == TExpressionType::Date && given == TExpressionType::Text);
}

// Whether two values may be compared or stand for each other.
bool CompatibleExpressionTypes(TExpressionType a, TExpressionType b)
{
  // Unlike FitsExpressionType this holds both ways round, since neither side of a comparison is
  // the wanted one.
  return a == TExpressionType::Any || b == TExpressionType::Any || a == b ||
         (a == TExpressionType::Date && b == TExpressionType::Text) ||
         (a == TExpressionType::Text && b == TExpressionType::Date);
}

// Parses by precedence climbing, each level a function; checks names and types as it builds.
class TExpressionParser {
public:
  // Reads the first token at once, because every parsing method expects FToken to be the first
  // token not yet consumed. Both arguments are kept as references and must live until Parse
  // returns.
  TExpressionParser(const QString& text, const TExpressionScope& scope) : FText(text), FScope(scope), FLexer(text)
  {
    Advance();
  }

  // Returns either a tree with its type and fields or an error, never both. It is meant to be
  // called once, since it consumes the tokens.
  TParsedExpression Parse()
  {
    TParsedExpression result;
    // Checked before the descent, when only the first token has been read. FError is assigned
    // directly here, so this message replaces an error that the first token may have recorded.
    if (FText.size() > MaxExpressionLength) {
      FError = {1, 1, u"the expression is longer than %1 characters"_s.arg(MaxExpressionLength)};
    } else if (FToken.Kind == TExpressionToken::TKind::End) {
      FError = {1, 1, u"the expression is empty"_s};
    } else {
      // OR binds weakest, so starting there reads a whole expression.
      TExprNodePtr root = Or();
      // A complete expression with something left behind it is an error: in 1 2 the tree for 1 is
      // finished, and the 2 is reported as unexpected.
      if (root && FToken.Kind != TExpressionToken::TKind::End)
        Fail(FToken, u"unexpected %1"_s.arg(ExpressionTokenText(FToken)));
      else if (root) {
        result.Type = root->Type;
        result.Root = std::move(root);
        result.Fields = FFields;
      }
    }
    // Drops a tree that may have been built before the error was recorded. With 1 $ the error
    // comes from reading the token after the 1, while the 1 itself parsed well.
    if (FError)
      result = {{}, TExpressionType::Any, {}, FError};
    return result;
  }

private:
  // Replaces FToken, so a caller that still needs the current token for its text or offset must
  // copy it first. A lexer error is recorded here, which lets the parsing methods just return
  // nullptr when they meet it.
  void Advance()
  {
    FToken = FLexer.Next();
    if (FToken.Kind == TExpressionToken::TKind::Error)
      Fail(FToken, FToken.Text);
  }

  TExprNodePtr Fail(const TExpressionToken& token, const QString& message) { return FailAt(token.Offset, message); }

  // Keeps the first error only, as later ones tend to be consequences of it. The result is nullptr
  // in every case, so a parsing method can report and give up in one return statement.
  TExprNodePtr FailAt(qsizetype offset, const QString& message)
  {
    if (!FError) {
      // Line and column count from 1. For an error at offset 4 of a text whose first line is "1
      // +", one line break lies before it, at index 3, so the line is 2 and the column is 4 - (3 +
      // 1) + 1 = 1. On the first line lastIndexOf gives -1, and the column is simply offset + 1.
      const QStringView before = QStringView(FText).left(offset);
      const int line = int(before.count(u'\n')) + 1;
      const int column = int(offset - (before.lastIndexOf(u'\n') + 1)) + 1;
      FError = TExpressionError{line, column, message};
    }
    return nullptr;
  }

  // The parser builds its nodes here, which keeps Depth right. The operands must not be null. The
  // result is nullptr when the tree would become too deep, and the error is then recorded at
  // offset.
  TExprNodePtr Make(TExprNode::TKind kind, TExpressionType type, std::vector<TExprNodePtr> operands, qsizetype offset,
                    const QString& text = {})
  {
    auto node = std::make_shared<TExprNode>();
    node->Kind = kind;
    node->Type = type;
    node->Text = text;
    int depth = 0;
    for (const TExprNodePtr& operand : operands)
      depth = std::max(depth, operand->Depth);
    // A long chain grows deep too, as each operator takes everything before it as its left
    // operand: 1+2+3+4 has the depth 4 although it holds no parentheses. This is the check that
    // stops such chains, since FNesting does not rise for them.
    node->Depth = depth + 1;
    node->Operands = std::move(operands);
    if (node->Depth > MaxExpressionDepth)
      return FailAt(offset, u"the expression is nested deeper than %1 levels"_s.arg(MaxExpressionDepth));
    return node;
  }

  // Checks an operand's type for an operator.
  bool Expect(const TExprNodePtr& operand, TExpressionType wanted, const QString& what, qsizetype offset)
  {
    if (FitsExpressionType(wanted, operand->Type))
      return true;
    // Reads for example: '+' needs a number, not a text.
    FailAt(offset, u"%1 needs %2, not %3"_s.arg(what, ExpressionTypeText(wanted), ExpressionTypeText(operand->Type)));
    return false;
  }

  // Precedence lies in which method calls which: from weakest to strongest OR, AND, NOT,
  // comparison, &, + and -, * and /, the sign, and then single values. A new operator belongs at
  // the level whose strength it shares.
  TExprNodePtr Or() { return Logical(u"OR", &TExpressionParser::And); }
  TExprNodePtr And() { return Logical(u"AND", &TExpressionParser::Not); }

  // Reads one or more operands joined by the keyword, grouped from the left: a AND b AND c becomes
  // (a AND b) AND c. With no keyword it returns the single operand unchanged and does not check
  // its type.
  TExprNodePtr Logical(QStringView keyword, TExprNodePtr (TExpressionParser::*operand)())
  {
    TExprNodePtr left = (this->*operand)();
    while (left && IsExpressionKeyword(FToken, keyword)) {
      // A copy, since Advance overwrites FToken and errors about the operand types are placed at
      // the operator.
      const TExpressionToken op = FToken;
      Advance();
      TExprNodePtr right = (this->*operand)();
      const QString what = u"'%1'"_s.arg(keyword.toString());
      if (!right || !Expect(left, TExpressionType::Boolean, what, op.Offset) ||
          !Expect(right, TExpressionType::Boolean, what, op.Offset))
        return nullptr;
      left = Make(TExprNode::TKind::Binary, TExpressionType::Boolean, {left, right}, op.Offset, keyword.toString());
    }
    return left;
  }

  // Weaker than a comparison, so NOT [a] = 1 means NOT ([a] = 1).
  TExprNodePtr Not()
  {
    if (!IsExpressionKeyword(FToken, u"NOT"))
      return Comparison();
    // The operand is read by Not again, so NOT NOT [a] is accepted.
    return Prefix(&TExpressionParser::Not, TExprNode::TKind::Not, TExpressionType::Boolean, u"'NOT'"_s);
  }

  // A prefix operator and its operand, which may carry the same operator again.
  TExprNodePtr Prefix(TExprNodePtr (TExpressionParser::*operand)(), TExprNode::TKind kind, TExpressionType type,
                      const QString& what)
  {
    const TExpressionToken op = FToken;
    Advance();
    // The recursion happens before any node is built, so the depth check in Make would come too
    // late for a long row of signs or NOTs. This count stops it on the way down.
    if (++FNesting > MaxExpressionDepth)
      return Fail(op, u"the expression is nested deeper than %1 levels"_s.arg(MaxExpressionDepth));
    TExprNodePtr inner = (this->*operand)();
    --FNesting;
    if (!inner || !Expect(inner, type, what, op.Offset))
      return nullptr;
    return Make(kind, type, {inner}, op.Offset);
  }

  // Takes at most one comparison, unlike the loops of the other binary levels: in 1 < 2 < 3 the
  // second < is left over, and Parse reports it as unexpected.
  TExprNodePtr Comparison()
  {
    TExprNodePtr left = Concatenation();
    if (!left)
      return nullptr;
    if (IsExpressionKeyword(FToken, u"IS")) {
      const TExpressionToken op = FToken;
      Advance();
      // This NOT belongs to IS and is read here; it does not go through Not.
      const bool negated = IsExpressionKeyword(FToken, u"NOT");
      if (negated)
        Advance();
      if (!IsExpressionKeyword(FToken, u"NULL"))
        return Fail(FToken, u"'IS' needs NULL or NOT NULL, not %1"_s.arg(ExpressionTokenText(FToken)));
      Advance();
      return Make(negated ? TExprNode::TKind::IsNotNull : TExprNode::TKind::IsNull, TExpressionType::Boolean, {left},
                  op.Offset);
    }
    static const QStringList comparisons{u"="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
    if (FToken.Kind != TExpressionToken::TKind::Symbol || !comparisons.contains(FToken.Text))
      return left;
    const TExpressionToken op = FToken;
    Advance();
    TExprNodePtr right = Concatenation();
    if (!right)
      return nullptr;
    // A date and a text may be compared; for PostgreSQL the compiler then casts the text to a
    // date.
    if (!CompatibleExpressionTypes(left->Type, right->Type))
      return Fail(op, u"'%1' cannot compare %2 with %3"_s.arg(op.Text, ExpressionTypeText(left->Type),
                                                              ExpressionTypeText(right->Type)));
    if (left->Type == TExpressionType::Boolean && op.Text != u"=" && op.Text != u"<>" && op.Text != u"!=")
      return Fail(op, u"'%1' cannot order true and false values"_s.arg(op.Text));
    // Both spellings of unequal are stored as <>, so the operator that reaches the SQL is the
    // standard one.
    return Make(TExprNode::TKind::Binary, TExpressionType::Boolean, {left, right}, op.Offset,
                op.Text == u"!=" ? u"<>"_s : op.Text);
  }

  // Operands of any type are accepted and the result is a text; the compiler casts the sides that
  // are not texts. As & is weaker than +, 1 + 2 & 'x' joins 3 and 'x'.
  TExprNodePtr Concatenation()
  {
    TExprNodePtr left = Additive();
    while (left && IsExpressionSymbol(FToken, u"&")) {
      const TExpressionToken op = FToken;
      Advance();
      TExprNodePtr right = Additive();
      if (!right)
        return nullptr;
      left = Make(TExprNode::TKind::Binary, TExpressionType::Text, {left, right}, op.Offset, op.Text);
    }
    return left;
  }

  TExprNodePtr Additive() { return Arithmetic({u"+"_s, u"-"_s}, &TExpressionParser::Multiplicative); }
  TExprNodePtr Multiplicative() { return Arithmetic({u"*"_s, u"/"_s}, &TExpressionParser::Unary); }

  // Groups from the left, which matters for - and /: 10 - 4 - 3 is (10 - 4) - 3 = 3, not 9.
  TExprNodePtr Arithmetic(const QStringList& symbols, TExprNodePtr (TExpressionParser::*operand)())
  {
    TExprNodePtr left = (this->*operand)();
    while (left && FToken.Kind == TExpressionToken::TKind::Symbol && symbols.contains(FToken.Text)) {
      const TExpressionToken op = FToken;
      Advance();
      TExprNodePtr right = (this->*operand)();
      const QString what = u"'%1'"_s.arg(op.Text);
      if (!right || !Expect(left, TExpressionType::Number, what, op.Offset) ||
          !Expect(right, TExpressionType::Number, what, op.Offset))
        return nullptr;
      left = Make(TExprNode::TKind::Binary, TExpressionType::Number, {left, right}, op.Offset, op.Text);
    }
    return left;
  }

  // The sign binds tighter than * and /, so -2 * 3 is (-2) * 3. It may also follow another
  // operator, as in 2 * -3, because Multiplicative reads its operands through this method.
  TExprNodePtr Unary()
  {
    if (!IsExpressionSymbol(FToken, u"-"))
      return Primary();
    return Prefix(&TExpressionParser::Unary, TExprNode::TKind::Negate, TExpressionType::Number, u"'-'"_s);
  }

  // Reads one value, reference, call or parenthesised expression. Each branch that succeeds leaves
  // FToken on the first token behind it.
  TExprNodePtr Primary()
  {
    const TExpressionToken token = FToken;
    switch (token.Kind) {
    case TExpressionToken::TKind::Error:
      // Advance has already recorded the lexer's message for this token.
      return nullptr;
    case TExpressionToken::TKind::End:
      return Fail(token, u"the expression ends too early"_s);
    case TExpressionToken::TKind::Number:
      return NumberLiteral(token);
    case TExpressionToken::TKind::Text: {
      Advance();
      TExprNodePtr node = Make(TExprNode::TKind::Value, TExpressionType::Text, {}, token.Offset);
      if (node)
        node->Value = token.Text;
      return node;
    }
    case TExpressionToken::TKind::Field:
      return FieldReference(token);
    case TExpressionToken::TKind::Parameter:
      return ParameterReference(token);
    case TExpressionToken::TKind::Name:
      return NameOrCall(token);
    case TExpressionToken::TKind::Symbol:
      if (token.Text == u"(")
        return Parenthesised(token);
      return Fail(token, u"unexpected %1"_s.arg(ExpressionTokenText(token)));
    }
    return nullptr;
  }

  // Prefers a 64-bit whole number, because the type of the value later decides the cast in
  // BoundExpressionLiteral. 42 stays whole, while 3.14 and whole numbers too large for 64 bits
  // become reals; 1e400 does not fit a real either and is refused.
  TExprNodePtr NumberLiteral(const TExpressionToken& token)
  {
    Advance();
    TExprNodePtr node = Make(TExprNode::TKind::Value, TExpressionType::Number, {}, token.Offset);
    bool whole = false;
    const qlonglong integer = token.Text.toLongLong(&whole);
    if (whole) {
      node->Value = integer;
      return node;
    }
    bool ok = false;
    const double real = token.Text.toDouble(&ok);
    if (!ok || !std::isfinite(real))
      return Fail(token, u"'%1' is not a number this program can hold"_s.arg(token.Text));
    node->Value = real;
    return node;
  }

  // Looks first in the listed fields, comparing names with case, and asks the scope's OtherField
  // only for a name not found there.
  TExprNodePtr FieldReference(const TExpressionToken& token)
  {
    Advance();
    const auto found = std::find_if(FScope.Fields.cbegin(), FScope.Fields.cend(),
                                    [&](const TExpressionField& field) { return field.Name == token.Text; });
    // An own copy, so that it can be moved into the node without touching the scope.
    std::optional<TExpressionField> field;
    if (found != FScope.Fields.cend())
      field = *found;
    else if (FScope.OtherField)
      field = FScope.OtherField(token.Text);
    if (!field)
      return Fail(token, NoFieldError(FScope, token.Text));
    TExprNodePtr node = Make(TExprNode::TKind::Field, field->Type, {}, token.Offset, token.Text);
    if (!node)
      return nullptr;
    node->Field = std::move(*field);
    // Each name is recorded once, in order of first use, and becomes the Fields of the result.
    if (!FFields.contains(token.Text))
      FFields.append(token.Text);
    return node;
  }

  // The value is copied into the node, so a parsed expression keeps the value that the parameter
  // had at parse time; after a change the expression has to be parsed again.
  TExprNodePtr ParameterReference(const TExpressionToken& token)
  {
    Advance();
    const auto found =
      std::find_if(FScope.Parameters.cbegin(), FScope.Parameters.cend(),
                   [&](const TExpressionParameter& parameter) { return parameter.Name == token.Text; });
    if (found == FScope.Parameters.cend())
      return Fail(token, u"unknown parameter '%1'"_s.arg(token.Text));
    TExprNodePtr node = Make(TExprNode::TKind::Parameter, found->Type, {}, token.Offset, token.Text);
    node->Value = found->Value;
    return node;
  }

  // Parentheses leave no node behind: the inner tree is returned as it is. ((((1)))) therefore has
  // the tree depth 1, and only FNesting limits how deep the recursion goes.
  TExprNodePtr Parenthesised(const TExpressionToken& open)
  {
    Advance();
    if (++FNesting > MaxExpressionDepth)
      return Fail(open, u"the expression is nested deeper than %1 levels"_s.arg(MaxExpressionDepth));
    TExprNodePtr inner = Or();
    --FNesting;
    if (!inner)
      return nullptr;
    if (!IsExpressionSymbol(FToken, u")"))
      return Fail(FToken, u"')' expected, not %1"_s.arg(ExpressionTokenText(FToken)));
    Advance();
    return inner;
  }

  // A name without brackets can only be one of the constants NULL, TRUE and FALSE. They are tested
  // before the opening bracket is looked for, so they cannot serve as function names.
  TExprNodePtr NameOrCall(const TExpressionToken& token)
  {
    Advance();
    if (token.Text.compare(u"NULL", Qt::CaseInsensitive) == 0)
      return Make(TExprNode::TKind::Null, TExpressionType::Any, {}, token.Offset);
    if (token.Text.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
        token.Text.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
      TExprNodePtr node = Make(TExprNode::TKind::Boolean, TExpressionType::Boolean, {}, token.Offset);
      node->Value = token.Text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
      return node;
    }
    // The message explains the notation because a field typed without its square brackets ends up
    // here.
    if (!IsExpressionSymbol(FToken, u"("))
      return Fail(token, u"unknown name '%1': a field is written [name], a parameter {name}"_s.arg(token.Text));
    const TExpressionFunction* function = FindExpressionFunction(token.Text);
    if (!function)
      return Fail(token, u"unknown function '%1'"_s.arg(token.Text));
    const TExpressionToken open = FToken;
    Advance();
    if (++FNesting > MaxExpressionDepth)
      return Fail(open, u"the expression is nested deeper than %1 levels"_s.arg(MaxExpressionDepth));
    std::vector<TExprNodePtr> arguments;
    std::vector<qsizetype> offsets;
    // An empty list is let through with no arguments; Call then reports the wrong number.
    if (!IsExpressionSymbol(FToken, u")")) {
      for (;;) {
        // Where each argument begins, so that a type error points at the argument and not at the
        // function name.
        offsets.push_back(FToken.Offset);
        // An argument is a whole expression; it ends at a comma or the closing bracket, since no
        // level takes these as operators.
        TExprNodePtr argument = Or();
        if (!argument)
          return nullptr;
        arguments.push_back(std::move(argument));
        if (!IsExpressionSymbol(FToken, u","))
          break;
        Advance();
      }
    }
    --FNesting;
    if (!IsExpressionSymbol(FToken, u")"))
      return Fail(FToken, u"')' or ',' expected, not %1"_s.arg(ExpressionTokenText(FToken)));
    Advance();
    return Call(*function, token, std::move(arguments), offsets);
  }

  // Checks the number of arguments first, as the loop over the types and the lookup by
  // ResultFromArgument index into the vector without a further test.
  TExprNodePtr Call(const TExpressionFunction& function, const TExpressionToken& token,
                    std::vector<TExprNodePtr> arguments, const std::vector<qsizetype>& offsets)
  {
    const size_t wanted = function.ArgumentTypes.size();
    if (arguments.size() != wanted)
      return Fail(token, u"%1 takes %2 %3, not %4"_s.arg(function.Name)
                           .arg(wanted)
                           .arg(wanted == 1 ? u"argument"_s : u"arguments"_s)
                           .arg(arguments.size()));
    // Argument positions in the message count from 1.
    for (size_t i = 0; i < wanted; ++i)
      if (!FitsExpressionType(function.ArgumentTypes[i], arguments[i]->Type))
        return FailAt(offsets[i], u"argument %1 of %2 must be %3, not %4"_s.arg(i + 1).arg(
                                    function.Name, ExpressionTypeText(function.ArgumentTypes[i]),
                                    ExpressionTypeText(arguments[i]->Type)));
    TExpressionType type = function.Result;
    if (function.ResultFromArgument >= 0) {
      // The alternatives of IF and IFNULL stand for each other: their types must agree.
      const TExpressionType first = arguments[function.ResultFromArgument]->Type;
      const TExpressionType second = arguments.back()->Type;
      if (!CompatibleExpressionTypes(first, second))
        return FailAt(offsets.back(), u"the values of %1 must be of one type, not %2 and %3"_s.arg(
                                        function.Name, ExpressionTypeText(first), ExpressionTypeText(second)));
      // When the first alternative has no known type, the other one decides: IF([a] > 1, NULL, 5)
      // is a number, and so is IFNULL(NULL, 5).
      type = first == TExpressionType::Any ? second : first;
    }
    TExprNodePtr node = Make(TExprNode::TKind::Call, type, std::move(arguments), token.Offset, function.Name);
    // Keeps a pointer to the row itself, not a copy; the row lives in the static function table.
    if (node)
      node->Function = &function;
    return node;
  }

  const QString& FText;
  const TExpressionScope& FScope;
  TExpressionLexer FLexer;
  TExpressionToken FToken;
  // Set once by the first failure; from then on the parsing methods unwind with nullptr.
  std::optional<TExpressionError> FError;
  QStringList FFields;
  // How many prefix operators, parentheses and argument lists are open at the moment. Some failure
  // paths return without lowering it, which does not matter because the parse is over by then.
  int FNesting = 0;
};

// A literal as the kind binds it: PostgreSQL prepares the statement before it sees the values,
// so a bound value carries its type in a cast.
QString BoundExpressionLiteral(const QVariant& value, TExpressionType type, TConnectionKind kind)
{
  // The other kinds take a plain question mark for every type.
  if (kind != TConnectionKind::PostgreSql)
    return u"?"_s;
  // Decided by the type of the value, not of the expression, since both whole and real numbers are
  // Number: 42 gives CAST(? AS BIGINT) and 4.5 gives CAST(? AS DOUBLE PRECISION).
  if (value.typeId() == QMetaType::LongLong)
    return u"CAST(? AS BIGINT)"_s;
  switch (type) {
  case TExpressionType::Number:
    return u"CAST(? AS DOUBLE PRECISION)"_s;
  case TExpressionType::Boolean:
    return u"CAST(? AS BOOLEAN)"_s;
  case TExpressionType::Date:
    return u"CAST(? AS DATE)"_s;
  default:
    return u"CAST(? AS TEXT)"_s;
  }
}

// ODBC connections share the SQLite templates. A kind added to the enumeration without a case here
// would get them as well.
QString ExpressionKindTemplate(const TExpressionFunction& function, TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::PostgreSql:
    return function.PostgreSql;
  case TConnectionKind::MySql:
    return function.MySql;
  case TConnectionKind::Sqlite:
  case TConnectionKind::Odbc:
    break;
  }
  return function.Sqlite;
}

// Compiles a checked tree for one kind. Each method returns SQL and bindings as a pair that must
// stay in step: the values stand in the order of their question marks. With SQLite and a field [a]
// whose SQL is a, the expression [a] + 1 becomes ((a) + ?) with the binding 1.
class TExpressionCompiler {
public:
  explicit TExpressionCompiler(TConnectionKind kind) : FKind(kind) {}

  std::pair<QString, QVariantList> Compile(const TExprNode& node) const
  {
    switch (node.Kind) {
    case TExprNode::TKind::Value:
      return {BoundExpressionLiteral(node.Value, node.Type, FKind), {node.Value}};
    case TExprNode::TKind::Parameter:
      // A parameter without a value is written as NULL and binds nothing, so its SQL has no
      // question mark to fill.
      if (!node.Value.isValid() || node.Value.isNull())
        return {u"NULL"_s, {}};
      return {BoundExpressionLiteral(node.Value, node.Type, FKind), {node.Value}};
    case TExprNode::TKind::Null:
      return {u"NULL"_s, {}};
    case TExprNode::TKind::Boolean:
      // Written directly into the SQL, as the text can only be one of these two words.
      return {node.Value.toBool() ? u"TRUE"_s : u"FALSE"_s, {}};
    case TExprNode::TKind::Field:
      // The parentheses keep the field's SQL together when it is itself an expression: with a + b
      // behind [x], [x] * 2 must multiply the whole sum.
      return {u"(%1)"_s.arg(node.Field.Sql), node.Field.Bindings};
    case TExprNode::TKind::Negate:
      return Expand(u"(-%1)"_s, node);
    case TExprNode::TKind::Not:
      return Expand(u"(NOT %1)"_s, node);
    case TExprNode::TKind::IsNull:
      return Expand(u"(%1 IS NULL)"_s, node);
    case TExprNode::TKind::IsNotNull:
      return Expand(u"(%1 IS NOT NULL)"_s, node);
    case TExprNode::TKind::Binary:
      return Binary(node);
    case TExprNode::TKind::Call:
      // Function was set by the parser for every Call node it returned, so it is not tested here.
      return Expand(ExpressionKindTemplate(*node.Function, FKind), node);
    }
    return {};
  }

private:
  // Division and & need SQL of their own on each kind; the remaining operators are written the
  // same on all of them.
  std::pair<QString, QVariantList> Binary(const TExprNode& node) const
  {
    if (node.Text == u"/") {
      // Always a division of real numbers, NULL for a divisor 0 on every kind.
      if (FKind == TConnectionKind::PostgreSql)
        return Expand(u"(CAST(%1 AS DOUBLE PRECISION) / NULLIF(%2, 0))"_s, node);
      // Multiplying by 1e0 turns the left side into a floating-point number, which does here what
      // the cast does for the other kinds. 7 / 2 thus gives 3.5, not the 3 of a whole-number
      // division.
      if (FKind == TConnectionKind::MySql)
        return Expand(u"((%1 * 1e0) / NULLIF(%2, 0))"_s, node);
      return Expand(u"(CAST(%1 AS REAL) / NULLIF(%2, 0))"_s, node);
    }
    if (node.Text == u"&")
      return Concatenation(node);
    QList<std::pair<QString, QVariantList>> operands = Operands(node);
    // PostgreSQL compares a date with a date only: a text beside a date is read as one.
    const TExpressionType left = node.Operands.front()->Type;
    const TExpressionType right = node.Operands.back()->Type;
    if (FKind == TConnectionKind::PostgreSql && (left == TExpressionType::Date || right == TExpressionType::Date)) {
      // Only the side typed as a text is wrapped; a date or a NULL stays as it is. For [day] >=
      // '2024-01-01' the right side becomes CAST(CAST(? AS TEXT) AS DATE).
      for (qsizetype i = 0; i < operands.size(); ++i)
        if (node.Operands[size_t(i)]->Type == TExpressionType::Text)
          operands[i].first = u"CAST(%1 AS DATE)"_s.arg(operands[i].first);
    }
    QString sql;
    QVariantList bindings;
    // The operator can be put into the pattern because it is one of the parser's own symbols or
    // keywords and holds no percent sign; the operands go in through the markers.
    ExpandSqlTemplate(u"(%1 "_s + node.Text + u" %2)"_s, operands, sql, bindings);
    return {sql, bindings};
  }

  // Compiles the operands in order, so the entry at index i fills the marker %(i + 1) of a
  // template.
  QList<std::pair<QString, QVariantList>> Operands(const TExprNode& node) const
  {
    QList<std::pair<QString, QVariantList>> operands;
    for (const TExprNodePtr& operand : node.Operands)
      operands.append(Compile(*operand));
    return operands;
  }

  // Both sides as texts, joined; NULL on either side gives NULL on every kind.
  std::pair<QString, QVariantList> Concatenation(const TExprNode& node) const
  {
    QList<std::pair<QString, QVariantList>> sides;
    for (const TExprNodePtr& operand : node.Operands) {
      auto side = Compile(*operand);
      // This covers operands of unknown type too, such as a bare NULL, so the join sees texts on
      // both sides.
      if (operand->Type != TExpressionType::Text) {
        const QString cast = FKind == TConnectionKind::MySql ? u"CAST(%1 AS CHAR)"_s : u"CAST(%1 AS TEXT)"_s;
        side.first = cast.arg(side.first);
      }
      sides.append(side);
    }
    QString sql;
    QVariantList bindings;
    // MySQL needs CONCAT because || is a logical OR there by default.
    ExpandSqlTemplate(FKind == TConnectionKind::MySql ? u"CONCAT(%1, %2)"_s : u"(%1 || %2)"_s, sides, sql, bindings);
    return {sql, bindings};
  }

  // Fills a template with the compiled operands. The outer parentheses make the result one
  // operand, whatever the template starts or ends with, so it can stand inside a larger
  // expression.
  std::pair<QString, QVariantList> Expand(const QString& pattern, const TExprNode& node) const
  {
    QString sql;
    QVariantList bindings;
    ExpandSqlTemplate(pattern, Operands(node), sql, bindings);
    return {u"(%1)"_s.arg(sql), bindings};
  }

  TConnectionKind FKind;
};

} // namespace

// Worded with its article so that it fits into the parser's messages after needs, must be or not.
QString ExpressionTypeText(TExpressionType type)
{
  switch (type) {
  case TExpressionType::Number:
    return u"a number"_s;
  case TExpressionType::Text:
    return u"a text"_s;
  case TExpressionType::Boolean:
    return u"a true or false value"_s;
  case TExpressionType::Date:
    return u"a date"_s;
  case TExpressionType::Any:
    break;
  }
  return u"any value"_s;
}

// The reverse of what the lexer does: a]b becomes [a]]b], which reads back as the field a]b. Text
// inserted into an expression has to go through here, or a closing bracket in a name would end the
// reference early.
QString FieldIdentifierText(const QString& name) { return u'[' + QString(name).replace(u"]"_s, u"]]"_s) + u']'; }

QString ParameterIdentifierText(const QString& name) { return u'{' + QString(name).replace(u"}"_s, u"}}"_s) + u'}'; }

// Replaces the text only when the whole of it is one parameter reference: {rate} gives the value,
// while {rate} % is returned unchanged, as is a reference to a name not in the list. A parameter
// without a valid value gives a null string.
QString ParameterSubstitutedText(const QString& text, const QList<TExpressionParameter>& parameters)
{
  if (!text.startsWith(u'{'))
    return text;
  for (const TExpressionParameter& parameter : parameters)
    if (ParameterIdentifierText(parameter.Name) == text)
      return parameter.Value.isValid() ? parameter.Value.toString() : QString();
  return text;
}

// The scope may give a more precise reason, but both a missing callback and an empty answer fall
// back to the general message.
QString NoFieldError(const TExpressionScope& scope, const QString& name)
{
  const QString reason = scope.NoFieldReason ? scope.NoFieldReason(name) : QString();
  return reason.isEmpty() ? u"unknown field '%1'"_s.arg(name) : reason;
}

// Built at the first call; the language guarantees that this happens once even with several
// threads. The vector is constant afterwards, so pointers to its rows stay valid until the program
// ends.
const std::vector<TExpressionFunction>& ExpressionFunctions()
{
  static const std::vector<TExpressionFunction> functions = MakeExpressionFunctions();
  return functions;
}

// Ignores case, so upper('a') finds UPPER. The row belongs to the table and must not be deleted;
// nullptr means there is no such function.
const TExpressionFunction* FindExpressionFunction(const QString& name)
{
  const std::vector<TExpressionFunction>& functions = ExpressionFunctions();
  const auto found = std::find_if(functions.begin(), functions.end(), [&](const TExpressionFunction& function) {
    return function.Name.compare(name, Qt::CaseInsensitive) == 0;
  });
  return found == functions.end() ? nullptr : &*found;
}

// Finds the parameters in FullName as pairs of start and length, for instance to mark them in an
// editor. LEFT(text, count) gives {5, 4} for text and {11, 5} for count.
QList<std::pair<qsizetype, qsizetype>> FunctionPlaceholders(const TExpressionFunction& function)
{
  QList<std::pair<qsizetype, qsizetype>> placeholders;
  const qsizetype open = function.FullName.indexOf(u'(');
  const qsizetype close = function.FullName.lastIndexOf(u')');
  // Without brackets, or with nothing between them, there are no placeholders.
  if (open < 0 || close <= open + 1)
    return placeholders;
  qsizetype start = open + 1;
  while (start < close) {
    qsizetype end = function.FullName.indexOf(u',', start);
    // The last parameter has no comma behind it and ends at the closing bracket.
    if (end < 0 || end > close)
      end = close;
    placeholders.append({start, end - start});
    start = end + 1;
    // Skips the blanks after a comma, so that the range covers the name alone.
    while (start < close && function.FullName.at(start) == u' ')
      ++start;
  }
  return placeholders;
}

QString TExpressionError::Text() const { return u"%1:%2: %3"_s.arg(Line).arg(Column).arg(Message); }

// The parser lives only for this call, so the text and the scope need not outlive it: the tree
// holds copies of the fields and values.
TParsedExpression ParseExpression(const QString& text, const TExpressionScope& scope)
{
  return TExpressionParser(text, scope).Parse();
}

// Nothing in the tree depends on the connection kind, so one parsed expression can be compiled for
// several kinds. On an error the SQL is empty and the message includes its line and column.
TCompiledExpression CompileParsedExpression(const TParsedExpression& parsed, TConnectionKind kind)
{
  if (parsed.Error || !parsed.Root)
    return {{}, {}, TExpressionType::Any, {}, parsed.Error ? parsed.Error->Text() : u"the expression is empty"_s};
  auto [sql, bindings] = TExpressionCompiler(kind).Compile(*parsed.Root);
  return {sql, bindings, parsed.Type, parsed.Fields, {}};
}

TCompiledExpression CompileExpression(const QString& text, const TExpressionScope& scope, TConnectionKind kind)
{
  return CompileParsedExpression(ParseExpression(text, scope), kind);
}

// Appends to sql and bindings and does not clear them. The pattern is walked once and inserted SQL
// is not scanned again, so a percent sign inside an argument cannot be taken for a marker. A
// marker used twice adds its bindings twice: the SQLite template of RIGHT names %1 two times, so
// RIGHT('Lyon', 2) binds 'Lyon', 'Lyon' and 2.
void ExpandSqlTemplate(const QString& pattern, const QList<std::pair<QString, QVariantList>>& arguments, QString& sql,
                       QVariantList& bindings)
{
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    // A marker has exactly one digit, so a template can reach nine arguments; %10 would be %1
    // followed by a 0.
    if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
      const qsizetype index = pattern.at(i + 1).digitValue() - 1;
      // %0 or a number beyond the arguments is no marker and is copied as it stands, like any
      // other percent sign.
      if (index >= 0 && index < arguments.size()) {
        sql += arguments.at(index).first;
        bindings += arguments.at(index).second;
        ++i;
        continue;
      }
    }
    sql += c;
  }
}

} // namespace Engine
