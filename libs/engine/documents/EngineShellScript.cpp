/*
 * Turns mongo shell text into BSON and BSON back into shell text, and answers an editor's
 * questions about a script without running it. Text to be read passes through a tokenizer into a
 * recursive value reader that holds one token ahead and appends values to a BSON document; the
 * rules for stages and pipelines are built on that reader. Faults travel as exceptions inside the
 * reader and become an error result in the public reading functions, which check that libbson is
 * loaded before they read a value. Writing walks BSON iterators and picks forms that keep a
 * value's type, such as NumberLong for 64-bit integers. The completion and variable functions use
 * the tokens alone and build no BSON.
 */
#include "documents/EngineShellScript.h"

#include "CodePageConversion.h"
#include "documents/EngineExtendedJson.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUuid>

#include "documents/EngineBson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {

// The document goes back through the same function table that made it. Null is let through, so
// calling the deleter directly on an empty pointer does nothing.
void TBsonFree::operator()(bson_t* document) const
{
  if (document)
    Bson().Destroy(document);
}

QString TShellScriptError::Text() const
{
  const QString place = u"line %1, column %2"_s.arg(Line).arg(Column);
  // Both texts go in with one arg call, which fills the places in a single pass, so a file name or
  // a message that itself contains %1 comes out unchanged.
  return File.isEmpty() ? u"%1: %2"_s.arg(place, Message) : u"%1, %2: %3"_s.arg(File, place, Message);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class TTokenKind { End, Identifier, String, Number, Regex, Punct };

// One lexical unit with its place in the source. Text is the decoded content and not the source
// spelling, so code that needs the extent in the script has to use the offsets.
struct TToken {
  TTokenKind Kind = TTokenKind::End;
  // The identifier, the number as written, the decoded string, the regular expression's pattern
  // or the punctuation character.
  QString Text;
  // The letters after a regular expression's closing slash, in the order written; empty for the
  // other kinds.
  QString Flags;
  // A half-open range of UTF-16 units in the script. It covers quotes and escapes: "a\n" as typed
  // spans 5 units although Text holds 2 characters.
  qsizetype Offset = 0;
  qsizetype EndOffset = 0;
  int Line = 1;
  int Column = 1;

  // The kind is tested along with the text, so a quoted "{" is not taken for an opening brace.
  bool Is(char16_t c) const { return Kind == TTokenKind::Punct && Text.size() == 1 && Text.front() == c; }
  bool IsWord(QStringView word) const { return Kind == TTokenKind::Identifier && Text == word; }
};

// Carries the place but not the source's name, which the tokenizer does not know;
// TValueReader::Advance adds it, and TokensBefore catches the error and merely stops.
struct TTokenError {
  int Line;
  int Column;
  QString Message;
};

// The dollar sign counts as a letter, which lets operator keys such as $match stand without
// quotes.
bool IsIdentifierStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool IsIdentifierPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Makes a single forward pass over the text. Each call of Next consumes one token, and once the
// text is used up further calls return End again.
class TShellTokenizer {
public:
  explicit TShellTokenizer(const QString& text) : FText(text) {}

  // Throws TTokenError for text that is no token: an open string, comment or regular expression,
  // or a character the shell does not know.
  TToken Next()
  {
    SkipSpaceAndComments();
    TToken token;
    // Taken after the skipping, so the token's place is its first character and not the space or
    // comment in front of it.
    token.Offset = FPos;
    token.Line = FLine;
    token.Column = FColumn;
    if (FPos < FText.size()) {
      const QChar c = Peek();
      if (IsIdentifierStart(c))
        ReadIdentifier(token);
      else if (c.isDigit() || (c == u'.' && Peek(1).isDigit()))
        ReadNumber(token);
      else if (c == u'"' || c == u'\'' || c == u'`')
        ReadString(token);
      else if (c == u'/' && FRegexAllowed)
        ReadRegex(token);
      else if (u"{}[]():,;.=+-*/!<>?&|%^~"_s.contains(c)) {
        // Operators come one character at a time, so => arrives as two tokens. Reading values
        // needs few of them, but the editor's functions have to get through whole scripts.
        token.Kind = TTokenKind::Punct;
        token.Text = QString(c);
        Advance();
      } else
        throw TTokenError{FLine, FColumn, u"unexpected character '%1'"_s.arg(c)};
    }
    token.EndOffset = FPos;
    // A slash opens a regular expression only after punctuation other than a closing bracket. In {
    // a: /x/ } the colon allows it; in total / 2 the name before the slash makes it a division
    // sign, which comes out as punctuation.
    FRegexAllowed = token.Kind == TTokenKind::Punct && !token.Is(u')') && !token.Is(u']') && !token.Is(u'}');
    return token;
  }

private:
  // Past the end this gives a null character, so looking ahead needs no bounds check. A NUL within
  // the text looks the same, which is why the loops test FPos as well.
  QChar Peek(qsizetype ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : QChar(); }

  // Needs FPos inside the text, since it looks at the character it passes. Line and column are
  // counted here and nowhere else, so moving FPos directly would put later error places wrong.
  void Advance()
  {
    if (FText[FPos] == u'\n') {
      ++FLine;
      FColumn = 1;
    } else
      ++FColumn;
    ++FPos;
  }

  void SkipSpaceAndComments()
  {
    while (FPos < FText.size()) {
      if (Peek().isSpace())
        Advance();
      else if (Peek() == u'/' && Peek(1) == u'/') {
        while (FPos < FText.size() && Peek() != u'\n')
          Advance();
      } else if (Peek() == u'/' && Peek(1) == u'*') {
        // The opening is remembered because the search for the end runs to the end of the text;
        // the error then points at the comment that was left open.
        const int line = FLine, column = FColumn;
        // Both opening characters are passed before the search starts. Otherwise the star of the
        // opening could pair with a slash right after it and close the comment at once.
        Advance();
        Advance();
        while (FPos < FText.size() && !(Peek() == u'*' && Peek(1) == u'/'))
          Advance();
        if (FPos >= FText.size())
          throw TTokenError{line, column, u"a comment is not closed"_s};
        Advance();
        Advance();
      } else
        return;
    }
  }

  void ReadIdentifier(TToken& token)
  {
    token.Kind = TTokenKind::Identifier;
    while (FPos < FText.size() && IsIdentifierPart(Peek())) {
      token.Text += Peek();
      Advance();
    }
  }

  // Takes letters and digits greedily and leaves the judgement to the conversion later. 12abc
  // therefore becomes one token that fails as a number, rather than a 12 followed by a name.
  void ReadNumber(TToken& token)
  {
    token.Kind = TTokenKind::Number;
    // In 0x1E+5 the E is a digit, so the token ends before the sign; in 1E+5 the sign belongs to
    // the exponent and is kept.
    const bool prefixed = Peek() == u'0' && u"xXoObB"_s.contains(Peek(1));
    while (FPos < FText.size()) {
      const QChar c = Peek();
      const bool exponentSign =
        !prefixed && (c == u'+' || c == u'-') && !token.Text.isEmpty() && (token.Text.back() == u'e' || token.Text.back() == u'E');
      if (!(c.isLetterOrNumber() || c == u'.' || exponentSign))
        break;
      token.Text += c;
      Advance();
    }
  }

  // Reads exactly the given count of digits and leaves the position behind them. For \x41 the
  // value goes from 4 to 4 * 16 + 1 = 65, the letter A.
  uint HexValue(int digits)
  {
    uint value = 0;
    for (int i = 0; i < digits; ++i) {
      const int digit = QStringView(u"0123456789abcdef").indexOf(Peek().toLower());
      if (FPos >= FText.size() || digit < 0)
        throw TTokenError{FLine, FColumn, u"a \\x or \\u escape needs hexadecimal digits"_s};
      value = value * 16 + uint(digit);
      Advance();
    }
    return value;
  }

  void ReadEscape(QString& text)
  {
    Advance();
    // A backslash at the very end adds nothing; ReadString then finds no closing quote and reports
    // the string as open.
    if (FPos >= FText.size())
      return;
    const QChar c = Peek();
    // The form with four digits appends one UTF-16 unit, so a character beyond FFFF can be written
    // as two such escapes in a row, which form its surrogate pair.
    if (c == u'x' || c == u'u') {
      Advance();
      if (c == u'u' && Peek() == u'{') {
        Advance();
        uint value = 0;
        while (FPos < FText.size() && Peek() != u'}')
          value = value * 16 + HexValue(1);
        Advance();
        text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&value), 1);
      } else
        text += QChar(char16_t(HexValue(c == u'x' ? 2 : 4)));
      return;
    }
    // The letter's index in the first text picks the character in the second, so both must keep
    // the same order and length: t is at index 2, and so is the tab.
    static const QString from = u"nrtbfv0"_s;
    static const QString to = u"\n\r\t\b\f\v"_s + QChar(u'\0');
    if (const qsizetype i = from.indexOf(c); i >= 0)
      text += to[i];
    else if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      // A line continuation: the backslash and the line break are no part of the text.
      if (c == u'\r' && Peek(1) == u'\n')
        Advance();
    } else
      text += c;
    // Passes the character after the backslash. For a line break of \r\n the \r has already been
    // passed, so this step takes the \n.
    Advance();
  }

  // A line break ends the search for quotes and apostrophes, which then counts as an open string;
  // between backticks the text may run over several lines. The error is placed at the opening
  // quote, not where the search gave up.
  void ReadString(TToken& token)
  {
    token.Kind = TTokenKind::String;
    const QChar quote = Peek();
    Advance();
    while (FPos < FText.size() && Peek() != quote) {
      if (Peek() == u'\\')
        ReadEscape(token.Text);
      else if (Peek() == u'\n' && quote != u'`')
        break;
      else {
        token.Text += Peek();
        Advance();
      }
    }
    if (FPos >= FText.size() || Peek() != quote)
      throw TTokenError{token.Line, token.Column, u"a string is not closed"_s};
    Advance();
  }

  // The pattern keeps its escapes except that of the delimiter: /a\/b/ is the pattern a/b.
  void ReadRegex(TToken& token)
  {
    token.Kind = TTokenKind::Regex;
    Advance();
    // Inside square brackets a slash is an ordinary character: /[/]/ is the pattern [/].
    bool inClass = false;
    while (FPos < FText.size() && Peek() != u'\n' && (inClass || Peek() != u'/')) {
      // The character after a backslash is taken without the bracket tests, so \[ opens no class.
      // A doubled backslash is consumed as a pair, so its second half cannot escape what follows.
      if (Peek() == u'\\' && Peek(1) != u'\n' && FPos + 1 < FText.size()) {
        Advance();
        if (Peek() != u'/')
          token.Text += u'\\';
      } else if (Peek() == u'[')
        inClass = true;
      else if (Peek() == u']')
        inClass = false;
      token.Text += Peek();
      Advance();
    }
    if (FPos >= FText.size() || Peek() != u'/')
      throw TTokenError{token.Line, token.Column, u"a regular expression is not closed"_s};
    Advance();
    while (FPos < FText.size() && IsIdentifierPart(Peek())) {
      token.Flags += Peek();
      Advance();
    }
  }

  // A reference and not a copy: the caller's string must outlive the tokenizer.
  const QString& FText;
  qsizetype FPos = 0;
  int FLine = 1;
  int FColumn = 1;
  // Starts as true because a text may consist of nothing but a regular expression.
  bool FRegexAllowed = true;
};

// ---------------------------------------------------------------------------------------------
// Reading values

std::optional<QDateTime> ParseIsoDate(const QString& text)
{
  // An offset in the text is respected: 12:00 at +02:00 is 10:00 UTC. Without one, the date and
  // clock time are carried over unchanged into UTC, so the result does not depend on the machine's
  // time zone.
  for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
    QDateTime value = QDateTime::fromString(text, format);
    if (value.isValid()) {
      // A time without an offset is UTC, as the shell reads it.
      if (value.timeSpec() == Qt::LocalTime)
        value = QDateTime(value.date(), value.time(), QTimeZone::utc());
      return value;
    }
  }
  // What was not taken above may still be a date alone, which stands for midnight UTC.
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid())
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
  return std::nullopt;
}

// BSON keeps a regular expression's options in alphabetical order, so the flags mi are stored as
// im. The text is taken by value, so the sorting leaves the caller's copy alone.
QString SortedFlags(QString flags)
{
  std::sort(flags.begin(), flags.end());
  return flags;
}

// A recursive descent reader with one token of lookahead. FToken is the first token not yet
// consumed: a reading method starts with its first token there and leaves the one behind its
// value. Faults of the text leave as TShellScriptError.
class TValueReader {
public:
  // Reads the first token right away, so construction can already throw. The text must outlive the
  // reader, because the tokenizer only refers to it.
  TValueReader(const QString& text, const QString& source) : FTokens(text), FSource(source) { Advance(); }

  const TToken& Token() const { return FToken; }

  [[noreturn]] void Fail(const TToken& at, const QString& message) const
  {
    throw TShellScriptError{FSource, at.Line, at.Column, message};
  }

  // Turns the tokenizer's error into the one callers catch by adding the source's name. When that
  // happens, FToken still holds the previous token.
  void Advance()
  {
    try {
      FToken = FTokens.Next();
    } catch (const TTokenError& error) {
      throw TShellScriptError{FSource, error.Line, error.Column, error.Message};
    }
  }

  void Expect(char16_t c)
  {
    if (!FToken.Is(c))
      Fail(FToken, u"expected '%1'"_s.arg(QChar(c)));
    Advance();
  }

  bool Skip(char16_t c)
  {
    if (!FToken.Is(c))
      return false;
    Advance();
    return true;
  }

  QString ReadStringArgument(const QString& what)
  {
    if (FToken.Kind != TTokenKind::String)
      Fail(FToken, u"expected %1 as a quoted text"_s.arg(what));
    QString text = FToken.Text;
    Advance();
    return text;
  }

  // A number (with its sign) or a quoted text, as written.
  QString ReadScalarArgument(const QString& what)
  {
    if (FToken.Kind == TTokenKind::String)
      return ReadStringArgument(what);
    QString sign;
    if (FToken.Is(u'-') || FToken.Is(u'+')) {
      sign = FToken.Text;
      Advance();
    }
    if (FToken.Kind != TTokenKind::Number)
      Fail(FToken, u"expected %1 as a number or a quoted text"_s.arg(what));
    // The sign is joined to the digits before any conversion. That lets -9223372036854775808
    // through, whose digits without the sign do not fit 64 bits.
    QString text = sign + FToken.Text;
    Advance();
    return text;
  }

  // The date an Extended JSON wrapper of one member stands for, as mongosh's EJSON reads it:
  // {$date: "2024-02-29T12:00:00+02:00"}, {$date: 1709208000000}, {$date: {$numberLong: "..."}}.
  std::optional<int64_t> ExtendedDate(const bson_t* document, const TToken& at) const
  {
    bson_iter_t it;
    // No result means an ordinary document, which the caller stores as written. A second member is
    // enough for that: { $date: 1, x: 2 } stays a document.
    if (Bson().CountKeys(document) != 1 || !Bson().IterInitFind(&it, document, "$date"))
      return std::nullopt;
    if (BsonHolds(&it, BSON_TYPE_UTF8)) {
      const std::string text = Bson().IterUtf8(&it, nullptr);
      if (const std::optional<int64_t> date = Docs::ReadDateText(text))
        return date;
      // A text under $date that cannot be read as a date is a fault, placed at the wrapper's
      // opening brace. Values of other unexpected types fall through and leave an ordinary
      // document.
      Fail(at, Docs::UnreadDateMessage(text));
    }
    if (BsonHolds(&it, BSON_TYPE_INT32) || BsonHolds(&it, BSON_TYPE_INT64))
      return Bson().IterAsInt64(&it);
    bson_iter_t inner;
    if (BsonHolds(&it, BSON_TYPE_DOCUMENT) && Bson().IterRecurse(&it, &inner) &&
        Bson().IterFind(&inner, "$numberLong") && BsonHolds(&inner, BSON_TYPE_UTF8)) {
      bool ok = false;
      const qlonglong milliseconds = QString::fromUtf8(Bson().IterUtf8(&inner, nullptr)).toLongLong(&ok);
      if (ok)
        return milliseconds;
    }
    return std::nullopt;
  }

  // The members of a document whose opening brace is the current token.
  void ReadMembers(bson_t* document)
  {
    Expect(u'{');
    // After a value the closing brace is left for this test, while a comma is consumed below; a
    // comma before the closing brace is therefore accepted, as in { a: 1, }.
    while (!Skip(u'}')) {
      if (FToken.Kind != TTokenKind::Identifier && FToken.Kind != TTokenKind::String &&
          FToken.Kind != TTokenKind::Number)
        Fail(FToken, u"expected a key or '}'"_s);
      // The three kinds of key give their text alike, so a and "a" name the same member and the
      // number 1 gives the key "1". A repeated key is appended again and does not replace the
      // first.
      const QByteArray key = FToken.Text.toUtf8();
      Advance();
      Expect(u':');
      AppendValue(document, key);
      if (!FToken.Is(u'}') && !Skip(u','))
        Fail(FToken, u"expected ',' or '}'"_s);
    }
  }

  void AppendValue(bson_t* to, const QByteArray& key)
  {
    // Copied, because reading nested values moves FToken on while the start is still needed to
    // choose the branch and to place errors.
    const TToken start = FToken;
    const char* k = key.constData();
    const int length = int(key.size());
    if (start.Is(u'{')) {
      // Built on its own first, as it becomes clear only after its last member whether it is a
      // date wrapper: { $date: 0 } must end up as one date and not as a nested document.
      bson_t child;
      Bson().Init(&child);
      ReadMembers(&child);
      if (const std::optional<int64_t> date = ExtendedDate(&child, start))
        Bson().AppendDateTime(to, k, length, *date);
      else
        Bson().AppendDocument(to, k, length, &child);
      Bson().Destroy(&child);
    } else if (start.Is(u'[')) {
      bson_t child;
      // The array is written in place inside the target, so nothing else may be appended to the
      // target until AppendArrayEnd has closed it.
      Bson().AppendArrayBegin(to, k, length, &child);
      Advance();
      // BSON arrays are documents with the keys "0", "1" and so on. A comma before the closing
      // bracket is accepted, but an empty place as in [1,,2] fails, since a comma starts no value.
      for (int index = 0; !Skip(u']'); ++index) {
        AppendValue(&child, QByteArray::number(index));
        if (!FToken.Is(u']') && !Skip(u','))
          Fail(FToken, u"expected ',' or ']'"_s);
      }
      Bson().AppendArrayEnd(to, &child);
    } else if (start.Kind == TTokenKind::String) {
      const QByteArray text = start.Text.toUtf8();
      Bson().AppendUtf8(to, k, length, text.constData(), int(text.size()));
      Advance();
    } else if (start.Kind == TTokenKind::Number || start.Is(u'-') || start.Is(u'+'))
      AppendNumber(to, key);
    else if (start.Kind == TTokenKind::Regex) {
      AppendRegex(to, key, start.Text, start.Flags);
      Advance();
    } else if (start.Kind == TTokenKind::Identifier)
      AppendNamedValue(to, key);
    else
      Fail(start, u"expected a value"_s);
  }

private:
  void AppendNumber(bson_t* to, const QByteArray& key)
  {
    const TToken start = FToken;
    bool negative = false;
    if (FToken.Is(u'-') || FToken.Is(u'+')) {
      negative = FToken.Is(u'-');
      Advance();
    }
    const char* k = key.constData();
    if (FToken.IsWord(u"Infinity")) {
      Bson().AppendDouble(to, k, int(key.size()), negative ? -HUGE_VAL : HUGE_VAL);
      Advance();
      return;
    }
    if (FToken.Kind != TTokenKind::Number)
      Fail(FToken, u"expected a number"_s);
    const QString text = FToken.Text;
    Advance();
    bool ok = false;
    // These forms are converted without their sign, which is applied afterwards: -0b101 is read as
    // 5 and stored as -5. They are handled first because the E in a hexadecimal number would
    // otherwise look like an exponent.
    if (text.size() > 2 && text[0] == u'0' && u"xXoObB"_s.contains(text[1])) {
      const int base = text[1].toLower() == u'x' ? 16 : text[1].toLower() == u'o' ? 8 : 2;
      const qlonglong value = text.mid(2).toLongLong(&ok, base);
      if (!ok)
        Fail(start, u"%1 is not a number"_s.arg(text));
      AppendInteger(to, key, negative ? -value : value);
      return;
    }
    if (!text.contains(u'.') && !text.contains(u'e', Qt::CaseInsensitive)) {
      // Converted together with the sign, so the smallest 64-bit value fits. A whole number too
      // large for 64 bits is no fault here but goes on to the double below, as 9223372036854775808
      // does.
      const qlonglong value = (negative ? u"-"_s + text : text).toLongLong(&ok);
      if (ok) {
        AppendInteger(to, key, value);
        return;
      }
    }
    // Reached by numbers with a point or an exponent too, so 5.0 and 1e3 become doubles although
    // their values are whole.
    const double value = text.toDouble(&ok);
    if (!ok)
      Fail(start, u"%1 is not a number"_s.arg(text));
    Bson().AppendDouble(to, k, int(key.size()), negative ? -value : value);
  }

  // Takes the smallest type that holds the value: 2147483647 is stored in 32 bits, 2147483648 in
  // 64. A 64-bit type for a small value has to be asked for with NumberLong.
  static void AppendInteger(bson_t* to, const QByteArray& key, qlonglong value)
  {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
      Bson().AppendInt32(to, key.constData(), int(key.size()), int32_t(value));
    else
      Bson().AppendInt64(to, key.constData(), int(key.size()), value);
  }

  static void AppendRegex(bson_t* to, const QByteArray& key, const QString& pattern, const QString& flags)
  {
    // The length -1 tells libbson that the pattern ends at its NUL. The temporary byte arrays live
    // until the whole call is done, so the pointers stay valid during it.
    Bson().AppendRegexWLen(to, key.constData(), int(key.size()), pattern.toUtf8().constData(), -1,
                           SortedFlags(flags).toUtf8().constData());
  }

  // Words that are values by themselves share the Advance at the end; the branches that return
  // early have already moved past their text. The word undefined is stored as null, so BSON's
  // undefined, which FormatScalar writes by that word, comes back as null.
  void AppendNamedValue(bson_t* to, const QByteArray& key)
  {
    const char* k = key.constData();
    const int length = int(key.size());
    const QString name = FToken.Text;
    if (name == u"true" || name == u"false")
      Bson().AppendBool(to, k, length, name == u"true");
    else if (name == u"null" || name == u"undefined")
      Bson().AppendNull(to, k, length);
    else if (name == u"NaN")
      Bson().AppendDouble(to, k, length, std::numeric_limits<double>::quiet_NaN());
    else if (name == u"Infinity")
      Bson().AppendDouble(to, k, length, HUGE_VAL);
    else if (name == u"MinKey" || name == u"MaxKey") {
      Advance();
      if (Skip(u'('))
        Expect(u')');
      name == u"MinKey" ? Bson().AppendMinkey(to, k, length) : Bson().AppendMaxkey(to, k, length);
      return;
    } else {
      // The word new makes no difference: new Date(0) and Date(0) give the same value.
      // AppendConstructed checks that a name follows it.
      if (name == u"new")
        Advance();
      AppendConstructed(to, key);
      return;
    }
    Advance();
  }

  // A value made by one of the shell's constructors: Name(arguments).
  void AppendConstructed(bson_t* to, const QByteArray& key)
  {
    const TToken start = FToken;
    if (start.Kind != TTokenKind::Identifier)
      Fail(start, u"expected a value"_s);
    const QString name = start.Text;
    Advance();
    // A bare word that is no known value ends here too, so the error points at the word and not at
    // what follows it.
    if (!FToken.Is(u'('))
      Fail(start, u"unknown name %1"_s.arg(name));
    Advance();
    const char* k = key.constData();
    const int length = int(key.size());
    if (name == u"ObjectId") {
      bson_oid_t oid;
      // With no argument a fresh identifier is made, so reading the same text twice gives
      // different values. Date() and UUID() behave the same way, with the current time and a
      // random UUID.
      if (FToken.Is(u')'))
        Bson().OidInit(&oid, nullptr);
      else {
        const TToken at = FToken;
        const QByteArray hex = ReadStringArgument(u"the identifier"_s).toLatin1();
        // OidInitFromString is given no length, so text of any other length has to be stopped
        // before that call.
        if (!Bson().OidIsValid(hex.constData(), size_t(hex.size())) || hex.size() != 24)
          Fail(at, u"an ObjectId takes 24 hexadecimal digits"_s);
        Bson().OidInitFromString(&oid, hex.constData());
      }
      Bson().AppendOid(to, k, length, &oid);
    } else if (name == u"ISODate" || name == u"Date") {
      int64_t milliseconds = QDateTime::currentMSecsSinceEpoch();
      if (!FToken.Is(u')')) {
        const TToken at = FToken;
        const QString text = ReadScalarArgument(u"the date"_s);
        bool ok = false;
        // The first token decides the meaning: Date("2024-02-29") is parsed as a date, Date(-1000)
        // is one second before 1970. A quoted number is not taken as milliseconds. The 0 is just a
        // filler that the parsed date replaces.
        milliseconds = at.Kind == TTokenKind::String ? 0 : text.toLongLong(&ok);
        if (at.Kind == TTokenKind::String) {
          const std::optional<QDateTime> date = ParseIsoDate(text);
          if (!date)
            Fail(at, u"%1 is not an ISO date"_s.arg(text));
          milliseconds = date->toMSecsSinceEpoch();
        } else if (!ok)
          Fail(at, u"%1 is not a number of milliseconds"_s.arg(text));
      }
      Bson().AppendDateTime(to, k, length, milliseconds);
    } else if (name == u"NumberLong" || name == u"Long" || name == u"NumberInt" || name == u"Int32") {
      const TToken at = FToken;
      const QString text = ReadScalarArgument(u"the number"_s);
      bool ok = false;
      const qlonglong value = text.toLongLong(&ok);
      const bool isInt = name == u"NumberInt" || name == u"Int32";
      // The cast keeps the low 32 bits, so a value outside the range changes: 2147483648 becomes
      // -2147483648, differs and is refused.
      if (!ok || (isInt && value != int32_t(value)))
        Fail(at, u"%1 is not a %2-bit integer"_s.arg(text).arg(isInt ? 32 : 64));
      isInt ? Bson().AppendInt32(to, k, length, int32_t(value)) : Bson().AppendInt64(to, k, length, value);
    } else if (name == u"NumberDecimal" || name == u"Decimal128") {
      const TToken at = FToken;
      const QByteArray text = ReadScalarArgument(u"the number"_s).toUtf8();
      bson_decimal128_t value;
      // Read from the characters as written, with or without quotes, so 0.1 does not pass through
      // a double and pick up its rounding.
      if (!Bson().Decimal128FromString(text.constData(), &value))
        Fail(at, u"%1 is not a decimal number"_s.arg(QString::fromUtf8(text)));
      Bson().AppendDecimal128(to, k, length, &value);
    } else if (name == u"Double") {
      const TToken at = FToken;
      const QString text = ReadScalarArgument(u"the number"_s);
      bool ok = false;
      const double value = text.toDouble(&ok);
      if (!ok)
        Fail(at, u"%1 is not a number"_s.arg(text));
      Bson().AppendDouble(to, k, length, value);
    } else if (name == u"Timestamp")
      AppendTimestamp(to, key);
    else if (name == u"BinData") {
      const TToken at = FToken;
      bool ok = false;
      const int subtype = ReadScalarArgument(u"the subtype"_s).toInt(&ok);
      Expect(u',');
      // With this option a character outside the base64 alphabet makes the result fail. By default
      // Qt skips such characters, which would store other bytes than were meant.
      const auto bytes = QByteArray::fromBase64Encoding(ReadStringArgument(u"the data"_s).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
      if (!ok || subtype < 0 || subtype > 255 || !bytes)
        Fail(at, u"BinData takes a subtype from 0 to 255 and base64 data"_s);
      Bson().AppendBinary(to, k, length, bson_subtype_t(subtype),
                          reinterpret_cast<const uint8_t*>(bytes.decoded.constData()), uint32_t(bytes.decoded.size()));
    } else if (name == u"UUID") {
      QUuid uuid = QUuid::createUuid();
      if (!FToken.Is(u')')) {
        const TToken at = FToken;
        const QString text = ReadStringArgument(u"the UUID"_s);
        // QUuid::fromString needs the hyphens in their places. 32 digits without them are turned
        // into 16 bytes directly; if some are not hexadecimal, fewer bytes result and the UUID
        // stays null.
        const QString digits = QString(text).remove(u'-');
        uuid = QUuid::fromString(text);
        if (uuid.isNull() && digits.size() == 32)
          uuid = QUuid::fromRfc4122(QByteArray::fromHex(digits.toLatin1()));
        if (uuid.isNull())
          Fail(at, u"%1 is not a UUID"_s.arg(text));
      }
      // These bytes are in the order of the written digits, which is the order FormatBinary
      // expects when it turns them back into text.
      const QByteArray bytes = uuid.toRfc4122();
      Bson().AppendBinary(to, k, length, BSON_SUBTYPE_UUID, reinterpret_cast<const uint8_t*>(bytes.constData()), 16);
    } else if (name == u"RegExp") {
      const QString pattern = ReadStringArgument(u"the pattern"_s);
      QString flags;
      if (Skip(u','))
        flags = ReadStringArgument(u"the flags"_s);
      AppendRegex(to, key, pattern, flags);
    } else if (name == u"Code") {
      Bson().AppendCode(to, k, length, ReadStringArgument(u"the code"_s).toUtf8().constData());
    } else
      Fail(start, u"unknown name %1"_s.arg(name));
    // The branches above stop in front of the closing parenthesis, so this one check also refuses
    // surplus arguments.
    Expect(u')');
  }

  // Timestamp(t, i) or Timestamp({ t: ..., i: ... }).
  void AppendTimestamp(bson_t* to, const QByteArray& key)
  {
    const TToken at = FToken;
    qlonglong seconds = 0, increment = 0;
    bool ok = true;
    // The object form is read as an ordinary document into a temporary, so t and i may come in
    // either order. A missing part stays 0, and another key or a value that is no number is
    // refused.
    if (FToken.Is(u'{')) {
      bson_t parts = BSON_INITIALIZER;
      ReadMembers(&parts);
      bson_iter_t it;
      for (Bson().IterInit(&it, &parts); Bson().IterNext(&it);) {
        const QByteArray name = Bson().IterKey(&it);
        if ((name == "t" || name == "i") && BsonHoldsNumber(&it))
          (name == "t" ? seconds : increment) = Bson().IterAsInt64(&it);
        else
          ok = false;
      }
      Bson().Destroy(&parts);
    } else {
      bool secondsOk = false, incrementOk = false;
      seconds = ReadScalarArgument(u"the seconds"_s).toLongLong(&secondsOk);
      Expect(u',');
      increment = ReadScalarArgument(u"the increment"_s).toLongLong(&incrementOk);
      ok = secondsOk && incrementOk;
    }
    // Tested while the values still have 64 bits; after the narrowing below, 4294967296 would have
    // silently become 0.
    const auto inRange = [](qlonglong value) { return value >= 0 && value <= std::numeric_limits<uint32_t>::max(); };
    if (!ok || !inRange(seconds) || !inRange(increment))
      Fail(at, u"a Timestamp takes seconds t and an increment i, both from 0 to 4294967295"_s);
    Bson().AppendTimestamp(to, key.constData(), int(key.size()), uint32_t(seconds), uint32_t(increment));
  }

  TShellTokenizer FTokens;
  QString FSource;
  TToken FToken;
};

// A stage is a document of exactly one member whose key is an operator.
TBsonDocument ReadStageDocument(TValueReader& reader)
{
  const TToken at = reader.Token();
  if (!at.Is(u'{'))
    reader.Fail(at, u"expected a stage: a document such as { $match: { ... } }"_s);
  TBsonDocument stage(Bson().New());
  reader.ReadMembers(stage.get());
  bson_iter_t it;
  // IterNext has to succeed before the key can be read, so the order of the tests matters. An
  // empty key is refused too, as its first character is the terminating NUL.
  if (Bson().CountKeys(stage.get()) != 1 || !Bson().IterInit(&it, stage.get()) || !Bson().IterNext(&it) ||
      Bson().IterKey(&it)[0] != '$')
    reader.Fail(at, u"a stage has exactly one operator, such as { $match: { ... } }"_s);
  return stage;
}

std::vector<TBsonDocument> ReadStages(TValueReader& reader)
{
  // An empty list is valid and gives no stages.
  std::vector<TBsonDocument> stages;
  reader.Expect(u'[');
  while (!reader.Skip(u']')) {
    stages.push_back(ReadStageDocument(reader));
    if (!reader.Token().Is(u']') && !reader.Skip(u','))
      reader.Fail(reader.Token(), u"expected ',' or ']'"_s);
  }
  return stages;
}

QString ReadIdentifierOrString(TValueReader& reader, const QString& what)
{
  if (reader.Token().Kind != TTokenKind::Identifier && reader.Token().Kind != TTokenKind::String)
    reader.Fail(reader.Token(), u"expected %1"_s.arg(what));
  QString text = reader.Token().Text;
  reader.Advance();
  return text;
}

// db, then getSiblingDB("d"), getCollection("c"), .c or ["c"] up to .aggregate; the name of the
// collection.
QString ReadCollectionChain(TValueReader& reader)
{
  if (!reader.Token().IsWord(u"db"))
    reader.Fail(reader.Token(), u"expected db.getCollection(\"name\").aggregate([...])"_s);
  reader.Advance();
  QString collection;
  // Goes through the chain link by link and remembers the name so far. Plain names after the first
  // are joined with dots, so db.orders.archive.aggregate([]) names the collection orders.archive,
  // while ["c"] and getCollection replace what was gathered.
  for (;;) {
    if (reader.Skip(u'[')) {
      collection = reader.ReadStringArgument(u"the collection's name"_s);
      reader.Expect(u']');
      continue;
    }
    if (!reader.Skip(u'.'))
      reader.Fail(reader.Token(), u"expected .aggregate([...])"_s);
    const TToken member = reader.Token();
    if (member.Kind != TTokenKind::Identifier)
      reader.Fail(member, u"expected a name after '.'"_s);
    reader.Advance();
    // The word counts as the method only when a parenthesis follows, so a collection may itself be
    // called aggregate. The parenthesis is left unread for ReadPipeline.
    if (member.Text == u"aggregate" && reader.Token().Is(u'(')) {
      if (collection.isEmpty())
        reader.Fail(member, u"the pipeline names no collection"_s);
      return collection;
    }
    // The database name given to getSiblingDB is read and dropped, since just the collection is
    // returned.
    if ((member.Text == u"getCollection" || member.Text == u"getSiblingDB") && reader.Skip(u'(')) {
      const QString name = reader.ReadStringArgument(u"a name"_s);
      reader.Expect(u')');
      if (member.Text == u"getCollection")
        collection = name;
    } else
      collection = collection.isEmpty() ? member.Text : collection + u'.' + member.Text;
  }
}

TShellPipeline ReadPipeline(TValueReader& reader)
{
  // Leading use commands are accepted so that a whole saved script can be read; the database name
  // has no place in the result.
  while (reader.Token().IsWord(u"use")) {
    reader.Advance();
    ReadIdentifierOrString(reader, u"a database name after use"_s);
    reader.Skip(u';');
  }
  TShellPipeline pipeline;
  // A bare array of stages is accepted as well; the pipeline's collection is then not set.
  if (reader.Token().Is(u'['))
    pipeline.Stages = ReadStages(reader);
  else {
    pipeline.Collection = ReadCollectionChain(reader);
    reader.Expect(u'(');
    pipeline.Stages = ReadStages(reader);
    if (reader.Skip(u',') && !reader.Token().Is(u')')) {
      // The options after the stages are read to check their syntax and to get past them, then
      // thrown away; the result does not carry them.
      bson_t options = BSON_INITIALIZER;
      reader.AppendValue(&options, "options"_ba);
      Bson().Destroy(&options);
      reader.Skip(u',');
    }
    reader.Expect(u')');
  }
  reader.Skip(u';');
  if (reader.Token().Kind != TTokenKind::End)
    reader.Fail(reader.Token(), u"expected the end of the script after the pipeline"_s);
  return pipeline;
}

// ---------------------------------------------------------------------------------------------
// Writing values

bool IsPlainKey(QStringView key)
{
  // Stricter than the tokenizer, which also takes letters beyond ASCII: such keys are written in
  // quotes. So $match stays bare, while a.b, 1a and the empty key are quoted.
  if (key.isEmpty() || !(key.front().isLetter() || key.front() == u'_' || key.front() == u'$'))
    return false;
  return std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 128 && IsIdentifierPart(c); }) &&
         key.front().unicode() < 128;
}

QString Quoted(QStringView text)
{
  QString out = u"\""_s;
  for (const QChar c : text) {
    switch (c.unicode()) {
    case u'"': out += u"\\\""_s; break;
    case u'\\': out += u"\\\\"_s; break;
    case u'\n': out += u"\\n"_s; break;
    case u'\r': out += u"\\r"_s; break;
    case u'\t': out += u"\\t"_s; break;
    case u'\b': out += u"\\b"_s; break;
    case u'\f': out += u"\\f"_s; break;
    default:
      if (c.unicode() < 0x20 || c == u'\u2028' || c == u'\u2029')
        out += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
      else
        out += c;
    }
  }
  return out + u'"';
}

// Takes the length from BSON instead of searching for a NUL, as BSON strings may contain one.
QString Utf8(const char* text, uint32_t length) { return QString::fromUtf8(text, qsizetype(length)); }

QString FormatDouble(double value)
{
  if (std::isnan(value))
    return u"NaN"_s;
  if (std::isinf(value))
    return value > 0 ? u"Infinity"_s : u"-Infinity"_s;
  // to_chars writes the shortest digits that read back as the same double. That takes at most 24
  // characters, so the buffer is large enough.
  char buffer[32];
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  // A double stays a double when read back: 5 would be an integer.
  if (!text.contains(u'.') && !text.contains(u'e'))
    text += u".0"_s;
  return text;
}

QString FormatDate(int64_t milliseconds)
{
  // Qt::UTC writes the zone as "Z", as the shell does; a UTC time zone would write "+00:00".
  const QDateTime date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
  // ISO text has four digits for the year, so dates outside that range are written as
  // milliseconds, which the Date constructor reads back.
  if (date.date().year() < 1 || date.date().year() > 9999)
    return u"new Date(%1)"_s.arg(milliseconds);
  return u"ISODate(\"%1\")"_s.arg(date.toString(Qt::ISODateWithMs));
}

QString FormatRegex(const QString& pattern, const QString& flags)
{
  // An empty pattern between slashes would start a comment, and a literal cannot contain a line
  // break, so these go through the constructor with quoted text.
  if (pattern.isEmpty() || pattern.contains(u'\n') || pattern.contains(u'\r'))
    return u"RegExp(%1, %2)"_s.arg(Quoted(pattern), Quoted(flags));
  QString out = u"/"_s;
  // Counts the backslashes directly in front of the current character. With an even count they
  // escape each other and a slash still needs its own: a/b is written as a\/b. With an odd count
  // the slash is already escaped.
  int backslashes = 0;
  for (const QChar c : pattern) {
    if (c == u'/' && backslashes % 2 == 0)
      out += u'\\';
    backslashes = c == u'\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out + u'/' + flags;
}

// The value as the canonical Extended JSON mongosh also reads, for types the shell has no
// constructor for.
QString FormatExtendedJson(const bson_iter_t* it)
{
  // libbson converts whole documents, so the value is wrapped under a short key and cut out again.
  // The first colon belongs to that key; after it the wrapper's closing brace is the last
  // character to drop.
  bson_t holder = BSON_INITIALIZER;
  Bson().AppendIter(&holder, "v", 1, it);
  size_t length = 0;
  char* json = Bson().AsCanonicalExtendedJson(&holder, &length);
  QString text = QString::fromUtf8(json, qsizetype(length));
  Bson().Free(json);
  Bson().Destroy(&holder);
  const qsizetype colon = text.indexOf(u':');
  return text.mid(colon + 1).chopped(1).trimmed();
}

QString FormatBinary(const bson_iter_t* it)
{
  bson_subtype_t subtype;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  Bson().IterBinary(it, &subtype, &length, &data);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(length));
  // The subtype alone is not enough: data marked as a UUID but of another length is written as
  // BinData and keeps its bytes.
  if (subtype == BSON_SUBTYPE_UUID && length == 16)
    return u"UUID(\"%1\")"_s.arg(QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces));
  return u"BinData(%1, \"%2\")"_s.arg(int(subtype)).arg(QString::fromLatin1(bytes.toBase64()));
}

// Chooses a text that carries the type as well as the value. A 32-bit integer is written bare,
// since the reader gives small whole numbers 32 bits; a 64-bit one is quoted inside NumberLong,
// because a JavaScript number cannot hold every such value exactly.
QString FormatScalar(const bson_iter_t* it)
{
  uint32_t length = 0;
  switch (Bson().IterType(it)) {
  case BSON_TYPE_DOUBLE:
    return FormatDouble(Bson().IterDouble(it));
  case BSON_TYPE_UTF8: {
    const char* text = Bson().IterUtf8(it, &length);
    return Quoted(Utf8(text, length));
  }
  case BSON_TYPE_BINARY: return FormatBinary(it);
  case BSON_TYPE_UNDEFINED: return u"undefined"_s;
  case BSON_TYPE_OID: {
    // Room for 24 hexadecimal digits and the terminating NUL.
    char hex[25];
    Bson().OidToString(Bson().IterOid(it), hex);
    return u"ObjectId(\"%1\")"_s.arg(QLatin1StringView(hex));
  }
  case BSON_TYPE_BOOL:
    return Bson().IterBool(it) ? u"true"_s : u"false"_s;
  case BSON_TYPE_DATE_TIME:
    return FormatDate(Bson().IterDateTime(it));
  case BSON_TYPE_NULL: return u"null"_s;
  case BSON_TYPE_REGEX: {
    const char* options = nullptr;
    const char* pattern = Bson().IterRegex(it, &options);
    return FormatRegex(QString::fromUtf8(pattern), QString::fromUtf8(options));
  }
  case BSON_TYPE_CODE: {
    const char* code = Bson().IterCode(it, &length);
    return u"Code(%1)"_s.arg(Quoted(Utf8(code, length)));
  }
  case BSON_TYPE_INT32:
    return QString::number(Bson().IterInt32(it));
  case BSON_TYPE_TIMESTAMP: {
    uint32_t seconds = 0, increment = 0;
    Bson().IterTimestamp(it, &seconds, &increment);
    return u"Timestamp({ t: %1, i: %2 })"_s.arg(seconds).arg(increment);
  }
  case BSON_TYPE_INT64:
    return u"NumberLong(\"%1\")"_s.arg(Bson().IterInt64(it));
  case BSON_TYPE_DECIMAL128: {
    bson_decimal128_t value;
    Bson().IterDecimal128(it, &value);
    char text[BSON_DECIMAL128_STRING];
    Bson().Decimal128ToString(&value, text);
    return u"NumberDecimal(\"%1\")"_s.arg(QLatin1StringView(text));
  }
  case BSON_TYPE_MINKEY: return u"MinKey()"_s;
  case BSON_TYPE_MAXKEY: return u"MaxKey()"_s;
  default: return FormatExtendedJson(it);
  }
}

constexpr int LineWidth = 80;

// Declared ahead because WriteContainer and WriteValue call each other for nested values.
void WriteValue(QString& out, const bson_iter_t* it, int indent);

// A document's or an array's members; a short container stays on one line.
void WriteContainer(QString& out, const bson_t* container, bool isArray, int indent, bool compact)
{
  const QChar open = isArray ? u'[' : u'{';
  const QChar close = isArray ? u']' : u'}';
  if (BsonEmpty(container)) {
    out += open;
    out += close;
    return;
  }
  if (!compact) {
    // The one-line form is written in full first and thrown away when it is too long. At an indent
    // of 2 it may have up to 78 characters. The key in front of the container is not counted.
    QString line;
    WriteContainer(line, container, isArray, indent, true);
    if (indent + line.size() <= LineWidth) {
      out += line;
      return;
    }
  }
  const QString inner(compact ? 0 : indent + 2, u' ');
  out += open;
  out += compact ? (isArray ? u""_s : u" "_s) : u"\n"_s;
  bson_iter_t it;
  bool first = true;
  for (Bson().IterInit(&it, container); Bson().IterNext(&it); first = false) {
    if (!first)
      out += compact ? u", "_s : u",\n"_s;
    out += inner;
    if (!isArray) {
      const QString key = QString::fromUtf8(Bson().IterKey(&it));
      out += IsPlainKey(key) ? key : Quoted(key);
      out += u": "_s;
    }
    // Nested containers are written in compact form directly. Going through WriteValue would start
    // a new layout decision and could put line breaks into a line that is meant to stay whole.
    if (compact && (BsonHolds(&it, BSON_TYPE_DOCUMENT) || BsonHolds(&it, BSON_TYPE_ARRAY))) {
      uint32_t length = 0;
      const uint8_t* data = nullptr;
      BsonHolds(&it, BSON_TYPE_DOCUMENT) ? Bson().IterDocument(&it, &length, &data)
                                         : Bson().IterArray(&it, &length, &data);
      // A view of bytes that belong to the parent document: nothing is copied, it needs no
      // Destroy, and it must not be used after the parent is gone.
      bson_t child;
      Bson().InitStatic(&child, data, length);
      WriteContainer(out, &child, BsonHolds(&it, BSON_TYPE_ARRAY), 0, true);
    } else
      WriteValue(out, &it, indent + 2);
  }
  out += compact ? (isArray ? u""_s : u" "_s) : u"\n"_s + QString(indent, u' ');
  out += close;
}

void WriteValue(QString& out, const bson_iter_t* it, int indent)
{
  if (!BsonHolds(it, BSON_TYPE_DOCUMENT) && !BsonHolds(it, BSON_TYPE_ARRAY)) {
    out += FormatScalar(it);
    return;
  }
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  BsonHolds(it, BSON_TYPE_DOCUMENT) ? Bson().IterDocument(it, &length, &data) : Bson().IterArray(it, &length, &data);
  bson_t child;
  Bson().InitStatic(&child, data, length);
  WriteContainer(out, &child, BsonHolds(it, BSON_TYPE_ARRAY), indent, false);
}

// ---------------------------------------------------------------------------------------------
// The editor's questions

struct TChainLink {
  // One step of a chain such as db["c"].find(). A plain name has neither flag set, ["c"] has Index
  // and an empty Name, and find() has Call and its name.
  QString Name;
  bool Call = false;
  bool Index = false;
  QString FirstArgument;  // the first argument when it is a quoted text
};

// The index of the token that opens the bracket closed at `close`; -1 when none does.
qsizetype MatchingOpen(const std::vector<TToken>& tokens, qsizetype close)
{
  // Walks back from the closing bracket, which itself raises the depth to 1. The three kinds of
  // bracket share one count, so for f(a[0]) the inner pair cancels out and the search ends at the
  // parenthesis after f.
  int depth = 0;
  for (qsizetype i = close; i >= 0; --i) {
    const TToken& t = tokens[size_t(i)];
    if (t.Is(u')') || t.Is(u']') || t.Is(u'}'))
      ++depth;
    else if ((t.Is(u'(') || t.Is(u'[') || t.Is(u'{')) && --depth == 0)
      return i;
  }
  return -1;
}

// The links of the member chain that ends at `last` (inclusive), first link first.
std::vector<TChainLink> ChainBefore(const std::vector<TToken>& tokens, qsizetype last)
{
  // The walk goes from the end to the start: for db.getCollection("c").find() it finds find, then
  // getCollection with "c" as its argument, then db, putting each in front of the others. An
  // expression that is no such chain gives an empty list.
  std::vector<TChainLink> links;
  qsizetype i = last;
  while (i >= 0) {
    TChainLink link;
    const TToken& t = tokens[size_t(i)];
    if (t.Is(u')') || t.Is(u']')) {
      const qsizetype open = MatchingOpen(tokens, i);
      if (open < 0)
        return {};
      if (open + 1 < i && tokens[size_t(open + 1)].Kind == TTokenKind::String)
        link.FirstArgument = tokens[size_t(open + 1)].Text;
      link.Call = t.Is(u')');
      link.Index = t.Is(u']');
      i = open - 1;
      if (link.Call) {
        if (i < 0 || tokens[size_t(i)].Kind != TTokenKind::Identifier)
          return {};
        link.Name = tokens[size_t(i)].Text;
        --i;
      }
    } else if (t.Kind == TTokenKind::Identifier) {
      link.Name = t.Text;
      --i;
    } else
      return {};
    links.insert(links.begin(), link);
    // An index follows its owner without a dot, so the walk goes straight on. Any other link needs
    // a dot before it, and the chain starts where there is none.
    if (link.Index)
      continue;
    if (i < 0 || !tokens[size_t(i)].Is(u'.'))
      break;
    --i;
  }
  return links;
}

// One step through the types a chain can have: database, then collection, then cursor. Unknown is
// final, since the default branch returns it again.
TJavaScriptParsedType FollowLink(TJavaScriptParsedType type, const TChainLink& link, TJavaScriptContext& context)
{
  static const QStringList cursorMethods{u"sort"_s,    u"limit"_s,   u"skip"_s,         u"project"_s,
                                         u"batchSize"_s, u"hint"_s, u"collation"_s, u"comment"_s,
                                         u"maxTimeMS"_s, u"allowDiskUse"_s, u"noCursorTimeout"_s};
  switch (type) {
  case JavaScriptParsedTypeDB:
    if (link.Call && link.Name == u"getSiblingDB") {
      // Replaces a name found earlier by a use command. An argument that is no quoted text, such
      // as a variable, clears the name and marks it as not identified.
      context.DbName = link.FirstArgument;
      context.DbNameIdentified = !link.FirstArgument.isEmpty();
      return JavaScriptParsedTypeDB;
    }
    if ((link.Call && link.Name == u"getCollection") || link.Index || !link.Call)
      return JavaScriptParsedTypeCollection;
    return JavaScriptParsedTypeUnknown;
  case JavaScriptParsedTypeCollection:
    // Collection names may contain dots, so a further plain name still belongs to the collection:
    // db.a.b is one too.
    if (!link.Call && !link.Index)
      return JavaScriptParsedTypeCollection;
    return link.Call && (link.Name == u"find" || link.Name == u"aggregate") ? JavaScriptParsedTypeCursor
                                                                             : JavaScriptParsedTypeUnknown;
  case JavaScriptParsedTypeCursor:
    // These methods hand back the cursor, so the chain can go on after them; any other call ends
    // what can be known here.
    return link.Call && cursorMethods.contains(link.Name) ? JavaScriptParsedTypeCursor : JavaScriptParsedTypeUnknown;
  default: return JavaScriptParsedTypeUnknown;
  }
}

bool StartsStatement(const std::vector<TToken>& tokens, size_t i)
{
  // A new line counts as a new statement, as shell scripts often leave out the semicolon.
  return i == 0 || tokens[i - 1].Is(u';') || tokens[i - 1].Is(u'}') || tokens[i - 1].Line < tokens[i].Line;
}

// The script's tokens that end at or before `end`; stops at text that is no token.
std::vector<TToken> TokensBefore(const QString& script, qsizetype end)
{
  // A token that reaches beyond the end is left out whole. After a fault the tokens found so far
  // are kept, so a script with an open string still gives answers for the part before it.
  std::vector<TToken> tokens;
  TShellTokenizer tokenizer(script);
  try {
    for (TToken t = tokenizer.Next(); t.Kind != TTokenKind::End && t.EndOffset <= end; t = tokenizer.Next())
      tokens.push_back(t);
  } catch (const TTokenError&) {
  }
  return tokens;
}

bool IsDeclarationWord(const TToken& token)
{
  return token.IsWord(u"var") || token.IsWord(u"let") || token.IsWord(u"const");
}

const QRegularExpression& NumberPattern()
{
  static const QRegularExpression pattern(uR"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"_s);
  return pattern;
}

// Whether libbson is there to hold the values read; its message at the text's start when not.
bool BsonReady(const QString& source, TShellScriptError& error)
{
  QString missing;
  if (BsonLibraryLoaded(missing))
    return true;
  error = {source, 1, 1, missing};
  return false;
}

} // namespace

std::optional<TShellPipeline> ReadShellPipeline(const QString& script, const QString& source,
                                                TShellScriptError& error)
{
  if (!BsonReady(source, error))
    return std::nullopt;
  // Faults are thrown from any depth of the reader and become a plain result here. The error is
  // written just on failure.
  try {
    TValueReader reader(script, source);
    return ReadPipeline(reader);
  } catch (const TShellScriptError& failure) {
    error = failure;
    return std::nullopt;
  }
}

TBsonDocument ReadShellStage(const QString& op, const QString& argument, const QString& source,
                             TShellScriptError& error)
{
  // Refuses a missing operator before any reading, at the start of the text, because the operator
  // is not part of the argument's text and has no place of its own there.
  if (!op.startsWith(u'$') || op.size() < 2) {
    error = {source, 1, 1, u"%1 is not a stage operator"_s.arg(op)};
    return nullptr;
  }
  if (!BsonReady(source, error))
    return nullptr;
  try {
    TValueReader reader(argument, source);
    TBsonDocument stage(Bson().New());
    // The argument is appended under the operator as its key: $limit and the text 5 give { $limit:
    // 5 }. A $date wrapper or a constructor works here as in any nested value.
    reader.AppendValue(stage.get(), op.toUtf8());
    if (reader.Token().Kind != TTokenKind::End)
      reader.Fail(reader.Token(), u"expected the end of the stage's text"_s);
    return stage;
  } catch (const TShellScriptError& failure) {
    error = failure;
    return nullptr;
  }
}

TBsonDocument ReadShellValue(const QString& text, const QString& source, TShellScriptError& error)
{
  if (!BsonReady(source, error))
    return nullptr;
  try {
    TValueReader reader(text, source);
    TBsonDocument holder(Bson().New());
    // BSON has no value outside a document, so the result holds it under the key v, where the
    // caller has to look for it.
    reader.AppendValue(holder.get(), "v");
    if (reader.Token().Kind != TTokenKind::End)
      reader.Fail(reader.Token(), u"expected the end of the value"_s);
    return holder;
  } catch (const TShellScriptError& failure) {
    error = failure;
    return nullptr;
  }
}

std::optional<QString> ReadShellScriptFile(const QString& path, QString& error)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = u"%1: %2"_s.arg(QFileInfo(path).fileName(), file.errorString());
    return std::nullopt;
  }
  // The cuts below count from the start of the file, so this relies on the read position being
  // there again after the check. The mark takes two bytes in UTF-16 and three in UTF-8.
  const TStreamEncoding encoding = DetectStreamBom(file);
  const QByteArray bytes = file.readAll();
  switch (encoding) {
  case seUnicode: return BytesToString(bytes.mid(2), CP_UTF16LE);
  case seUnicodeBigEndian: return BytesToString(bytes.mid(2), CP_UTF16BE);
  case seUTF8: return QString::fromUtf8(bytes.mid(3));
  default: {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Storing the result in a QString is what makes the decoder run, so this must come before
    // hasError is asked. Bytes that are not valid UTF-8 are then read as Latin-1, which has a
    // character for every byte.
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
  }
  }
}

std::optional<TShellPipeline> ReadShellPipelineFile(const QString& path, TShellScriptError& error)
{
  const QString name = QFileInfo(path).fileName();
  QString readError;
  const std::optional<QString> script = ReadShellScriptFile(path, readError);
  if (!script) {
    // Lines and columns in a text count from 1, so 0 stands for a fault of the file itself.
    error = {name, 0, 0, readError};
    return std::nullopt;
  }
  return ReadShellPipeline(*script, name, error);
}

// Looks at the first member alone; a null or empty stage gives an empty text.
QString StageOperator(const bson_t* stage)
{
  bson_iter_t it;
  if (!stage || !Bson().IterInit(&it, stage) || !Bson().IterNext(&it))
    return {};
  return QString::fromUtf8(Bson().IterKey(&it));
}

// The counterpart of ReadShellStage: { $limit: 5 } gives the text 5, without the operator.
QString WriteStageArgument(const bson_t* stage)
{
  bson_iter_t it;
  if (!stage || !Bson().IterInit(&it, stage) || !Bson().IterNext(&it))
    return {};
  QString out;
  WriteValue(out, &it, 0);
  return out;
}

QString WriteShellPipeline(const QString& collection, const std::vector<const _bson_t*>& stages)
{
  QString out = u"db.getCollection(%1).aggregate(["_s.arg(Quoted(collection));
  for (size_t i = 0; i < stages.size(); ++i) {
    out += i == 0 ? u"\n  "_s : u",\n  "_s;
    // The indent of 2 matches the two spaces just written, so a stage that needs several lines
    // closes its brace in line with its opening.
    WriteContainer(out, stages[i], false, 2, false);
  }
  return out + (stages.empty() ? u"])"_s : u"\n])"_s);
}

QString WriteShellInsert(const QString& collection, const std::vector<const _bson_t*>& documents)
{
  QString out = u"db.getCollection(%1)."_s.arg(Quoted(collection));
  // One document gets insertOne; an empty list ends up as insertMany([]).
  if (documents.size() == 1) {
    out += u"insertOne("_s;
    WriteContainer(out, documents.front(), false, 0, false);
    return out + u')';
  }
  out += u"insertMany(["_s;
  for (size_t i = 0; i < documents.size(); ++i) {
    out += i == 0 ? u"\n  "_s : u",\n  "_s;
    WriteContainer(out, documents[i], false, 2, false);
  }
  return out + (documents.empty() ? u"])"_s : u"\n])"_s);
}

namespace {

// db.getCollection(collection).method({ _id: the document's }, argument)
QString WriteShellById(const QString& collection, const QString& method, const _bson_t* document,
                       const _bson_t* argument)
{
  bson_iter_t id;
  bson_t filter = BSON_INITIALIZER;
  if (Bson().IterInitFind(&id, document, "_id"))
    Bson().AppendIter(&filter, "_id", 3, &id);
  // Filled in one arg call, so a collection name containing %2 is not mistaken for the method's
  // place.
  QString out = u"db.getCollection(%1).%2("_s.arg(Quoted(collection), method);
  WriteContainer(out, &filter, false, 0, false);
  Bson().Destroy(&filter);
  out += u", "_s;
  WriteContainer(out, argument, false, 0, false);
  return out + u')';
}

} // namespace

QString WriteShellReplace(const QString& collection, const _bson_t* document)
{
  // The document serves twice, as the source of the _id in the filter and as the replacement,
  // which therefore carries its _id along.
  return WriteShellById(collection, u"replaceOne"_s, document, document);
}

QString WriteShellUpdate(const QString& collection, const _bson_t* document, const _bson_t* update)
{
  return WriteShellById(collection, u"updateOne"_s, document, update);
}

std::optional<TJavaScriptContext> ParseJavaScriptContext(const QString& script, qsizetype position)
{
  position = std::clamp<qsizetype>(position, 0, script.size());
  std::vector<TToken> tokens = TokensBefore(script, position);
  TJavaScriptContext context;
  // Later commands overwrite earlier ones, so the last use before the position wins. The name must
  // stand on the same line and without quotes.
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].IsWord(u"use") && StartsStatement(tokens, i) && tokens[i + 1].Line == tokens[i].Line &&
        tokens[i + 1].Kind == TTokenKind::Identifier) {
      context.DbName = tokens[i + 1].Text;
      context.DbNameIdentified = true;
    }
  // A name being typed right at the position belongs to the completion, not to the chain.
  if (tokens.size() >= 2 && tokens.back().Kind == TTokenKind::Identifier && tokens.back().EndOffset == position &&
      tokens[tokens.size() - 2].Is(u'.'))
    tokens.pop_back();
  if (tokens.size() < 2 || !tokens.back().Is(u'.'))
    return std::nullopt;
  // The chain ends just before the last dot. For db.orders.fi with the position at the end, fi has
  // been taken off, the links are db and orders, and the parent is a collection.
  const std::vector<TChainLink> links = ChainBefore(tokens, qsizetype(tokens.size()) - 2);
  // The chain has to start at the plain word db; a variable that holds a collection is not
  // followed.
  if (links.empty() || links.front().Name != u"db" || links.front().Call || links.front().Index)
    return std::nullopt;
  TJavaScriptParsedType type = JavaScriptParsedTypeDB;
  for (size_t i = 1; i < links.size() && type != JavaScriptParsedTypeUnknown; ++i)
    type = FollowLink(type, links[i], context);
  if (type == JavaScriptParsedTypeUnknown)
    return std::nullopt;
  context.ParentType = type;
  return context;
}

QStringList ScriptVariables(const QString& script)
{
  const std::vector<TToken> tokens = TokensBefore(script, script.size());
  QStringList names;
  // Passing a token that is no name does nothing, so an anonymous function, where a parenthesis
  // follows the word, needs no test of its own.
  const auto add = [&names](const TToken& token) {
    if (token.Kind == TTokenKind::Identifier && !names.contains(token.Text))
      names.append(token.Text);
  };
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].IsWord(u"function"))
      add(tokens[i + 1]);
    if (!IsDeclarationWord(tokens[i]))
      continue;
    add(tokens[i + 1]);
    // Further names of the same declaration follow commas outside brackets.
    int depth = 0;
    for (size_t j = i + 2; j + 1 < tokens.size(); ++j) {
      const TToken& t = tokens[j];
      if (t.Is(u'(') || t.Is(u'[') || t.Is(u'{'))
        ++depth;
      else if (t.Is(u')') || t.Is(u']') || t.Is(u'}'))
        --depth;
      // The depth falls below zero when the bracket around the declaration closes, as in for
      // (const x of list), and the names end there. In let a = f(1, 2), b; the first comma is at
      // depth 1 and is passed over, the second gives b.
      if (depth < 0 || (depth == 0 && (t.Is(u';') || IsDeclarationWord(t))))
        break;
      if (depth == 0 && t.Is(u','))
        add(tokens[j + 1]);
    }
  }
  return names;
}

TGuessedValueType GuessValueType(const QString& value, int32_t connType)
{
  const QString text = value.trimmed();
  // Tested before the number, because 24 decimal digits would match there too. The two halves of
  // the wrapper are optional separately, so the extra condition turns away bare digits followed by
  // a stray quote and parenthesis.
  static const QRegularExpression objectId(u"^(ObjectId\\(\\s*[\"'])?[0-9a-fA-F]{24}([\"']\\s*\\))?$"_s);
  if (connType == ConnTypeMongoDb && objectId.match(text).hasMatch() &&
      (text.size() == 24 || text.startsWith(u"ObjectId")))
    return GuessedObjectId;
  // Comes before the date, so 2024 is a number and not a year.
  if (NumberPattern().match(text).hasMatch())
    return GuessedNumber;
  static const QRegularExpression isoDate(u"^ISODate\\(\\s*[\"'](.*)[\"']\\s*\\)$"_s);
  const QRegularExpressionMatch dateCall = isoDate.match(text);
  // The constructor form is unwrapped for MongoDB connections alone; elsewhere the text keeps its
  // leading letter and ends up as a string.
  const QString dateText = connType == ConnTypeMongoDb && dateCall.hasMatch() ? dateCall.captured(1) : text;
  // The space between date and time is replaced by the T that ISO text uses, so 2024-02-29
  // 12:00:00 counts as a date as well.
  if (!dateText.isEmpty() && dateText.front().isDigit() && ParseIsoDate(QString(dateText).replace(u' ', u'T')))
    return GuessedDate;
  return GuessedString;
}

} // namespace Engine
