// Rendered theme icons kept between runs: what one run keeps the next one finds, pixel for pixel;
// a file of another stamp or a damaged one gives nothing; only what a run used is written again,
// and only when it rendered something. ThemeIcon answers from the store and renders anew once the
// icon themes changed. The splash picture is kept there too.
#include "RenderedImageStore.h"
#include "ThemeImages.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using ThemeImages::TRenderedImageStore;

namespace {

QImage Gradient(int width, int height)
{
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 5, 200, (x + y) % 256)));
  return image;
}

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(data);
}

class RenderedImageStoreTest : public testing::Test {
protected:
  QString Path() const { return FFolder.filePath(u"store/rendered-icons"_s); }

  // A file holding a 16x16 and a 5x3 picture and an icon that was not found.
  void WriteThreePictures()
  {
    TRenderedImageStore store(Path(), "stamp");
    store.Insert(u"folder|16|light"_s, Gradient(16, 16));
    store.Insert(u"odd|5|dark"_s, Gradient(5, 3));
    store.Insert(u"missing|16|light"_s, QImage());
    ASSERT_TRUE(store.Save());
  }

  QTemporaryDir FFolder;
};

TEST_F(RenderedImageStoreTest, TheNextRunFindsWhatWasKeptPixelForPixel)
{
  WriteThreePictures();
  std::optional<QImage> folder;
  {
    TRenderedImageStore store(Path(), "stamp");
    folder = store.Find(u"folder|16|light"_s);
    const std::optional<QImage> odd = store.Find(u"odd|5|dark"_s);
    const std::optional<QImage> missing = store.Find(u"missing|16|light"_s);
    ASSERT_TRUE(odd && missing);
    EXPECT_EQ(*odd, Gradient(5, 3));
    EXPECT_TRUE(missing->isNull());
    EXPECT_FALSE(store.Find(u"folder|32|light"_s));
  }
  // A picture read from the file stays valid after its store is gone.
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, Gradient(16, 16));
}

// A picture read lies over the file's bytes: it keeps its pixels when another run writes the file
// anew, and drawing on it changes neither the file nor the same picture found again.
TEST_F(RenderedImageStoreTest, APictureReadKeepsItsPixelsWhenTheFileIsWrittenAnewOrItIsDrawnOn)
{
  WriteThreePictures();
  TRenderedImageStore store(Path(), "stamp");
  std::optional<QImage> folder = store.Find(u"folder|16|light"_s);
  ASSERT_TRUE(folder);
  {
    TRenderedImageStore other(Path(), "another stamp");
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    other.Insert(u"folder|16|light"_s, red);
    ASSERT_TRUE(other.Save());
  }
  EXPECT_EQ(*folder, Gradient(16, 16));
  folder->fill(Qt::blue);
  EXPECT_EQ(store.Find(u"folder|16|light"_s), Gradient(16, 16));
  TRenderedImageStore again(Path(), "stamp");
  EXPECT_FALSE(again.Find(u"folder|16|light"_s)) << "the other run's file carries its own stamp";
}

TEST_F(RenderedImageStoreTest, AFileOfAnotherStampGivesNothingAndIsWrittenAfresh)
{
  WriteThreePictures();
  TRenderedImageStore other(Path(), "another stamp");
  EXPECT_FALSE(other.Find(u"folder|16|light"_s));
  other.Insert(u"chart|24|dark"_s, Gradient(24, 24));
  ASSERT_TRUE(other.Save());

  TRenderedImageStore again(Path(), "another stamp");
  EXPECT_TRUE(again.Find(u"chart|24|dark"_s));
  EXPECT_FALSE(again.Find(u"folder|16|light"_s));
}

TEST_F(RenderedImageStoreTest, WritesOnlyAfterSomethingWasRenderedAndOnlyWhatTheRunUsed)
{
  WriteThreePictures();
  {
    TRenderedImageStore store(Path(), "stamp");
    ASSERT_TRUE(store.Find(u"folder|16|light"_s));
    ASSERT_TRUE(QFile::remove(Path()));
    // Nothing new: the file is not written.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(QFile::exists(Path()));
    store.Insert(u"chart|24|dark"_s, Gradient(24, 24));
    ASSERT_TRUE(store.Save());
  }
  TRenderedImageStore next(Path(), "stamp");
  EXPECT_TRUE(next.Find(u"folder|16|light"_s));
  EXPECT_TRUE(next.Find(u"chart|24|dark"_s));
  EXPECT_FALSE(next.Find(u"odd|5|dark"_s));
}

// Every cut of a good file, and good files with one field made impossible, give an empty store
// that reads nothing outside the file; the next write makes the file good again.
TEST_F(RenderedImageStoreTest, ADamagedFileGivesNothing)
{
  WriteThreePictures();
  const QByteArray good = ReadAll(Path());
  ASSERT_GT(good.size(), 1000);
  const auto patched = [&good](qsizetype at, quint32 value) {
    QByteArray data = good;
    data.replace(at, 4, reinterpret_cast<const char*>(&value), 4);
    return data;
  };
  const qsizetype count = 4 + 4 + 4 + 8; // magic, version, stamp length, "stamp" padded
  const qsizetype firstKeyLength = count + 4;
  QList<QByteArray> damaged;
  for (qsizetype length = 0; length < good.size(); length += 1 + length / 8)
    damaged.append(good.left(length));
  damaged << good + "x" << patched(4, 2) << patched(8, 0xffffffff) << patched(count, 0xffffffff)
          << patched(count, 4) << patched(firstKeyLength, 0x7fffffff);
  for (const QByteArray& data : damaged) {
    WriteAll(Path(), data);
    TRenderedImageStore store(Path(), "stamp");
    EXPECT_FALSE(store.Find(u"folder|16|light"_s)) << data.size() << " bytes";
    EXPECT_FALSE(store.Find(u"missing|16|light"_s)) << data.size() << " bytes";
  }
  TRenderedImageStore store(Path(), "stamp");
  store.Insert(u"folder|16|light"_s, Gradient(16, 16));
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(*TRenderedImageStore(Path(), "stamp").Find(u"folder|16|light"_s), Gradient(16, 16));
}

TEST_F(RenderedImageStoreTest, AFolderThatCannotBeWrittenFailsTheSave)
{
  WriteAll(FFolder.filePath(u"store"_s), "a file where the folder should be");
  TRenderedImageStore store(Path(), "stamp");
  store.Insert(u"folder|16|light"_s, Gradient(16, 16));
  EXPECT_FALSE(store.Save());
}

// The program's store: a second run answers from the file without rendering (it writes nothing),
// and renders again once an icon theme changed.
TEST_F(RenderedImageStoreTest, ThemeIconAnswersFromTheStoreUntilTheThemesChange)
{
  const auto stop = qScopeGuard([] { ThemeImages::StopRenderedImageStore(); });
  const QString icon = u"folder"_s;
  ThemeImages::UseRenderedImageStore(Path());
  const QImage rendered = ThemeImages::ThemeIcon(icon, 24, false);
  ASSERT_FALSE(rendered.isNull());
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());
  const QByteArray kept = ReadAll(Path());
  ASSERT_FALSE(kept.isEmpty());

  ThemeImages::UseRenderedImageStore(Path());
  ASSERT_TRUE(QFile::remove(Path()));
  EXPECT_EQ(ThemeImages::ThemeIcon(icon, 24, false), rendered);
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());
  EXPECT_FALSE(QFile::exists(Path()));

  WriteAll(Path(), kept);
  const QString theme = QDir::homePath() + u"/.icons/Another"_s;
  ASSERT_TRUE(QDir().mkpath(theme));
  const auto removeTheme = qScopeGuard([&theme] { QDir(theme).removeRecursively(); });
  WriteAll(theme + u"/index.theme"_s, "[Icon Theme]\nName=Another\n");
  ThemeImages::UseRenderedImageStore(Path());
  EXPECT_EQ(ThemeImages::ThemeIcon(icon, 24, false), rendered);
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());
  EXPECT_NE(ReadAll(Path()), kept);
}

// The splash picture is kept with the icons: the next run gets it from the file as it was drawn,
// opaque as drawn, and draws nothing anew; each theme's picture has a place of its own.
TEST_F(RenderedImageStoreTest, TheSplashPictureComesFromTheStoreAsDrawn)
{
  const auto stop = qScopeGuard([] { ThemeImages::StopRenderedImageStore(); });
  using ThemeImages::TImageModule;
  ThemeImages::UseRenderedImageStore(Path());
  const QImage light = ThemeImages::ResourceImage(TImageModule::Program, u"SPLASH"_s);
  const QImage dark = ThemeImages::ResourceImage(TImageModule::Program, u"SPLASH_DARK"_s);
  ASSERT_FALSE(light.isNull());
  ASSERT_NE(light, dark);
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());

  ThemeImages::UseRenderedImageStore(Path());
  ASSERT_TRUE(QFile::remove(Path()));
  for (const auto& [name, drawn] : {std::pair{u"SPLASH"_s, light}, std::pair{u"SPLASH_DARK"_s, dark}}) {
    const QImage kept = ThemeImages::ResourceImage(TImageModule::Program, name);
    EXPECT_EQ(kept.format(), drawn.format()) << name.toStdString();
    EXPECT_EQ(kept, drawn) << name.toStdString();
  }
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());
  EXPECT_FALSE(QFile::exists(Path()));
}

// What the splash shows is the file's: a pixel changed in the kept picture shows changed.
TEST_F(RenderedImageStoreTest, TheSplashPictureIsReadFromTheFile)
{
  const auto stop = qScopeGuard([] { ThemeImages::StopRenderedImageStore(); });
  using ThemeImages::TImageModule;
  ThemeImages::UseRenderedImageStore(Path());
  const QImage drawn = ThemeImages::ResourceImage(TImageModule::Program, u"SPLASH"_s);
  ASSERT_TRUE(ThemeImages::SaveRenderedImageStore());
  QByteArray data = ReadAll(Path());
  const qsizetype key = data.indexOf("splash|1|light|");
  ASSERT_GE(key, 0);
  // The key's length stands before it; its padded bytes, the width and the height after it.
  quint32 keyLength = 0;
  std::memcpy(&keyLength, data.constData() + key - 4, 4);
  const qsizetype firstPixel = key + ((keyLength + 3) & ~3u) + 8;
  const QRgb changed = qRgb(1, 2, 3);
  std::memcpy(data.data() + firstPixel, &changed, 4);
  WriteAll(Path(), data);

  ThemeImages::UseRenderedImageStore(Path());
  const QImage kept = ThemeImages::ResourceImage(TImageModule::Program, u"SPLASH"_s);
  ASSERT_EQ(kept.size(), drawn.size());
  EXPECT_EQ(kept.pixel(0, 0), changed);
  EXPECT_EQ(kept.pixel(1, 0), drawn.pixel(1, 0));
}

} // namespace
