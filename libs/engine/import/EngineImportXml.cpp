// XML files: every element of the record tag is a record, its child elements (and, when asked,
// its attributes) the fields, streamed by QXmlStreamReader. A first pass gathers the fields in
// the order they first appear. The tokens come through TXmlStream, which bounds nesting and entity
// expansion, so no file can take the reader's stack or memory.
#include "import/EngineImportOpeners.h"
#include "import/EngineXmlStream.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// What is wrong in words a reader of the file follows; the parser's own words after them. A bound
// the stream raised (nesting, entities) is in such words already.
QString XmlProblem(const QXmlStreamReader& xml)
{
  if (xml.error() == QXmlStreamReader::CustomError)
    return xml.errorString();
  if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
    return u"the file ends before all its elements are closed: it may have been cut short"_s;
  static const std::pair<const char16_t*, const char16_t*> known[] = {
    {u"Opening and ending tag mismatch", u"an element is closed with another element's name"},
    {u"Extra content at end of document", u"there is more after the element that holds the whole document"},
    {u"Invalid XML character", u"the file holds a character XML does not allow"},
    {u"not declared", u"the file uses an entity (&name;) that it does not declare"},
  };
  const QString words = xml.errorString();
  for (const auto& [parser, plain] : known)
    if (words.contains(QStringView(parser)))
      return u"%1 (%2)"_s.arg(QStringView(plain), words);
  return u"the file is not well-formed XML here (%1)"_s.arg(words);
}

QString XmlErrorText(const QString& path, const QXmlStreamReader& xml)
{
  return ImportPlaceText(path, u"line %1, column %2"_s.arg(xml.lineNumber()).arg(xml.columnNumber()), XmlProblem(xml));
}

class TXmlReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const TImportReadOptions& options, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FFile.pos(); }
  qint64 Size() const override { return FFile.size(); }

private:
  // Reads the record element the reader stands on to its end, each field to its value.
  QList<std::pair<QString, QString>> ReadRecord(TXmlStream& xml) const;

  QString FPath;
  TImportReadOptions FOptions;
  QStringList FFields;
  QHash<QString, qsizetype> FFieldIndex;
  QFile FFile;
  TXmlStream FXml;
  qint64 FNumber = 0;
};

QList<std::pair<QString, QString>> TXmlReader::ReadRecord(TXmlStream& xml) const
{
  QList<std::pair<QString, QString>> fields;
  if (FOptions.IncludeTagAttributesAsFields)
    for (const QXmlStreamAttribute& attribute : xml.Xml().attributes())
      fields.append({attribute.qualifiedName().toString(), attribute.value().toString()});
  while (xml.NextStartElement()) {
    const QString name = xml.Xml().name().toString();
    fields.append({name, xml.ElementText()});
  }
  return fields;
}

bool TXmlReader::Open(const QString& path, const TImportReadOptions& options, QString& error)
{
  FPath = path;
  FOptions = options;
  QFile names(path);
  if (!names.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(path, {}, names.errorString());
    return false;
  }
  TXmlStream xml(&names);
  while (!xml.AtEnd()) {
    if (xml.Next() != QXmlStreamReader::StartElement || xml.Xml().name() != options.XmlRecordTag)
      continue;
    for (const auto& field : ReadRecord(xml))
      if (!FFieldIndex.contains(field.first)) {
        FFieldIndex.insert(field.first, FFields.size());
        FFields.append(field.first);
      }
  }
  if (xml.HasError()) {
    error = XmlErrorText(path, xml.Xml());
    return false;
  }
  if (FFields.isEmpty()) {
    error = ImportPlaceText(path, {}, u"no element <%1> with fields"_s.arg(options.XmlRecordTag));
    return false;
  }
  FFile.setFileName(path);
  if (!FFile.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(path, {}, FFile.errorString());
    return false;
  }
  FXml.SetDevice(&FFile);
  return true;
}

TImportTableReader::TNext TXmlReader::Next(TImportRecord& record)
{
  while (!FXml.AtEnd()) {
    if (FXml.Next() != QXmlStreamReader::StartElement || FXml.Xml().name() != FOptions.XmlRecordTag)
      continue;
    const auto fields = ReadRecord(FXml);
    if (FXml.HasError())
      break;
    record.Number = ++FNumber;
    record.Problem.clear();
    record.Values = QVariantList(FFields.size());
    for (const auto& [name, value] : fields) {
      const auto index = FFieldIndex.constFind(name);
      if (index != FFieldIndex.cend())
        record.Values[*index] = value;
    }
    return Record;
  }
  if (FXml.HasError())
    return Fail(XmlErrorText(FPath, FXml.Xml()));
  return End;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenXmlReader(const QString& path, const TImportReadOptions& options,
                                                  QString& error)
{
  auto reader = std::make_unique<TXmlReader>();
  if (!reader->Open(path, options, error))
    return nullptr;
  return reader;
}

QStringList PossibleXmlRecordTags(const QString& path, QString& error)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(path, {}, file.errorString());
    return {};
  }
  TXmlStream xml(&file);
  // Per open element, how often each child tag appeared under it.
  QList<QHash<QString, int>> open;
  QStringList tags;
  while (!xml.AtEnd()) {
    const QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::StartElement) {
      const QString name = xml.Xml().name().toString();
      if (!open.isEmpty() && ++open.back()[name] == 2 && !tags.contains(name))
        tags.append(name);
      open.append(QHash<QString, int>());
    } else if (token == QXmlStreamReader::EndElement) {
      open.removeLast();
    }
  }
  if (xml.HasError()) {
    error = XmlErrorText(path, xml.Xml());
    return {};
  }
  return tags;
}

} // namespace Engine
