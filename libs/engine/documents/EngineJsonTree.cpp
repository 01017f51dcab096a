/*
 * Reads JSON text into a tree of nodes and writes such a tree back as compact text. Scalars stay
 * as text beside their kind, so a number keeps the digits it was written with, and object members
 * keep their order and repeated keys. Reading is a recursive descent over one position in the
 * text, where the first failure ends the whole read. Writing walks the tree and leaves scalars and
 * quoting to helpers that callers can also use alone, next to a check of a scalar's text against
 * its kind.
 */
#include "documents/EngineJsonTree.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Reads and checks the text in one pass, as QJsonDocument accepts it: JSON white space only,
// nesting up to 1024 deep, any character after a "\" standing for itself, nothing after the value.
class TJsonTreeReader {
public:
  explicit TJsonTreeReader(QStringView text) : FText(text) {}

  bool ReadDocument(TJsonNode& node)
  {
    if (!ReadValue(node, 0))
      return false;
    SkipSpace();
    return FPos == FText.size();
  }

private:
  // The root is at depth 0, so depths 0 to 1023 pass and a 1025th nested container fails. This
  // also bounds the recursion and the stack it needs.
  static constexpr int NestingLimit = 1024;

  // The character at the place; a zero past the end.
  QChar At() const { return FPos < FText.size() ? FText.at(FPos) : QChar(); }

  // Steps over c when it is at the place.
  bool Next(QChar c)
  {
    if (FPos >= FText.size() || FText.at(FPos) != c)
      return false;
    ++FPos;
    return true;
  }

  void SkipSpace()
  {
    while (FPos < FText.size() && (FText.at(FPos) == u' ' || FText.at(FPos) == u'\t' || FText.at(FPos) == u'\n' ||
                                   FText.at(FPos) == u'\r'))
      ++FPos;
  }

  bool ReadValue(TJsonNode& node, int depth)
  {
    SkipSpace();
    const QChar c = At();
    if (c == u'{')
      return ReadContainer(node, JsonKindObject, u'}', depth);
    if (c == u'[')
      return ReadContainer(node, JsonKindArray, u']', depth);
    if (c == u'"') {
      node.Kind = JsonKindString;
      return ReadString(node.Text);
    }
    // ReadWord fails on a character that begins no literal or number, which is how the missing
    // value in "[1,]" is refused.
    return ReadWord(node);
  }

  bool ReadContainer(TJsonNode& node, TJsonKind kind, QChar close, int depth)
  {
    if (depth >= NestingLimit)
      return false;
    node.Kind = kind;
    ++FPos;
    SkipSpace();
    if (Next(close))
      return true;
    for (;;) {
      // The reference holds for this turn only: the recursion appends to child's own children, but
      // the next emplace_back here may move the nodes.
      TJsonNode& child = node.Children.emplace_back();
      SkipSpace();
      if (kind == JsonKindObject) {
        if (At() != u'"' || !ReadString(child.Key))
          return false;
        SkipSpace();
        if (!Next(u':'))
          return false;
      }
      if (!ReadValue(child, depth + 1))
        return false;
      SkipSpace();
      if (Next(close))
        return true;
      if (!Next(u','))
        return false;
    }
  }

  // Expects the place to be on the opening quote and appends to result, which must therefore come
  // in empty. On success the place is just past the closing quote.
  bool ReadString(QString& result)
  {
    ++FPos;
    for (;;) {
      // The run up to the next quote or escape goes in at once.
      const qsizetype start = FPos;
      while (FPos < FText.size() && FText.at(FPos) != u'"' && FText.at(FPos) != u'\\')
        ++FPos;
      result += FText.mid(start, FPos - start);
      if (FPos >= FText.size())
        return false;
      if (FText.at(FPos++) == u'"')
        return true;
      if (FPos >= FText.size())
        return false;
      const QChar escaped = FText.at(FPos++);
      switch (escaped.unicode()) {
      case 'b': result += u'\b'; break;
      case 'f': result += u'\f'; break;
      case 'n': result += u'\n'; break;
      case 'r': result += u'\r'; break;
      case 't': result += u'\t'; break;
      case 'u': {
        char16_t code = 0;
        for (int i = 0; i < 4; ++i, ++FPos) {
          const int digit = JsonHexDigit(At());
          if (digit < 0)
            return false;
          code = char16_t(code * 16 + digit);
        }
        result += QChar(code);
        break;
      }
      default: result += escaped; break;
      }
    }
  }

  void SkipDigits()
  {
    while (FPos < FText.size() && FText.at(FPos) >= u'0' && FText.at(FPos) <= u'9')
      ++FPos;
  }

  // A literal, or a number as QJsonDocument reads one: digits with an optional sign, fraction
  // and exponent, that make a finite double.
  bool ReadWord(TJsonNode& node)
  {
    // Only the beginning is compared; in "[truex]" the x is left over, and the container then
    // finds neither a comma nor its bracket.
    for (const QStringView literal : {QStringView(u"true"), QStringView(u"false"), QStringView(u"null")})
      if (FText.mid(FPos).startsWith(literal)) {
        FPos += literal.size();
        node.Kind = literal == u"null" ? JsonKindNull : JsonKindBool;
        node.Text = literal.toString();
        return true;
      }
    const qsizetype start = FPos;
    Next(u'-');
    // A leading zero stands alone: of "012" only "0" is taken, and the rest makes the caller fail.
    if (!Next(u'0'))
      SkipDigits();
    if (Next(u'.'))
      SkipDigits();
    if (Next(u'e') || Next(u'E')) {
      if (!Next(u'+'))
        Next(u'-');
      SkipDigits();
    }
    const QStringView token = FText.mid(start, FPos - start);
    bool ok = false;
    (void)token.toDouble(&ok);
    // The steps above also pass over incomplete forms; the conversion refuses an empty token, "-"
    // and "1e", and a value too large for a double such as "1e999".
    if (!ok)
      return false;
    node.Text = token.toString();
    node.Kind = JsonNumberKind(token);
    return true;
  }

  QStringView FText;
  qsizetype FPos = 0;
};

} // namespace

int JsonHexDigit(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

bool ReadJsonTree(const QString& text, TJsonNode& tree)
{
  const QStringView trimmed = QStringView(text).trimmed();
  if (trimmed.isEmpty() || (trimmed.front() != u'{' && trimmed.front() != u'['))
    return false;
  // A separate node is filled first, so a failed read leaves tree as it was.
  TJsonNode read;
  if (!TJsonTreeReader(trimmed).ReadDocument(read))
    return false;
  tree = std::move(read);
  return true;
}

namespace {

void WriteJson(const TJsonNode& node, QString& out)
{
  if (node.Kind != JsonKindObject && node.Kind != JsonKindArray) {
    out += JsonScalarText(node.Kind, node.Text);
    return;
  }
  out += node.Kind == JsonKindObject ? u'{' : u'[';
  for (size_t i = 0; i < node.Children.size(); ++i) {
    if (i > 0)
      out += u',';
    if (node.Kind == JsonKindObject)
      out += JsonQuoted(node.Children[i].Key) + u':';
    WriteJson(node.Children[i], out);
  }
  out += node.Kind == JsonKindObject ? u'}' : u']';
}

} // namespace

QString WriteJsonTree(const TJsonNode& tree)
{
  QString text;
  WriteJson(tree, text);
  return text;
}

TJsonKind JsonNumberKind(QStringView token)
{
  bool ok = false;
  const qlonglong value = token.toLongLong(&ok);
  // Fractions, exponents and integers beyond 64 bits fail toLongLong and count as doubles, so
  // "1.0" is a double. 2147483647 is still a 32-bit integer, 2147483648 a 64-bit one.
  if (!ok)
    return JsonKindDouble;
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max() ? JsonKindInt32
                                                                                                      : JsonKindInt64;
}

QString JsonScalarError(TJsonKind kind, const QString& text)
{
  // Kinds without a case below, such as strings and null, accept any text. An empty result means
  // that the text fits.
  bool ok = true;
  switch (kind) {
  case JsonKindInt32: text.trimmed().toInt(&ok); break;
  case JsonKindInt64: text.trimmed().toLongLong(&ok); break;
  case JsonKindDouble: {
    // A JSON number: no NaN or infinity, no hexadecimal or leading "+".
    const QJsonDocument number = QJsonDocument::fromJson(u"[%1]"_s.arg(text.trimmed()).toUtf8());
    // The size test turns away "1,2", which parses as two elements. isDouble holds for integers
    // too, as QJsonValue has one number type.
    ok = !text.trimmed().isEmpty() && number.isArray() && number.array().size() == 1 && number.array().at(0).isDouble();
    break;
  }
  // Compared untrimmed, since JsonScalarText writes the text of a Boolean unchanged.
  case JsonKindBool: ok = text == u"true"_s || text == u"false"_s; break;
  default: break;
  }
  if (ok)
    return {};
  const char* name = kind == JsonKindInt32 ? "a 32-bit integer" : kind == JsonKindInt64 ? "a 64-bit integer"
                     : kind == JsonKindDouble ? "a number" : "true or false";
  return u"'%1' is not %2."_s.arg(text, QString::fromLatin1(name));
}

// The text is not checked here; JsonScalarError does that, and it ignores the same outer spaces
// around numbers that are trimmed off here.
QString JsonScalarText(TJsonKind kind, const QString& text)
{
  switch (kind) {
  case JsonKindString: return JsonQuoted(text);
  case JsonKindNull: return u"null"_s;
  case JsonKindInt32:
  case JsonKindInt64:
  case JsonKindDouble: return text.trimmed();
  default: return text;
  }
}

QString JsonQuoted(const QString& text)
{
  QString result;
  result.reserve(text.size() + 2);
  result += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '"': result += u"\\\""_s; break;
    case '\\': result += u"\\\\"_s; break;
    case '\n': result += u"\\n"_s; break;
    case '\r': result += u"\\r"_s; break;
    case '\t': result += u"\\t"_s; break;
    case '\b': result += u"\\b"_s; break;
    case '\f': result += u"\\f"_s; break;
    default:
      if (c.unicode() < 0x20)
        result += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
      else
        result += c;
    }
  }
  result += u'"';
  return result;
}

} // namespace Engine
