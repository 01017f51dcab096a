// Decoding a text file piece by piece: what the text, JSON readers and the delimiter guess share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>

class TCodePageDecoder;

namespace Engine {

// Reads a file in chunks and hands them on as text in its code page (0: by the byte-order mark,
// else UTF-8). A multi-byte character is never cut between two chunks. UTF-8 that is not valid
// stops the reading with the place named.
class TTextChunks {
public:
  TTextChunks();
  ~TTextChunks();
  bool Open(const QString& path, int codePage, QString& error);
  // The next piece of text; nothing at the end; Error() set when the bytes do not decode.
  std::optional<QString> Next();
  QString Error() const { return FError; }
  qint64 Position() const { return FFile.pos(); }
  qint64 Size() const { return FFile.size(); }

private:
  QString DecodeUtf8(QByteArray& bytes, bool atEnd);
  // Moves the place past the text handed out: lines are counted on '\n'.
  void Count(const QString& text);

  QFile FFile;
  QString FPath;
  int FCodePage = 0;
  std::optional<QStringDecoder> FDecoder;
  // Every other code page but UTF-8, through the system's converters.
  std::unique_ptr<TCodePageDecoder> FCodePageDecoder;
  QByteArray FCarry;
  QString FError;
  qint64 FLine = 1;
  qint64 FColumn = 1;
};

} // namespace Engine
