#include "RenderedImageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace ThemeImages {

namespace {

// The file: the magic and version, the stamp, the number of pictures, then each picture as its
// key (UTF-8), its width and height and its rows of premultiplied ARGB32 pixels. Numbers are
// 32-bit in the machine's byte order (a file from another byte order fails the version check);
// every field starts on a 4-byte boundary, so that a picture's rows can be used where they lie.
constexpr char Magic[4] = {'D', 'V', 'R', 'I'};
constexpr quint32 Version = 1;
// Icons are small; anything larger is not a picture this store wrote.
constexpr qint32 LargestSide = 4096;
constexpr quint32 MostPictures = 100000;

qsizetype Padded(qsizetype length) { return (length + 3) & ~qsizetype(3); }

class TReader {
public:
  explicit TReader(const QByteArray& data) : FData(data) {}

  bool Read32(quint32& value)
  {
    if (FData.size() - FAt < 4)
      return false;
    std::memcpy(&value, FData.constData() + FAt, 4);
    FAt += 4;
    return true;
  }

  // length bytes at the current place; the place then moves past them and their padding.
  const char* Take(qsizetype length)
  {
    if (length < 0 || FData.size() - FAt < length)
      return nullptr;
    const char* bytes = FData.constData() + FAt;
    FAt = std::min(FData.size(), FAt + Padded(length));
    return bytes;
  }

  bool AtEnd() const { return FAt == FData.size(); }

private:
  const QByteArray& FData;
  qsizetype FAt = 0;
};

void Write32(QIODevice& out, quint32 value) { out.write(reinterpret_cast<const char*>(&value), 4); }

void WritePadded(QIODevice& out, const char* bytes, qsizetype length)
{
  out.write(bytes, length);
  out.write("\0\0\0", Padded(length) - length);
}

// The file's bytes as they lie in memory: mapped from the file where it can be, so that reading it
// neither copies its pictures nor fills fresh heap pages with them; else read into a copy.
class TStoreBytes {
public:
  explicit TStoreBytes(const QString& path) : FFile(path)
  {
    if (!FFile.open(QIODevice::ReadOnly))
      return;
    if (uchar* mapped = FFile.size() > 0 ? FFile.map(0, FFile.size()) : nullptr)
      FBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), FFile.size());
    else
      FBytes = FFile.readAll();
  }
  const QByteArray& Bytes() const { return FBytes; }

private:
  QFile FFile; // unmapped as it closes, once no picture holds the bytes
  QByteArray FBytes;
};

// The picture over its rows in the file's bytes, which it keeps alive by a share of them.
QImage ImageOver(const std::shared_ptr<const TStoreBytes>& bytes, const char* pixels, int width, int height)
{
  auto* owner = new std::shared_ptr<const TStoreBytes>(bytes);
  return QImage(
    reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32_Premultiplied,
    [](void* info) { delete static_cast<std::shared_ptr<const TStoreBytes>*>(info); }, owner);
}

} // namespace

TRenderedImageStore::TRenderedImageStore(const QString& filePath, const QByteArray& stamp)
  : FFilePath(filePath), FStamp(stamp)
{
  Read();
}

void TRenderedImageStore::Read()
{
  const auto bytes = std::make_shared<const TStoreBytes>(FFilePath);
  const QByteArray& data = bytes->Bytes();
  TReader reader(data);
  quint32 version = 0;
  quint32 length = 0;
  const char* magic = reader.Take(4);
  if (!magic || std::memcmp(magic, Magic, 4) != 0 || !reader.Read32(version) || version != Version ||
      !reader.Read32(length))
    return;
  const char* stamp = reader.Take(length);
  quint32 count = 0;
  if (!stamp || QByteArray::fromRawData(stamp, length) != FStamp || !reader.Read32(count) || count > MostPictures)
    return;
  QHash<QString, QImage> images;
  for (quint32 i = 0; i < count; ++i) {
    quint32 keyLength = 0;
    quint32 width = 0;
    quint32 height = 0;
    const char* key = reader.Read32(keyLength) ? reader.Take(keyLength) : nullptr;
    if (!key || !reader.Read32(width) || !reader.Read32(height) || width > LargestSide || height > LargestSide)
      return;
    const char* pixels = reader.Take(qsizetype(width) * height * 4);
    if (!pixels)
      return;
    images.insert(QString::fromUtf8(key, keyLength),
                  width && height ? ImageOver(bytes, pixels, int(width), int(height)) : QImage());
  }
  if (reader.AtEnd())
    FImages = std::move(images);
}

std::optional<QImage> TRenderedImageStore::Find(const QString& key)
{
  std::lock_guard lock(FMutex);
  const auto it = FImages.constFind(key);
  if (it == FImages.cend())
    return std::nullopt;
  FUsed.insert(key);
  return *it;
}

void TRenderedImageStore::Insert(const QString& key, const QImage& image)
{
  // A null image (an icon not found) has no size and is kept as such.
  if (image.width() > LargestSide || image.height() > LargestSide)
    return;
  const QImage stored = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::lock_guard lock(FMutex);
  FImages.insert(key, stored);
  FUsed.insert(key);
  FAdded = true;
}

bool TRenderedImageStore::Save()
{
  std::lock_guard lock(FMutex);
  if (!FAdded)
    return true;
  QDir().mkpath(QFileInfo(FFilePath).absolutePath());
  QSaveFile out(FFilePath);
  if (!out.open(QIODevice::WriteOnly))
    return false;
  out.write(Magic, 4);
  Write32(out, Version);
  Write32(out, quint32(FStamp.size()));
  WritePadded(out, FStamp.constData(), FStamp.size());
  Write32(out, quint32(FUsed.size()));
  for (const QString& key : FUsed) {
    const QByteArray name = key.toUtf8();
    const QImage image = FImages.value(key);
    Write32(out, quint32(name.size()));
    WritePadded(out, name.constData(), name.size());
    Write32(out, quint32(image.width()));
    Write32(out, quint32(image.height()));
    for (int y = 0; y < image.height(); ++y)
      out.write(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
  }
  if (!out.commit())
    return false;
  FAdded = false;
  return true;
}

} // namespace ThemeImages
