// A read-only stream of another stream's text re-encoded into a target code page. The source may
// be UTF-16 in either byte order or UTF-8 (each known by its byte-order mark, which is skipped and
// never passed on), or text of any other code page. The text is converted lazily, a chunk at a
// time; each chunk ends just after a line break (or at the end of the input), and the chunk
// boundaries are kept so that a reader may go back to an earlier position without converting
// from the start. Going forward by seeking, or from the end, is refused; writing too.
//
// The input must be open, at its start, and outlive the stream. Not thread-safe.
#pragma once

#include "CodePageConversion.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>
#include <optional>
#include <vector>

class TCPStream : public QIODevice {
public:
  // Source code page 65535 reads the input as UTF-16 little-endian, 65534 as big-endian, even
  // without a mark; a mark found still is skipped.
  TCPStream(QIODevice* inputStream, int sourceCodepage, int targetCodepage);

  // Converting the input from SourcePos on gives the output from TargetPos on.
  struct TPositionMapping {
    qint64 SourcePos = 0;
    qint64 TargetPos = 0;
  };
  TStreamEncoding StreamEncoding() const { return FStreamEncoding; }
  // The chunk boundaries found so far, by output position.
  std::vector<TPositionMapping> Mappings() const;

  bool isSequential() const override { return false; }
  // Backward, or where it stands; refused forward.
  bool seek(qint64 position) override;
  // Unknown until read: reading goes on until a read gives nothing.
  qint64 size() const override { return 0; }
  bool atEnd() const override { return false; }

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

private:
  // Converts the chunk from the left boundary on that holds at least needed output bytes when the
  // input has them; false when the input has nothing there, nullopt when it cannot be read.
  std::optional<bool> Fill(qint64 needed);
  // The input from the left boundary on, in whole units of unitBytes, up to the first line break
  // after at least needed units, and whether it reaches the input's end; nothing when the input
  // cannot go there.
  struct TSourceChunk {
    QByteArray Bytes;
    bool AtEnd = false;
  };
  std::optional<TSourceChunk> ReadChunk(qint64 needed, int unitBytes);
  // The code page the input's bytes are read in: its mark's, else the one asked for.
  int SourceCodePage() const;

  QIODevice* FInputStream;
  TStreamEncoding FStreamEncoding;
  int FSourceCodepage;
  int FTargetCodepage;
  qint64 FPos = 0;
  std::vector<std::unique_ptr<TPositionMapping>> FMappingList;
  TPositionMapping* FCurLeftMap = nullptr;
  TPositionMapping* FCurRightMap = nullptr;
  QByteArray FBuffer;
};
