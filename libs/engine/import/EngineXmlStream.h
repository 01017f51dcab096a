// XML read from outside files token by token, within bounds that a crafted file cannot push past:
// how deep elements nest, how far the entities a document declares may expand in all, and how many
// bytes one document may hold, and, where the caller sets it, how long one element's text may be.
// The device is fed to QXmlStreamReader a chunk at a time, so every
// bound is checked before the reader takes in the bytes that would cross it; element texts and
// skips walk the tokens in a loop instead of recursing per level.
//
// A fault is raised on the reader itself: Xml().hasError(), errorString(), lineNumber() and
// columnNumber() describe it as they do the reader's own errors.
//
// Threads: one thread at a time, like the reader and the device it reads.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

namespace Engine {

// Elements nested deeper than this end the reading.
inline constexpr int XmlNestingLimit = 256;
// The characters that references to declared entities may add to a document in all.
inline constexpr qint64 XmlEntityExpansionLimit = 16 * 1024 * 1024;

class TXmlStream {
public:
  // Reads the open device; at most byteLimit bytes of it (0: no bound beyond the others).
  explicit TXmlStream(QIODevice* device = nullptr, qint64 byteLimit = 0);
  void SetDevice(QIODevice* device, qint64 byteLimit = 0);
  // Bounds the characters of one element's text (0: no bound beyond the others). The reader holds
  // a text node whole until it ends, so the bytes it takes in without handing out a token are held
  // to what that many characters may be written in too.
  void SetTextLimit(qsizetype characters) { FTextLimit = characters; }

  // The next token; Invalid once an error was met (the reader's or a bound's).
  QXmlStreamReader::TokenType Next();
  // Moves to the next element inside the current one: false at the current element's end, at the
  // document's end or on an error.
  bool NextStartElement();
  // Reads on to the end of the element the stream stands on (its start element).
  void SkipElement();
  // The text of the element the stream stands on and of every element inside it, read to its end.
  // Past the text bound the reading ends with an error and TextTooLong() tells so.
  QString ElementText();
  bool TextTooLong() const { return FTextTooLong; }
  qsizetype TextLimit() const { return FTextLimit; }
  // Ends the reading with an error of the caller's at the current place.
  void RaiseError(const QString& message) { FXml.raiseError(message); }

  const QXmlStreamReader& Xml() const { return FXml; }
  bool AtEnd() const { return FXml.atEnd(); }
  bool HasError() const { return FXml.hasError(); }

private:
  // Hands the reader the next chunk of the device; false at the device's end or when a bound is
  // crossed (raised as the reader's error).
  bool Feed();
  // Adds what the entity references in bytes expand to; false past the bound.
  bool CountReferences(QByteArrayView bytes);
  // Ends the reading on a text longer than its bound.
  void RaiseTextTooLong();
  // Takes the expanded length of every entity the document type declares.
  void LearnEntities();
  qint64 ExpandedLength(const QString& name, int depth);

  QIODevice* FDevice = nullptr;
  qint64 FByteLimit = 0;
  qint64 FBytesRead = 0;
  qsizetype FTextLimit = 0;
  // The bytes handed to the reader since it gave its last token.
  qint64 FBytesInToken = 0;
  bool FTextTooLong = false;
  QXmlStreamReader FXml;
  int FDepth = 0;
  qint64 FExpanded = 0;
  QHash<QString, QString> FEntityValues;
  QHash<QString, qint64> FEntityLengths;
  qint64 FLongestEntity = 0;
  // The last chunk handed over (the reader may not have parsed all of it when the document type
  // ends), and the start of a reference cut at its end.
  QByteArray FLastChunk;
  QByteArray FCutReference;
};

} // namespace Engine
