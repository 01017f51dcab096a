// JSON files: the array at a dotted path, each of its objects a record, read by a small pull
// parser that holds one record at a time. The fields are the members of every record in the
// order they first appear, gathered by a first pass through the file.
#include "import/EngineImportOpeners.h"
#include "import/EngineImportText.h"
#include "import/EngineImportWriter.h"
#include "documents/EngineJsonTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <QHash>
#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// A member of a record: its key, its value and, for a number, the number as the file writes it.
struct TJsonMember {
  QString Key;
  QJsonValue Value;
  QString NumberText;
};
using TJsonMembers = QList<TJsonMember>;

// Thrown inside the parser only, caught at its edge.
struct TJsonError {
  QString Text;
};

class TJsonPull {
public:
  bool Open(const QString& path, QString& error);
  // Moves into the array at the path; throws when the path leads elsewhere.
  void EnterArray(const QStringList& path);
  // The next element of the array entered, an object's members in the file's order; false after
  // its last. isObject is false for an element that is not an object.
  bool NextElement(TJsonMembers& members, bool& isObject);
  qint64 Position() const { return FChunks.Position(); }
  qint64 Size() const { return FChunks.Size(); }

private:
  // The next character, or a null one at the end of the file (AtEnd() tells a NUL in the text
  // from the end).
  QChar Peek();
  bool AtEnd();
  QChar Take();
  void SkipSpace();
  void Expect(QChar c);
  [[noreturn]] void Fail(const QString& what);
  QJsonValue ParseValue(int depth);
  QString ParseString();
  QJsonValue ParseNumber();
  void ParseWord(const QString& word);

  QString FPath;
  TTextChunks FChunks;
  QString FBuffer;
  qsizetype FPos = 0;
  qint64 FLine = 1;
  qint64 FColumn = 1;
  bool FFirstElement = true;
  // The text of the number read last.
  QString FNumberText;
};

bool TJsonPull::Open(const QString& path, QString& error)
{
  FPath = path;
  return FChunks.Open(path, 0, error);
}

void TJsonPull::Fail(const QString& what)
{
  throw TJsonError{ImportPlaceText(FPath, u"line %1, column %2"_s.arg(FLine).arg(FColumn), what)};
}

QChar TJsonPull::Peek()
{
  if (FPos >= FBuffer.size()) {
    FBuffer.clear();
    FPos = 0;
    const std::optional<QString> text = FChunks.Next();
    if (!FChunks.Error().isEmpty())
      throw TJsonError{FChunks.Error()};
    if (!text)
      return QChar();
    FBuffer = *text;
  }
  return FBuffer.at(FPos);
}

bool TJsonPull::AtEnd()
{
  Peek();
  return FPos >= FBuffer.size();
}

QChar TJsonPull::Take()
{
  const QChar c = Peek();
  if (AtEnd())
    Fail(u"the file ends inside a value: a text, record or list is not closed"_s);
  ++FPos;
  if (c == u'\n') {
    ++FLine;
    FColumn = 1;
  } else {
    ++FColumn;
  }
  return c;
}

void TJsonPull::SkipSpace()
{
  for (QChar c = Peek(); c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; c = Peek())
    Take();
}

void TJsonPull::Expect(QChar c)
{
  SkipSpace();
  if (Peek() != c)
    Fail(u"a '%1' is missing here"_s.arg(c));
  Take();
}

QString TJsonPull::ParseString()
{
  Expect(u'"');
  QString text;
  for (;;) {
    const QChar c = Take();
    if (c == u'"')
      return text;
    if (c.unicode() < 0x20)
      Fail(u"a text holds a control character (U+%1); write a line break as \\n and a tab as \\t"_s.arg(
        QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper()));
    if (c != u'\\') {
      text.append(c);
      continue;
    }
    const QChar escape = Take();
    switch (escape.unicode()) {
    case u'"': case u'\\': case u'/': text.append(escape); break;
    case u'b': text.append(u'\b'); break;
    case u'f': text.append(u'\f'); break;
    case u'n': text.append(u'\n'); break;
    case u'r': text.append(u'\r'); break;
    case u't': text.append(u'\t'); break;
    case u'u': {
      char16_t code = 0;
      for (int i = 0; i < 4; ++i) {
        const int digit = JsonHexDigit(Take());
        if (digit < 0)
          Fail(u"a \\u in a text needs four hexadecimal digits after it"_s);
        code = char16_t(code << 4 | digit);
      }
      text.append(QChar(code));
      break;
    }
    default:
      Fail(u"a backslash in a text starts no known escape (write \\\\ for a backslash)"_s);
    }
  }
}

QJsonValue TJsonPull::ParseNumber()
{
  QString text;
  for (QChar c = Peek(); c.isDigit() || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'; c = Peek())
    text.append(Take());
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok)
    Fail(u"'%1' is not a number"_s.arg(text));
  FNumberText = text;
  return number;
}

void TJsonPull::ParseWord(const QString& word)
{
  for (const QChar c : word)
    if (Take() != c)
      Fail(u"'%1' is misspelt here (a word value is true, false or null)"_s.arg(word));
}

QJsonValue TJsonPull::ParseValue(int depth)
{
  if (depth > 256)
    Fail(u"values nest too deeply"_s);
  SkipSpace();
  const QChar c = Peek();
  if (c == u'"')
    return ParseString();
  if (c == u'{') {
    Take();
    QJsonObject object;
    SkipSpace();
    if (Peek() == u'}') {
      Take();
      return object;
    }
    for (;;) {
      SkipSpace();
      const QString key = ParseString();
      Expect(u':');
      object.insert(key, ParseValue(depth + 1));
      SkipSpace();
      const QChar next = Take();
      if (next == u'}')
        return object;
      if (next != u',')
        Fail(u"a ',' between two members or the '}' that closes the record is missing"_s);
    }
  }
  if (c == u'[') {
    Take();
    QJsonArray array;
    SkipSpace();
    if (Peek() == u']') {
      Take();
      return array;
    }
    for (;;) {
      array.append(ParseValue(depth + 1));
      SkipSpace();
      const QChar next = Take();
      if (next == u']')
        return array;
      if (next != u',')
        Fail(u"a ',' between two values or the ']' that closes the list is missing"_s);
    }
  }
  if (c == u't') {
    ParseWord(u"true"_s);
    return true;
  }
  if (c == u'f') {
    ParseWord(u"false"_s);
    return false;
  }
  if (c == u'n') {
    ParseWord(u"null"_s);
    return QJsonValue::Null;
  }
  if (c.isDigit() || c == u'-')
    return ParseNumber();
  if (AtEnd())
    Fail(u"the file ends where a value should follow"_s);
  Fail(u"a value is missing here (a text in double quotes, a number, true, false, null, a record or a list)"_s);
}

void TJsonPull::EnterArray(const QStringList& path)
{
  for (const QString& key : path) {
    Expect(u'{');
    for (;;) {
      SkipSpace();
      if (Peek() == u'}')
        Fail(u"no member \"%1\" on the path of the records"_s.arg(key));
      const QString name = ParseString();
      Expect(u':');
      if (name == key)
        break;
      ParseValue(0);
      SkipSpace();
      if (Peek() == u',')
        Take();
    }
  }
  SkipSpace();
  if (Peek() != u'[')
    Fail(path.isEmpty() ? u"the file does not start with a list of records ('[')"_s
                        : u"the records' path \"%1\" leads to no list of records ('[')"_s.arg(path.join(u'.')));
  Take();
}

bool TJsonPull::NextElement(TJsonMembers& members, bool& isObject)
{
  SkipSpace();
  if (Peek() == u']') {
    Take();
    return false;
  }
  if (!FFirstElement)
    Expect(u',');
  FFirstElement = false;
  members.clear();
  SkipSpace();
  isObject = Peek() == u'{';
  if (!isObject) {
    ParseValue(0);
    return true;
  }
  Take();
  SkipSpace();
  if (Peek() == u'}') {
    Take();
    return true;
  }
  for (;;) {
    SkipSpace();
    QString key = ParseString();
    Expect(u':');
    QJsonValue value = ParseValue(1);
    // A number member is the last number read.
    QString number = value.isDouble() ? FNumberText : QString();
    members.append({std::move(key), std::move(value), std::move(number)});
    SkipSpace();
    const QChar next = Take();
    if (next == u'}')
      return true;
    if (next != u',')
      Fail(u"a ',' between two members or the '}' that closes the record is missing"_s);
  }
}

// A number as the CSV reader's texts are judged: a whole number in 64 bits read from its text (a
// double would round it past 2^53), a plain decimal as a double, and any number a number field
// would not give back as written (an exponent, leading zeros, more digits than it holds) as its
// text, so that the field stays text and nothing changes.
QVariant JsonNumberValue(const QString& text, double number)
{
  if (IsExactInteger(text))
    return text.toLongLong();
  if (IsExactReal(text))
    return number;
  return text;
}

QVariant JsonFieldValue(const TJsonMember& member)
{
  const QJsonValue& value = member.Value;
  switch (value.type()) {
  case QJsonValue::Bool:
    return value.toBool();
  case QJsonValue::Double:
    return JsonNumberValue(member.NumberText, value.toDouble());
  case QJsonValue::String:
    return value.toString();
  case QJsonValue::Array:
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  case QJsonValue::Object:
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  default:
    return {};
  }
}

class TJsonReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const QString& recordPath, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FPull.Position(); }
  qint64 Size() const override { return FPull.Size(); }

private:
  QStringList FFields;
  QHash<QString, qsizetype> FFieldIndex;
  TJsonPull FPull;
  qint64 FNumber = 0;
};

bool TJsonReader::Open(const QString& path, const QString& recordPath, QString& error)
{
  const QStringList keys = recordPath.split(u'.', Qt::SkipEmptyParts);
  try {
    TJsonPull names;
    if (!names.Open(path, error))
      return false;
    names.EnterArray(keys);
    QSet<QString> seen;
    TJsonMembers members;
    bool isObject = false;
    while (names.NextElement(members, isObject))
      for (const auto& member : members)
        if (!seen.contains(member.Key)) {
          seen.insert(member.Key);
          FFieldIndex.insert(member.Key, FFields.size());
          FFields.append(member.Key);
        }
    if (!FPull.Open(path, error))
      return false;
    FPull.EnterArray(keys);
  } catch (const TJsonError& failure) {
    error = failure.Text;
    return false;
  }
  if (FFields.isEmpty()) {
    error = ImportPlaceText(path, {}, u"the records hold no fields"_s);
    return false;
  }
  return true;
}

TImportTableReader::TNext TJsonReader::Next(TImportRecord& record)
{
  TJsonMembers members;
  bool isObject = false;
  try {
    if (!FPull.NextElement(members, isObject))
      return End;
  } catch (const TJsonError& failure) {
    return Fail(failure.Text);
  }
  record.Number = ++FNumber;
  record.Problem.clear();
  record.Values.clear();
  record.Values.resize(FFields.size());
  if (!isObject) {
    record.Problem = u"the element is not an object"_s;
    return Record;
  }
  for (const TJsonMember& member : members) {
    const auto index = FFieldIndex.constFind(member.Key);
    if (index != FFieldIndex.cend())
      record.Values[*index] = JsonFieldValue(member);
  }
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenJsonReader(const QString& path, const QString& recordPath, QString& error)
{
  auto reader = std::make_unique<TJsonReader>();
  if (!reader->Open(path, recordPath, error))
    return nullptr;
  return reader;
}

} // namespace Engine
