/*
 * Decides whether a file can serve as an avatar and gives back a translated reason when it cannot.
 * The checks go from cheap to costly: open, size, first two bytes, then a picture reader on the
 * bytes already in memory.
 */
#include "cloud/CloudAvatarFiles.h"

#include "core/Localization.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 AvatarFileCap = 32 * 1024 * 1024;

// The picture's format by its first two bytes; empty for none of the four.
QByteArray SniffedFormat(const QByteArray& head)
{
  const struct {
    unsigned char First, Second;
    const char* Format;
  } kinds[] = {{'B', 'M', "bmp"}, {'G', 'I', "gif"}, {0xFF, 0xD8, "jpeg"}, {0x89, 'P', "png"}};
  for (const auto& kind : kinds)
    if (head.size() >= 2 && uchar(head[0]) == kind.First && uchar(head[1]) == kind.Second)
      return kind.Format;
  return {};
}

} // namespace

QString AvatarFileRefusal(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Translate(u"The file %s cannot be read."_s).replace(u"%s"_s, path);
  // The size is checked before readAll, so a file over the limit is not loaded into memory.
  if (file.size() > AvatarFileCap)
    return Translate(u"The picture is larger than 32 MB; choose a smaller one."_s);
  const QByteArray bytes = file.readAll();
  const QByteArray format = SniffedFormat(bytes.left(2));
  if (format.isEmpty())
    return Translate(u"Invalid File Type"_s);
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, format);
  // A text file that begins with "BM" passes the two-byte test as a bitmap and is turned down
  // here.
  if (!reader.canRead() || reader.size().isEmpty())
    return Translate(u"The file is not a picture that can be read."_s);
  return QString();
}
