/*
 * Turns JSON text into a tree of nodes and back, keeping each number as the text it was written
 * with. ReadJsonTree lets QJsonDocument judge the syntax, then walks the same trimmed text with
 * its own reader, which can therefore do without error checks. Object members stay in their
 * written order, repeated keys included. WriteJsonTree recurses over the tree, and the scalar
 * functions choose a number's kind, check a text against a kind and quote strings.
 */
#include "EngineJsonTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Reads text that QJsonDocument already accepted, so every token is well formed.
class TJsonReader {
public:
  explicit TJsonReader(QStringView text) : FText(text) {}

  void ReadValue(TJsonNode& node)
  {
    SkipSpace();
    const QChar c = FText.at(FPos);
    if (c == u'{')
      ReadContainer(node, JsonKindObject, u'}');
    else if (c == u'[')
      ReadContainer(node, JsonKindArray, u']');
    else if (c == u'"')
      ReadStringInto(node);
    else
      ReadWord(node);
  }

private:
  void SkipSpace()
  {
    while (FPos < FText.size() && (FText.at(FPos) == u' ' || FText.at(FPos) == u'\t' || FText.at(FPos) == u'\n' ||
                                   FText.at(FPos) == u'\r'))
      ++FPos;
  }

  void ReadContainer(TJsonNode& node, TJsonKind kind, QChar close)
  {
    node.Kind = kind;
    ++FPos;
    SkipSpace();
    // An empty container is settled here, since the loop below reads a child before it looks for
    // the closing bracket.
    if (FText.at(FPos) == close) {
      ++FPos;
      return;
    }
    for (;;) {
      // The reference stays valid while the child is read, because the recursion appends to the
      // child's own Children and not to this vector.
      TJsonNode& child = node.Children.emplace_back();
      SkipSpace();
      if (kind == JsonKindObject) {
        child.Key = ReadString();
        SkipSpace();
        ++FPos; // the colon
      }
      ReadValue(child);
      SkipSpace();
      // Steps past the character either way: the closing bracket ends the container, and in
      // accepted text anything else here is the comma before the next child.
      if (FText.at(FPos++) == close)
        return;
    }
  }

  void ReadStringInto(TJsonNode& node)
  {
    node.Kind = JsonKindString;
    node.Text = ReadString();
  }

  // Expects FPos on the opening quote and leaves it just after the closing one.
  QString ReadString()
  {
    QString result;
    ++FPos;
    while (FText.at(FPos) != u'"') {
      const QChar c = FText.at(FPos++);
      if (c != u'\\') {
        result += c;
        continue;
      }
      const QChar escaped = FText.at(FPos++);
      switch (escaped.unicode()) {
      case 'b': result += u'\b'; break;
      case 'f': result += u'\f'; break;
      case 'n': result += u'\n'; break;
      case 'r': result += u'\r'; break;
      case 't': result += u'\t'; break;
      case 'u':
        result += QChar(FText.mid(FPos, 4).toUShort(nullptr, 16));
        FPos += 4;
        break;
      // An escaped quote, backslash or slash stands for itself.
      default: result += escaped; break;
      }
    }
    ++FPos;
    return result;
  }

  void ReadWord(TJsonNode& node)
  {
    const qsizetype start = FPos;
    // Stops at the delimiter without consuming it, because ReadContainer still has to see the
    // comma or bracket: in [12] the word is 12 and FPos stays on the closing bracket.
    while (FPos < FText.size() && !QStringView(u",]} \t\r\n").contains(FText.at(FPos)))
      ++FPos;
    node.Text = FText.mid(start, FPos - start).toString();
    if (node.Text == u"null"_s)
      node.Kind = JsonKindNull;
    else if (node.Text == u"true"_s || node.Text == u"false"_s)
      node.Kind = JsonKindBool;
    else
      node.Kind = JsonNumberKind(node.Text);
  }

  QStringView FText;
  qsizetype FPos = 0;
};

} // namespace

// Answers false and leaves tree as it was for blank text, a root that is neither object nor array,
// or a syntax error.
bool ReadJsonTree(const QString& text, TJsonNode& tree)
{
  const QStringView trimmed = QStringView(text).trimmed();
  if (trimmed.isEmpty() || (trimmed.front() != u'{' && trimmed.front() != u'['))
    return false;
  QJsonParseError error;
  QJsonDocument::fromJson(trimmed.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    return false;
  TJsonNode read;
  TJsonReader(trimmed).ReadValue(read);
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

// The kind follows from form and size: 2147483647 is Int32, 2147483648 is Int64, while 1.5, 1e3 or
// an integer beyond 64 bits fails toLongLong and becomes Double.
TJsonKind JsonNumberKind(QStringView token)
{
  bool ok = false;
  const qlonglong value = token.toLongLong(&ok);
  if (!ok)
    return JsonKindDouble;
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max() ? JsonKindInt32
                                                                                                      : JsonKindInt64;
}

// Answers an empty string when the text fits the kind; strings and null accept any text. Numbers
// are checked trimmed, just as JsonScalarText writes them, while true and false must match
// exactly.
QString JsonScalarError(TJsonKind kind, const QString& text)
{
  bool ok = true;
  switch (kind) {
  case JsonKindInt32: text.trimmed().toInt(&ok); break;
  case JsonKindInt64: text.trimmed().toLongLong(&ok); break;
  case JsonKindDouble: {
    // A JSON number: no NaN or infinity, no hexadecimal or leading "+".
    const QJsonDocument number = QJsonDocument::fromJson(u"[%1]"_s.arg(text.trimmed()).toUtf8());
    // The text was parsed inside brackets, so "1,2" also gives a valid array; the size check
    // refuses it, and isDouble refuses quoted text, null and nested values.
    ok = !text.trimmed().isEmpty() && number.isArray() && number.array().size() == 1 && number.array().at(0).isDouble();
    break;
  }
  case JsonKindBool: ok = text == u"true"_s || text == u"false"_s; break;
  default: break;
  }
  if (ok)
    return {};
  const char* name = kind == JsonKindInt32 ? "a 32-bit integer" : kind == JsonKindInt64 ? "a 64-bit integer"
                     : kind == JsonKindDouble ? "a number" : "true or false";
  return u"'%1' is not %2."_s.arg(text, QString::fromLatin1(name));
}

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
