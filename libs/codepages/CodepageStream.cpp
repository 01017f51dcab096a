#include "CodepageStream.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr qint64 ChunkUnits = 65536;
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
qint64 LineBreakEnd(const QByteArray& block, int unitBytes)
{
  for (qint64 at = 0; at + unitBytes <= block.size(); at += unitBytes) {
    char16_t unit = static_cast<unsigned char>(block[at]);
    if (unitBytes == 2)
      unit = char16_t(unit | (static_cast<unsigned char>(block[at + 1]) << 8));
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
  auto first = std::make_unique<TPositionMapping>(TPositionMapping{MarkLength(FStreamEncoding), 0});
  if (sourceCodepage == UnicodeLittleEndianRequest)
    FStreamEncoding = seUnicode;
  else if (sourceCodepage == UnicodeBigEndianRequest)
    FStreamEncoding = seUnicodeBigEndian;
  FCurLeftMap = FCurRightMap = first.get();
  FMappingList.push_back(std::move(first));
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
  int count = int(std::min<qint64>(maxSize, std::numeric_limits<int>::max()));
  if (FPos < FCurLeftMap->TargetPos || FPos + count > FCurRightMap->TargetPos) {
    const auto left = std::find_if(FMappingList.rbegin(), FMappingList.rend(),
                                   [this](const auto& mapping) { return mapping->TargetPos <= FPos; });
    FCurLeftMap = left->get();
    if (!Fill(int(FPos - FCurLeftMap->TargetPos) + count))
      return -1;
  }
  // A chunk that ends before the position (a code page more compact than the source's, after
  // going back) gives nothing from outside it.
  const qint64 offset = FPos - FCurLeftMap->TargetPos;
  count = int(std::clamp<qint64>(FBuffer.size() - offset, 0, count));
  if (count > 0)
    std::memcpy(data, FBuffer.constData() + offset, size_t(count));
  FPos += count;
  return count;
}

std::optional<QByteArray> TCPStream::ReadChunk(qint64 needed, int unitBytes)
{
  if (!FInputStream->seek(FCurLeftMap->SourcePos)) {
    setErrorString(FInputStream->errorString());
    return std::nullopt;
  }
  QByteArray chunk = FInputStream->read(std::max(needed, ChunkUnits) * unitBytes);
  chunk.chop(chunk.size() % unitBytes);
  for (;;) {
    QByteArray block = FInputStream->read(ChunkUnits * unitBytes);
    block.chop(block.size() % unitBytes);
    if (block.isEmpty())
      return chunk;
    if (const qint64 end = LineBreakEnd(block, unitBytes); end >= 0) {
      chunk.append(block.left(end));
      return chunk;
    }
    chunk.append(block);
  }
}

bool TCPStream::Fill(int needed)
{
  const bool utf16 = FStreamEncoding == seUnicode || FStreamEncoding == seUnicodeBigEndian;
  const std::optional<QByteArray> read = ReadChunk(needed, utf16 ? 2 : 1);
  if (!read)
    return false;
  const QByteArray& chunk = *read;
  if (utf16) {
    QString text(reinterpret_cast<const QChar*>(chunk.constData()), chunk.size() / 2);
    if (FStreamEncoding == seUnicodeBigEndian)
      SwapUtf16Bytes(reinterpret_cast<char16_t*>(text.data()));
    FBuffer = StringToBytes(text, FTargetCodepage);
  } else {
    FBuffer = ConvertCodePage(chunk, FStreamEncoding == seUTF8 ? CP_UTF8 : FSourceCodepage, FTargetCodepage);
  }
  auto right = std::make_unique<TPositionMapping>(
    TPositionMapping{FCurLeftMap->SourcePos + chunk.size(), FCurLeftMap->TargetPos + FBuffer.size()});
  FCurRightMap = right.get();
  FMappingList.push_back(std::move(right));
  std::ranges::stable_sort(FMappingList, {}, [](const auto& mapping) { return mapping->TargetPos; });
  return true;
}
