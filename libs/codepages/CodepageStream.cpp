/*
 * Presents a source device in one code page as a read-only QIODevice in another, converting chunk
 * by chunk as it is read. readData copies from FBuffer and calls Fill when the position lies
 * outside it; Fill gets source bytes from ReadChunk, converts them and records where the chunk
 * ends in source and target. These recorded boundaries in FMappingList allow going back, since the
 * lengths on the two sides differ and a target position cannot be computed. The source must be
 * seekable, because chunks are read from recorded positions.
 */
#include "CodepageStream.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Counted in units, not bytes: 65536 bytes for a byte-oriented source, 131072 for UTF-16.
constexpr qint64 ChunkUnits = 65536;
// These two values, given as the source code page, ask for a UTF-16 byte order whatever the mark
// says.
constexpr int UnicodeLittleEndianRequest = 65535;
constexpr int UnicodeBigEndianRequest = 65534;

qint64 MarkLength(TStreamEncoding encoding)
{
  switch (encoding) {
  case seUnicode:
  case seUnicodeBigEndian:
    return 2;
  case seUTF8:
    return 3;
  default:
    return 0;
  }
}

// The position just after the first CR or LF unit of the block; -1 without one.
qint64 LineBreakEnd(const QByteArray& block, int unitBytes, bool bigEndian)
{
  // Moves by whole units, so a 0A byte that is one half of a UTF-16 unit, as in U+0A41, is not
  // taken for a line break.
  for (qint64 at = 0; at + unitBytes <= block.size(); at += unitBytes) {
    char16_t unit = static_cast<unsigned char>(block[at]);
    if (unitBytes == 2) {
      const auto second = static_cast<unsigned char>(block[at + 1]);
      unit = bigEndian ? char16_t(unit << 8 | second) : char16_t(unit | second << 8);
    }
    // A CR followed by LF ends the block after the CR; the LF then opens the next chunk.
    if (unit == 13 || unit == 10)
      return at + unitBytes;
  }
  return -1;
}

} // namespace

TCPStream::TCPStream(QIODevice* inputStream, int sourceCodepage, int targetCodepage)
    : FInputStream(inputStream), FStreamEncoding(DetectStreamBom(*inputStream)), FSourceCodepage(sourceCodepage),
      FTargetCodepage(targetCodepage)
{
  // Target position 0 belongs to the first source byte after the mark, for instance source 3 with
  // a UTF-8 mark. The length must be taken before a request below changes the encoding: a source
  // without a mark would otherwise lose its first two bytes.
  auto first = std::make_unique<TPositionMapping>(TPositionMapping{MarkLength(FStreamEncoding), 0});
  if (sourceCodepage == UnicodeLittleEndianRequest)
    FStreamEncoding = seUnicode;
  else if (sourceCodepage == UnicodeBigEndianRequest)
    FStreamEncoding = seUnicodeBigEndian;
  // The list owns the mappings through pointers, so these raw pointers stay valid when it grows or
  // is sorted.
  FCurLeftMap = FCurRightMap = first.get();
  FMappingList.push_back(std::move(first));
  // With QIODevice's own buffer, reads would run ahead and FPos would no longer match the position
  // that the caller sees.
  QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::vector<TCPStream::TPositionMapping> TCPStream::Mappings() const
{
  std::vector<TPositionMapping> mappings;
  for (const auto& mapping : FMappingList)
    mappings.push_back(*mapping);
  return mappings;
}

bool TCPStream::seek(qint64 position)
{
  if (position > FPos) {
    setErrorString(QStringLiteral("TCPStream does not support Seek forward"));
    return false;
  }
  // A negative position becomes 0. The buffer is left as it is; the next readData notices if the
  // position has fallen outside it.
  FPos = std::max<qint64>(position, 0);
  return QIODevice::seek(FPos);
}

qint64 TCPStream::writeData(const char*, qint64)
{
  setErrorString(QStringLiteral("TCPStream is readonly"));
  return -1;
}

qint64 TCPStream::readData(char* data, qint64 maxSize)
{
  qint64 done = 0;
  while (done < maxSize) {
    if (FPos < FCurLeftMap->TargetPos || FPos >= FCurLeftMap->TargetPos + FBuffer.size()) {
      // The chunk that holds the position is converted from the nearest boundary before it; one
      // that ends before the position (a code page more compact than the source's, after going
      // back) hands on to the next.
      const auto left = std::find_if(FMappingList.rbegin(), FMappingList.rend(),
                                     [this](const auto& mapping) { return mapping->TargetPos <= FPos; });
      // The list is sorted by TargetPos and starts with 0, so the search from the back finds the
      // last boundary at or before the position.
      FCurLeftMap = left->get();
      // Asks for the distance from the boundary to the position plus what is still to be
      // delivered: boundary 70000, position 70100 and 500 bytes wanted make 600.
      const std::optional<bool> converted = Fill(FPos - FCurLeftMap->TargetPos + maxSize - done);
      // After a failure, bytes already copied are still reported; -1 is returned if there are
      // none.
      if (!converted)
        return done > 0 ? done : -1;
      if (!*converted)
        break;
      continue;
    }
    const qint64 offset = FPos - FCurLeftMap->TargetPos;
    // With 300 bytes in the buffer, an offset of 200 and 500 wanted, 100 are copied and the next
    // round fetches another chunk.
    const qint64 count = std::min(FBuffer.size() - offset, maxSize - done);
    std::memcpy(data + done, FBuffer.constData() + offset, size_t(count));
    FPos += count;
    done += count;
  }
  return done;
}

std::optional<TCPStream::TSourceChunk> TCPStream::ReadChunk(qint64 needed, int unitBytes)
{
  if (!FInputStream->seek(FCurLeftMap->SourcePos)) {
    setErrorString(FInputStream->errorString());
    return std::nullopt;
  }
  TSourceChunk chunk{FInputStream->read(std::max(needed, ChunkUnits) * unitBytes), false};
  // A half unit at the end is cut off, so that the chunk stays a whole number of units.
  chunk.Bytes.chop(chunk.Bytes.size() % unitBytes);
  // Extends the chunk to the next line break or the end of the source. A long source without line
  // breaks is therefore read into memory in one piece.
  for (;;) {
    QByteArray block = FInputStream->read(ChunkUnits * unitBytes);
    block.chop(block.size() % unitBytes);
    if (block.isEmpty()) {
      chunk.AtEnd = true;
      return chunk;
    }
    if (const qint64 end = LineBreakEnd(block, unitBytes, FStreamEncoding == seUnicodeBigEndian); end >= 0) {
      // The rest of the block is dropped, not lost: the next chunk seeks to its own SourcePos and
      // reads it again.
      chunk.Bytes.append(block.left(end));
      return chunk;
    }
    chunk.Bytes.append(block);
  }
}

int TCPStream::SourceCodePage() const
{
  switch (FStreamEncoding) {
  case seUnicode:
    return CP_UTF16LE;
  case seUnicodeBigEndian:
    return CP_UTF16BE;
  case seUTF8:
    return CP_UTF8;
  default:
    return FSourceCodepage;
  }
}

// Gives true when a chunk was converted, false at the end of the source and nullopt when the
// source could not be positioned.
std::optional<bool> TCPStream::Fill(qint64 needed)
{
  const bool utf16 = FStreamEncoding == seUnicode || FStreamEncoding == seUnicodeBigEndian;
  const std::optional<TSourceChunk> read = ReadChunk(needed, utf16 ? 2 : 1);
  if (!read)
    return std::nullopt;
  QByteArray bytes = read->Bytes;
  const int source = SourceCodePage();
  if (source != FTargetCodepage) {
    // The bytes of a character that a line break byte cut (UTF-16 or UTF-32 named by its code
    // page) are left for the next chunk, which converts them whole.
    TCodePageDecoder decoder(source);
    QString text = decoder.Decode(bytes, read->AtEnd);
    // If the whole chunk is waiting, leaving it for later would keep the source position where it
    // is, so it is turned into replacements instead.
    if (decoder.PendingBytes() == bytes.size())
      text = decoder.Decode({}, true);
    else
      bytes.chop(decoder.PendingBytes());
    FBuffer = StringToBytes(text, FTargetCodepage);
  } else {
    FBuffer = bytes;
  }
  if (bytes.isEmpty()) {
    FBuffer.clear();
    FCurRightMap = FCurLeftMap;
    return false;
  }
  // The source advances by the bytes used and the target by the bytes produced: 70000 bytes that
  // become 70300 take {0, 0} to {70000, 70300}.
  auto right = std::make_unique<TPositionMapping>(
    TPositionMapping{FCurLeftMap->SourcePos + bytes.size(), FCurLeftMap->TargetPos + FBuffer.size()});
  FCurRightMap = right.get();
  // A boundary found before stays the one it was.
  const auto known = std::ranges::find_if(FMappingList, [&](const auto& mapping) {
    return mapping->SourcePos == right->SourcePos && mapping->TargetPos == right->TargetPos;
  });
  if (known != FMappingList.end()) {
    // The new mapping is destroyed on return, so FCurRightMap has to point at the recorded one.
    FCurRightMap = known->get();
    return true;
  }
  FMappingList.push_back(std::move(right));
  // The sort must be stable: a chunk that produced no output ends at the same TargetPos as it
  // began, and its newer boundary has to stay last for readData to find it and move on.
  std::ranges::stable_sort(FMappingList, {}, [](const auto& mapping) { return mapping->TargetPos; });
  return true;
}
