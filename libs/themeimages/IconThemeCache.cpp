/*
 * Finds which subfolders of an icon theme hold an icon by reading the theme's GTK cache file
 * instead of listing the folders. The constructor maps the file and reads the folder list once;
 * Find then follows the hash table to the icon's entry and turns its folder numbers into names.
 * Numbers are big-endian and offsets count from the file's start. An offset outside the file reads
 * as 0, EndOfChain or null, so damaged data ends a walk early.
 */
#include "IconThemeCache.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace ThemeImages {

namespace {

constexpr uint16_t MajorVersion = 1;
constexpr uint32_t EndOfChain = 0xffffffff;
// Header: version (2 + 2 bytes), then the offsets of the hash table and of the folder list.
constexpr uint32_t HeaderSize = 12;

// GTK's hash of an icon name, over signed characters as GTK reads them.
uint32_t IconNameHash(const QByteArray& name)
{
  if (name.isEmpty())
    return 0;
  // Each step is hash * 31 plus the byte, modulo 2^32: "ab" gives 97 * 31 + 98 = 3105. Bytes above
  // 127 count as negative; read as unsigned they would lead to other buckets.
  uint32_t hash = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[0])));
  for (qsizetype i = 1; i < name.size(); ++i)
    hash = (hash << 5) - hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
  return hash;
}

} // namespace

TIconThemeCache::TIconThemeCache(const QString& root) : FFile(root + u"/icon-theme.cache"_s)
{
  const QFileInfo cache(FFile.fileName());
  // A folder changed after its cache was written makes the cache outdated; equal times still pass.
  if (!cache.isFile() || cache.lastModified() < QFileInfo(root).lastModified())
    return;
  const qint64 size = cache.size();
  if (size < HeaderSize || size > std::numeric_limits<uint32_t>::max() || !FFile.open(QIODevice::ReadOnly))
    return;
  const uchar* data = FFile.map(0, size);
  if (!data || qFromBigEndian<uint16_t>(data) != MajorVersion)
    return;
  // The data and its size must be set before ReadDirectories, whose reads are bounded by them.
  FData = data;
  FSize = static_cast<uint32_t>(size);
  FDirectories = ReadDirectories();
}

uint16_t TIconThemeCache::Read16(uint64_t offset) const
{
  return Holds(offset, 2) ? qFromBigEndian<uint16_t>(FData + offset) : 0;
}

uint32_t TIconThemeCache::Read32(uint64_t offset) const
{
  return Holds(offset, 4) ? qFromBigEndian<uint32_t>(FData + offset) : EndOfChain;
}

const char* TIconThemeCache::Text(uint64_t offset) const
{
  if (offset >= FSize)
    return nullptr;
  const auto* text = reinterpret_cast<const char*>(FData + offset);
  return std::memchr(text, 0, FSize - offset) ? text : nullptr;
}

QStringList TIconThemeCache::ReadDirectories() const
{
  QStringList directories;
  const uint32_t list = Read32(8);
  const uint32_t count = Read32(list);
  for (uint32_t i = 0; count != EndOfChain && i < count && Holds(list + 4 + 4ull * i, 4); ++i) {
    const char* name = Text(Read32(list + 4 + 4ull * i));
    // An unreadable name keeps its place as an empty string, because image records refer to
    // folders by position.
    directories.append(name ? QString::fromUtf8(name) : QString());
  }
  return directories;
}

QHash<QString, uint16_t> TIconThemeCache::Find(const QString& iconName) const
{
  QHash<QString, uint16_t> holders;
  if (!IsValid())
    return holders;
  const QByteArray name = iconName.toUtf8();
  const uint32_t hashTable = Read32(4);
  const uint32_t buckets = Read32(hashTable);
  if (buckets == 0 || buckets == EndOfChain)
    return holders;
  uint32_t entry = Read32(hashTable + 4ull + 4ull * (IconNameHash(name) % buckets));
  // An entry takes 12 bytes: a damaged chain that loops ends after as many steps as could fit.
  bool found = false;
  for (uint32_t steps = FSize / 12; !found && entry != EndOfChain && steps > 0; --steps) {
    const char* entryName = Text(Read32(entry + 4ull));
    found = entryName && name == entryName;
    if (!found)
      entry = Read32(entry);
  }
  if (!found)
    return holders;
  const uint32_t images = Read32(entry + 8ull);
  const uint32_t count = Read32(images);
  // Image records of 8 bytes follow the count: for i = 1 the folder number is at images + 12 and
  // the value returned with it at images + 14.
  for (uint32_t i = 0; count != EndOfChain && i < count && Holds(images + 4 + 8ull * i, 8); ++i) {
    const uint16_t directory = Read16(images + 4 + 8ull * i);
    if (directory < FDirectories.size() && !FDirectories[directory].isEmpty())
      holders.insert(FDirectories[directory], Read16(images + 6 + 8ull * i));
  }
  return holders;
}

} // namespace ThemeImages
