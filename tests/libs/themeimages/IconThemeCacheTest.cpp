// The icon cache of a theme folder, written here in GTK's layout: which folders hold an icon and
// in which kinds of file, names sharing a hash bucket, caches that must not be trusted, and
// damaged files that must give nothing rather than read outside themselves.
#include "IconThemeCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using ThemeImages::TIconThemeCache;

namespace {

// Directory is an index into TCacheContent::Directories and Kinds a set of bit flags: {0, Svg} in
// Theme says that scalable/apps holds an SVG file.
struct TCacheImage {
  uint16_t Directory;
  uint16_t Kinds;
};

struct TCacheContent {
  std::vector<QByteArray> Directories;
  // Being a sorted map, it gives the icons to CacheBytes in name order, however they are listed;
  // the order along a chain follows from that.
  std::map<QByteArray, std::vector<TCacheImage>> Icons;
  // Must not be 0, since the hash is taken modulo this count.
  uint32_t Buckets = 7;
};

// Each step is hash * 31 plus the next byte, wrapping at 32 bits. "ab" gives 97 * 31 + 98 = 3105,
// which is bucket 4 of 7. Bytes count as signed, so one above 127 subtracts. The name must not be
// empty, as its first byte is the starting value.
uint32_t GtkHash(const QByteArray& name)
{
  uint32_t hash = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[0])));
  for (qsizetype i = 1; i < name.size(); ++i)
    hash = (hash << 5) - hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
  return hash;
}

// A byte buffer written big-endian, with offsets filled in once known.
class TBuffer {
public:
  uint32_t Size() const { return static_cast<uint32_t>(FData.size()); }
  uint32_t Put16(uint16_t value) { return Put(value); }
  uint32_t Put32(uint32_t value) { return Put(value); }
  // Overwrites four bytes that are already there and never grows the buffer, so the offset must
  // come from an earlier Put32.
  void Patch32(uint32_t at, uint32_t value) { qToBigEndian(value, FData.data() + at); }
  uint32_t PutText(const QByteArray& text)
  {
    const uint32_t at = Size();
    FData.append(text).append('\0');
    return at;
  }
  const QByteArray& Data() const { return FData; }

private:
  // Appends the value in as many bytes as its type has and returns the offset where it starts,
  // which callers keep for a later patch or as a link to this place.
  template <typename T>
  uint32_t Put(T value)
  {
    const uint32_t at = Size();
    FData.resize(FData.size() + sizeof(T));
    qToBigEndian(value, FData.data() + at);
    return at;
  }
  QByteArray FData;
};

// The cache as gtk-update-icon-cache lays it out: header, hash table, chained icon entries with
// their image lists, the folder list, and the texts.
QByteArray CacheBytes(const TCacheContent& content)
{
  TBuffer buffer;
  // The header takes 12 bytes: the version as two 16-bit numbers, then the offsets of the hash
  // table at 4 and of the folder list at 8. The damage cases below rely on these places.
  buffer.Put16(1);
  buffer.Put16(0);
  const uint32_t hashField = buffer.Put32(0);
  const uint32_t directoriesField = buffer.Put32(0);
  buffer.Patch32(hashField, buffer.Size());
  buffer.Put32(content.Buckets);
  std::vector<uint32_t> bucketFields;
  for (uint32_t i = 0; i < content.Buckets; ++i)
    bucketFields.push_back(buffer.Put32(0xffffffff));
  // 0xffffffff marks an empty bucket and also the end of a chain.
  std::vector<uint32_t> chainHeads(content.Buckets, 0xffffffff);
  for (const auto& [name, images] : content.Icons) {
    const uint32_t bucket = GtkHash(name) % content.Buckets;
    // Each entry is put in front of its chain: it links to the former head and then becomes the
    // head. With one bucket, Theme's chain therefore runs backwards through the names:
    // office-chart-area, edit-find, document-open.
    const uint32_t entry = buffer.Put32(chainHeads[bucket]);
    chainHeads[bucket] = entry;
    const uint32_t nameField = buffer.Put32(0);
    const uint32_t imagesField = buffer.Put32(0);
    // The image list starts right behind the entry's three fields: a count, then eight bytes for
    // each image.
    buffer.Patch32(imagesField, buffer.Size());
    buffer.Put32(static_cast<uint32_t>(images.size()));
    for (const TCacheImage& image : images) {
      buffer.Put16(image.Directory);
      buffer.Put16(image.Kinds);
      buffer.Put32(0);
    }
    buffer.Patch32(nameField, buffer.PutText(name));
  }
  // The heads are final only once every icon has been placed, so the bucket fields are filled in
  // here.
  for (uint32_t i = 0; i < content.Buckets; ++i)
    buffer.Patch32(bucketFields[i], chainHeads[i]);
  buffer.Patch32(directoriesField, buffer.Size());
  buffer.Put32(static_cast<uint32_t>(content.Directories.size()));
  std::vector<uint32_t> directoryFields;
  for (size_t i = 0; i < content.Directories.size(); ++i)
    directoryFields.push_back(buffer.Put32(0));
  // The texts go in after the whole table of offsets, which must stay in one piece. The last
  // folder's text thus ends the file.
  for (size_t i = 0; i < content.Directories.size(); ++i)
    buffer.Patch32(directoryFields[i], buffer.PutText(content.Directories[i]));
  return buffer.Data();
}

const TCacheContent Theme{{"scalable/apps", "48x48/apps", "16x16/actions"},
                          {{"office-chart-area", {{0, TIconThemeCache::Svg}, {1, TIconThemeCache::Png}}},
                           {"edit-find", {{2, TIconThemeCache::Svg | TIconThemeCache::Png}}},
                           {"document-open", {{1, TIconThemeCache::Png}, {2, TIconThemeCache::Svg}}}}};

class IconThemeCacheTest : public testing::Test {
protected:
  // The file is closed on return, so its bytes are written out before a test opens the cache. A
  // failed assertion leaves only this helper; the calling test goes on.
  void WriteCache(const QByteArray& bytes)
  {
    QFile file(FRoot.filePath(u"icon-theme.cache"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  QString Root() const { return FRoot.path(); }

private:
  QTemporaryDir FRoot;
};

struct TFindCase {
  // Becomes part of the test's name, so it must be unique in its suite and hold only letters,
  // digits and underscores.
  std::string Name;
  uint32_t Buckets;
  QString Icon;
  QHash<QString, uint16_t> Holders;
};

class IconThemeCacheFindCase : public IconThemeCacheTest, public testing::WithParamInterface<TFindCase> {};

TEST_P(IconThemeCacheFindCase, GivesTheFoldersHoldingTheIconWithTheirKindsOfFile)
{
  TCacheContent content = Theme;
  content.Buckets = GetParam().Buckets;
  WriteCache(CacheBytes(content));
  const TIconThemeCache cache(Root());
  ASSERT_TRUE(cache.IsValid());
  // The folders must come back in file order, because the image entries refer to them by position.
  EXPECT_EQ(cache.Directories(), QStringList({u"scalable/apps"_s, u"48x48/apps"_s, u"16x16/actions"_s}));
  EXPECT_EQ(cache.Find(GetParam().Icon), GetParam().Holders);
}

INSTANTIATE_TEST_SUITE_P(
  Names, IconThemeCacheFindCase,
  testing::Values(
    TFindCase{"TwoFolders", 7, u"office-chart-area"_s,
              {{u"scalable/apps"_s, TIconThemeCache::Svg}, {u"48x48/apps"_s, TIconThemeCache::Png}}},
    TFindCase{"BothKindsInOneFolder", 7, u"edit-find"_s,
              {{u"16x16/actions"_s, TIconThemeCache::Svg | TIconThemeCache::Png}}},
    // One bucket: every name hangs on one chain, and each must be told apart along it.
    TFindCase{"FirstOfAChain", 1, u"office-chart-area"_s,
              {{u"scalable/apps"_s, TIconThemeCache::Svg}, {u"48x48/apps"_s, TIconThemeCache::Png}}},
    TFindCase{"LastOfAChain", 1, u"document-open"_s,
              {{u"48x48/apps"_s, TIconThemeCache::Png}, {u"16x16/actions"_s, TIconThemeCache::Svg}}},
    TFindCase{"Unknown", 7, u"no-such-icon"_s, {}}, TFindCase{"UnknownOnAChain", 1, u"no-such-icon"_s, {}},
    TFindCase{"Empty", 7, QString(), {}}),
  [](const auto& info) { return info.param.Name; });

TEST_F(IconThemeCacheTest, IsNotTrustedWhenOlderThanTheThemeFolder)
{
  WriteCache(CacheBytes(Theme));
  QFile file(Root() + u"/icon-theme.cache"_s);
  // ReadWrite keeps the content, where WriteOnly would empty the file. The cache must fail for its
  // age alone, an hour behind the folder that was just written to.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  file.close();
  const TIconThemeCache cache(Root());
  EXPECT_FALSE(cache.IsValid());
  EXPECT_TRUE(cache.Find(u"edit-find"_s).isEmpty());
}

TEST_F(IconThemeCacheTest, IsNotValidWithoutAFileOrInAnotherVersion)
{
  EXPECT_FALSE(TIconThemeCache(Root()).IsValid());
  QByteArray bytes = CacheBytes(Theme);
  // The low byte of the big-endian major version: 00 01 becomes 00 02.
  bytes[1] = 2;
  WriteCache(bytes);
  EXPECT_FALSE(TIconThemeCache(Root()).IsValid());
}

struct TDamageCase {
  std::string Name;
  std::function<void(QByteArray&)> Damage;
};

class IconThemeCacheDamageCase : public IconThemeCacheTest, public testing::WithParamInterface<TDamageCase> {};

// A damaged cache may lose icons but never reads outside the file or loops for ever.
TEST_P(IconThemeCacheDamageCase, GivesNothingItCannotRead)
{
  TCacheContent content = Theme;
  // One bucket puts all three icons on one chain, so damage to its head entry lies in the way of
  // every search.
  content.Buckets = 1;
  QByteArray bytes = CacheBytes(content);
  GetParam().Damage(bytes);
  WriteCache(bytes);
  const TIconThemeCache cache(Root());
  for (const QString& icon : {u"office-chart-area"_s, u"edit-find"_s, u"document-open"_s, u"no-such-icon"_s})
    for (const QString& folder : cache.Find(icon).keys())
      EXPECT_TRUE(cache.Directories().contains(folder)) << folder.toStdString();
}

// Both work on offsets from the start of the file and check no bounds, so the damage cases must
// use them before any cut.
void Put32(QByteArray& bytes, uint32_t at, uint32_t value) { qToBigEndian(value, bytes.data() + at); }
uint32_t Get32(const QByteArray& bytes, uint32_t at) { return qFromBigEndian<uint32_t>(bytes.constData() + at); }

INSTANTIATE_TEST_SUITE_P(
  Damages, IconThemeCacheDamageCase,
  testing::Values(
    TDamageCase{"Truncated", [](QByteArray& bytes) { bytes.truncate(bytes.size() / 2); }},
    TDamageCase{"HeaderOnly", [](QByteArray& bytes) { bytes.truncate(12); }},
    TDamageCase{"HashTableOutside", [](QByteArray& bytes) { Put32(bytes, 4, 0xfffffff0); }},
    TDamageCase{"FolderListOutside", [](QByteArray& bytes) { Put32(bytes, 8, uint32_t(bytes.size()) + 8); }},
    TDamageCase{"ChainLoopsOnItself",
                [](QByteArray& bytes) {
                  // The hash table's offset stands at 4, and its first bucket follows the bucket
                  // count: 12 + 4 = 16 here, where the head entry's offset is read.
                  const uint32_t head = Get32(bytes, Get32(bytes, 4) + 4);
                  // The entry's first field is its link, so it now follows itself, and a search
                  // for any other name would never reach an end mark.
                  Put32(bytes, head, head);
                }},
    TDamageCase{"HugeImageCount",
                [](QByteArray& bytes) {
                  const uint32_t head = Get32(bytes, Get32(bytes, 4) + 4);
                  // The field at head + 8 leads to the image list, whose first word is the count.
                  // At eight bytes an image, this count no longer fits 32 bits as a length.
                  Put32(bytes, Get32(bytes, head + 8), 0x7fffffff);
                }},
    TDamageCase{"FolderIndexOutOfRange",
                [](QByteArray& bytes) {
                  const uint32_t head = Get32(bytes, Get32(bytes, 4) + 4);
                  // Skips the count to reach the first image's folder index; 900 is far beyond the
                  // three folders listed.
                  qToBigEndian<uint16_t>(900, bytes.data() + Get32(bytes, head + 8) + 4);
                }},
    TDamageCase{"UnterminatedLastText", [](QByteArray& bytes) { bytes.chop(1); }}),
  [](const auto& info) { return info.param.Name; });

} // namespace
