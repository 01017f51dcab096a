/*
 * Pulls an XML document through QXmlStreamReader in chunks and ends the parse when a bound is
 * crossed. Next is the centre: when the parser runs out of bytes it calls Feed, which measures a
 * chunk before handing it over, and NextStartElement, SkipElement and ElementText are loops over
 * Next that rely on the depth it counts. Entity lengths become known only when Next meets the DTD
 * token; from then on references are charged against a running total.
 */
#include "import/EngineXmlStream.h"

#include <QXmlStreamEntityDeclaration>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr qint64 XmlChunkSize = 16 * 1024;
// A reference longer than this is no reference the reader would expand.
constexpr qsizetype LongestReference = 256;

bool IsPredefinedEntity(QStringView name)
{
  return name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos";
}

} // namespace

TXmlStream::TXmlStream(QIODevice* device, qint64 byteLimit) { SetDevice(device, byteLimit); }

// Starts a fresh document, dropping any raised error, but the bound from SetTextLimit stays in
// force. FXml is not given the device itself, so it reports a premature end when its bytes run out
// and Next can step in.
void TXmlStream::SetDevice(QIODevice* device, qint64 byteLimit)
{
  FDevice = device;
  FByteLimit = byteLimit;
  FBytesRead = 0;
  FBytesInToken = 0;
  FTextTooLong = false;
  FXml.clear();
  FDepth = 0;
  FExpanded = 0;
  FEntityValues.clear();
  FEntityLengths.clear();
  FLongestEntity = 0;
  FLastChunk.clear();
  FCutReference.clear();
}

// The checks come before addData, so a chunk that crosses a bound never reaches the parser. At the
// device's end no error is raised here, and the parser's own premature-end error stands.
bool TXmlStream::Feed()
{
  if (!FDevice || FDevice->atEnd())
    return false;
  FLastChunk = FDevice->read(XmlChunkSize);
  if (FLastChunk.isEmpty())
    return false;
  FBytesRead += FLastChunk.size();
  if (FByteLimit > 0 && FBytesRead > FByteLimit) {
    FXml.raiseError(u"the part inflates to more than %1 MB"_s.arg(FByteLimit / (1024 * 1024)));
    return false;
  }
  // With a text limit of 1000 the parser may take 4 * 1000 + 16384 = 20384 bytes without giving a
  // token.
  FBytesInToken += FLastChunk.size();
  // UTF-8 writes a character in up to four bytes; one chunk may hold the next token's start.
  if (FTextLimit > 0 && FBytesInToken > 4 * qint64(FTextLimit) + XmlChunkSize) {
    RaiseTextTooLong();
    return false;
  }
  if (!CountReferences(FLastChunk))
    return false;
  FXml.addData(FLastChunk);
  return true;
}

bool TXmlStream::CountReferences(QByteArrayView bytes)
{
  if (FLongestEntity == 0)
    return true;
  const QByteArray text = FCutReference + bytes.toByteArray();
  FCutReference.clear();
  for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&', at + 1)) {
    // The name up to ';', the zero bytes of a UTF-16 document left out.
    QByteArray name;
    qsizetype end = at + 1;
    for (; end < text.size() && end - at <= LongestReference && text.at(end) != ';'; ++end)
      if (text.at(end) != '\0')
        name.append(text.at(end));
    // The bytes end inside a reference: "&lo" is kept and joined to "ng;" from the next chunk, so
    // the whole name is charged once.
    if (end >= text.size() && end - at <= LongestReference) {
      FCutReference = text.mid(at);
      break;
    }
    if (end - at > LongestReference || name.startsWith('#'))
      continue;
    const QString entity = QString::fromUtf8(name);
    if (IsPredefinedEntity(entity))
      continue;
    // A name this count cannot read back (another encoding) costs as much as the longest entity.
    FExpanded += FEntityLengths.value(entity, FLongestEntity);
    if (FExpanded > XmlEntityExpansionLimit) {
      FXml.raiseError(
        u"the entities expand to more than %1 million characters"_s.arg(XmlEntityExpansionLimit / 1000000));
      return false;
    }
  }
  return true;
}

void TXmlStream::RaiseTextTooLong()
{
  FTextTooLong = true;
  FXml.raiseError(u"a text is longer than %1 characters"_s.arg(FTextLimit));
}

// Recurses through the references in a value and stores each result. With a = "xx&b;y" and b =
// "1234" the length is 2 + 4 + 1 = 7. Entities that refer to each other in a circle end at the
// depth check, and capping each sum keeps the additions from overflowing.
qint64 TXmlStream::ExpandedLength(const QString& name, int depth)
{
  const auto known = FEntityLengths.constFind(name);
  if (known != FEntityLengths.cend())
    return *known;
  const auto value = FEntityValues.constFind(name);
  // Unknown names are the reader's to refuse; too long a chain counts as the whole bound.
  if (value == FEntityValues.cend())
    return 0;
  if (depth > 32)
    return XmlEntityExpansionLimit;
  qint64 length = 0;
  qsizetype from = 0;
  for (qsizetype at = value->indexOf(u'&'); at >= 0; at = value->indexOf(u'&', from)) {
    const qsizetype end = value->indexOf(u';', at);
    if (end < 0)
      break;
    length += at - from;
    const QString inner = value->mid(at + 1, end - at - 1);
    length += inner.startsWith(u'#') || IsPredefinedEntity(inner) ? 1 : ExpandedLength(inner, depth + 1);
    length = qMin(length, XmlEntityExpansionLimit);
    from = end + 1;
  }
  length = qMin(length + value->size() - from, XmlEntityExpansionLimit);
  FEntityLengths.insert(name, length);
  return length;
}

void TXmlStream::LearnEntities()
{
  for (const QXmlStreamEntityDeclaration& declaration : FXml.entityDeclarations())
    if (declaration.systemId().isEmpty() && declaration.publicId().isEmpty())
      FEntityValues.insert(declaration.name().toString(), declaration.value().toString());
  for (auto it = FEntityValues.cbegin(); it != FEntityValues.cend(); ++it)
    FLongestEntity = qMax(FLongestEntity, ExpandedLength(it.key(), 0));
  // The rest of the last chunk is still to be parsed: its references count too.
  FCutReference.clear();
  // A false result needs no handling here: the error is already on FXml, and Next turns it into
  // Invalid.
  CountReferences(FLastChunk);
}

QXmlStreamReader::TokenType TXmlStream::Next()
{
  for (;;) {
    const QXmlStreamReader::TokenType token = FXml.readNext();
    if (token == QXmlStreamReader::Invalid && FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError && Feed())
      continue;
    FBytesInToken = 0;
    if (token == QXmlStreamReader::DTD) {
      LearnEntities();
    } else if (token == QXmlStreamReader::StartElement && ++FDepth > XmlNestingLimit) {
      FXml.raiseError(u"the file nests elements deeper than %1 levels"_s.arg(XmlNestingLimit));
    } else if (token == QXmlStreamReader::EndElement) {
      --FDepth;
    }
    return FXml.hasError() ? QXmlStreamReader::Invalid : token;
  }
}

// A caller must read a child to its end, for instance with SkipElement or ElementText, before
// asking for the next one; otherwise the search goes down into that child.
bool TXmlStream::NextStartElement()
{
  for (;;) {
    switch (Next()) {
    case QXmlStreamReader::StartElement:
      return true;
    case QXmlStreamReader::EndElement:
    case QXmlStreamReader::EndDocument:
    case QXmlStreamReader::Invalid:
      return false;
    default:
      break;
    }
  }
}

void TXmlStream::SkipElement()
{
  const int depth = FDepth;
  // For an element at depth 3, a child takes FDepth to 4 and back to 3; the element's own end
  // brings it to 2, which ends the loop.
  while (FDepth >= depth && Next() != QXmlStreamReader::Invalid) {
  }
}

QString TXmlStream::ElementText()
{
  const int depth = FDepth;
  QString text;
  while (FDepth >= depth) {
    const QXmlStreamReader::TokenType token = Next();
    // The text gathered before an error is still returned, so a caller has to check HasError
    // before using it.
    if (token == QXmlStreamReader::Invalid)
      break;
    if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference)
      text += FXml.text();
    if (FTextLimit > 0 && text.size() > FTextLimit) {
      RaiseTextTooLong();
      return {};
    }
  }
  return text;
}

} // namespace Engine
