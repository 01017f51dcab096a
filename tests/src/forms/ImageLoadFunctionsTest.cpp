// The image binding of the forms (named resources with their dark and density variants, the
// record of bound images and their reload at a new scale, the enclosing base form) and the
// scaled-font cache.
#include "forms/BaseForm.h"
#include "core/DeverirOptions.h"
#include "core/KestrUtils.h"
#include "forms/FormPlacement.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/ScaledFonts.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "icons/ResourceImages.h"

#include "support/LibraryFolderFixture.h"
#include "support/ScopedEntry.h"
#include "support/ScreenScale.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QIcon>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks how fonts and images follow the screen scale, and how a base form remembers what was
// loaded into its controls. A load finds the enclosing base form, fills the target and, when
// binding is asked for, records the target in that form's collector; a reload later walks those
// records at the new scale. Tests from the program's own images come first, and those on
// ImageBindingTest replace the resource library's entry points with fakes serving generated
// squares. The scale has to be set before a load or reload, as the pixel sizes are derived from it
// then.
TEST(ScaledFonts, OneCopyPerFontAndDensityWithOnlyNameAndSize)
{
  // A family name of its own keeps this cache entry apart from fonts cached elsewhere, which the
  // count of two below relies on.
  QFont source(u"ScaledFontsTestFamily"_s);
  source.setPointSize(11);
  source.setBold(true);
  QWidget control;
  TScreenScale scale(1.0f);
  const auto at96 = ObtainScaledFont(&control, &source);
  ASSERT_TRUE(at96.has_value());
  EXPECT_EQ(at96->family(), u"ScaledFontsTestFamily"_s);
  EXPECT_EQ(at96->pointSize(), 11);
  EXPECT_FALSE(at96->bold());
  EXPECT_EQ(*ObtainScaledFont(&control, &source), *at96);

  scale.Set(1.5f);
  const auto at144 = ObtainScaledFont(&control, &source);
  ASSERT_TRUE(at144.has_value());
  // The point size stays 11 at either scale; what changes is the density the copy is filed under.
  EXPECT_EQ(at144->pointSize(), 11);
  EXPECT_FALSE(at144->bold());
  // The cache is keyed by source font, then by density: 96 * 1.0 and 96 * 1.5 = 144. The repeated
  // call at 96 reused its entry, so there are two and not three.
  const QHash<float, QFont>& cached = ScaledFontCache()[source];
  EXPECT_EQ(cached.size(), 2);
  EXPECT_TRUE(cached.contains(96.0f));
  EXPECT_TRUE(cached.contains(144.0f));

  EXPECT_FALSE(ObtainScaledFont(nullptr, &source).has_value());
  EXPECT_FALSE(ObtainScaledFont(&control, nullptr).has_value());
}

TEST(ImageLoadFunctions, TheParentBaseFormIsTheNearestEnclosingOne)
{
  TBaseForm form;
  auto* plain = new QWidget(&form);
  auto* control = new QWidget(plain);
  // The search starts at the control itself, so a form is its own answer, and plain widgets in
  // between are passed over.
  EXPECT_EQ(TImageLoadFunctions::GetParentBaseForm(control), &form);
  EXPECT_EQ(TImageLoadFunctions::GetParentBaseForm(&form), &form);
  QWidget topLevel;
  auto* stray = new QWidget(&topLevel);
  EXPECT_EQ(TImageLoadFunctions::GetParentBaseForm(stray), nullptr);

  // Outside every base form nothing loads.
  TImage image(&topLevel);
  // Binding is requested, but without a base form there is no collector to hold a record, and the
  // picture stays null.
  TImageLoadFunctions::LoadImageFromResourceName(&image, &image, u"CHECKBOX_ON"_s, false, true);
  EXPECT_TRUE(image.Picture().isNull());
  EXPECT_EQ(TImageLoadFunctions::ObtainImageCollector(&image), nullptr);
}

TEST(ImageLoadFunctions, CollectionItemsAreBoundWithTheirListAndIndex)
{
  // The collections are global: they are created and finalized here only if nobody had set them up
  // before.
  const bool ownImages = !ImageCollection16x16;
  if (ownImages)
    InitializeImageCollections();
  {
    // The inner block destroys the form and its controls before the collections they were loaded
    // from can be finalized.
    TScreenScale scale(1.0f);
    TBaseForm form;
    EXPECT_EQ(TImageLoadFunctions::ObtainImageList(il32x32, &form), ImageCollection32x32);
    auto* image = new TImage(&form);
    auto* button = new QToolButton(&form);
    QIcon icon;
    TImageLoadFunctions::LoadImageFromImageList(il16x16, &form, image, 0, true);
    TImageLoadFunctions::LoadImageFromImageList(il32x32, &form, button, 1, true);
    TImageLoadFunctions::LoadImageFromImageList(il16x16, &form, &icon, 2, true);
    EXPECT_EQ(image->Picture().size(), QSize(16, 16));
    EXPECT_EQ(image->size(), QSize(16, 16));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(icon.isNull());
    TImageLoadFunctions::TImageCollector* collector = TImageLoadFunctions::ObtainImageCollector(&form);
    // For a collection item the record's name is the index as text, with the list kept beside it.
    EXPECT_EQ(collector->FImageDict.value(image).Name, u"0"_s);
    EXPECT_TRUE(collector->FImageDict.value(button).FromImageList);
    EXPECT_EQ(collector->FImageDict.value(button).ImageList, il32x32);
    // An icon is no widget, so it is recorded by its address in a separate dictionary.
    EXPECT_EQ(collector->FImageGraphicDict.value(&icon).Name, u"2"_s);

    scale.Set(2.0f);
    TImageLoadFunctions::ReloadBindingImages(&form);
    // At 2.0 the picture has 32 pixels a side while the control keeps its 16 device-independent
    // ones.
    EXPECT_EQ(image->Picture().size(), QSize(32, 32));
    EXPECT_EQ(image->size(), QSize(16, 16));
    // The icon is a local declared after the form and so dies first; unbinding removes its address
    // from the record before that.
    TImageLoadFunctions::UnbindImageFromControl(&form, &icon);
    EXPECT_TRUE(collector->FImageGraphicDict.isEmpty());
  }
  if (ownImages)
    FinalizeImageCollections();
}

TEST(ImageLoadFunctions, AStockIconFillsItsSquareAndIsBound)
{
  TBaseForm form;
  auto* image = new TImage(&form);
  TImageLoadFunctions::LoadStockIcon(&form, image, StockIconWarning, true);
  EXPECT_FALSE(image->Picture().isNull());
  EXPECT_EQ(TImageLoadFunctions::ObtainImageCollector(&form)->FStockIconDict.value(image), StockIconWarning);
  auto* other = new TImage(&form);
  // 1 yields no stock icon here: the control stays empty, and nothing is recorded although binding
  // was requested.
  TImageLoadFunctions::LoadStockIcon(&form, other, 1, true);
  EXPECT_TRUE(other->Picture().isNull());
  EXPECT_FALSE(TImageLoadFunctions::ObtainImageCollector(&form)->FStockIconDict.contains(other));
}

TEST(ImageLoadFunctions, AnImageFileFillsTheControlOrItsDefaultShows)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"logo.png"_s);
  QImage file(64, 32, QImage::Format_ARGB32);
  file.fill(Qt::blue);
  ASSERT_TRUE(file.save(path));
  TScreenScale scale(1.0f);
  TBaseForm form;
  auto* image = new TImage(&form);
  TImageLoadFunctions::LoadImageFromPath(&form, image, path, QString(), 20, 0, true);
  // The 64 by 32 file does not pass its shape on: the control becomes a square of 20.
  EXPECT_EQ(image->size(), QSize(20, 20));
  EXPECT_FALSE(image->Picture().isNull());
  const TImageLoadFunctions::TImagePathInfo info =
    TImageLoadFunctions::ObtainImageCollector(&form)->FPathImageDict.value(image);
  EXPECT_EQ(info.Path, path);
  EXPECT_EQ(info.ImageHeight, 20);

  auto* missing = new TImage(&form);
  // The file does not exist, so the named resource is shown in its place; with binding off, no
  // path is recorded.
  TImageLoadFunctions::LoadImageFromPath(&form, missing, folder.filePath(u"none.png"_s), u"CHECKBOX_ON"_s, 16, 16,
                                         false);
  EXPECT_FALSE(missing->Picture().isNull());
  EXPECT_FALSE(TImageLoadFunctions::ObtainImageCollector(&form)->FPathImageDict.contains(missing));
}

// The shared-forms resource library with just the images a test gives it, by name and side.
std::map<std::string, QByteArray> LibraryImages;
// The first image the library handed out: the variant shown (the plain one is read for its size).
std::string FirstLoaded;

// Encodes a solid square in memory. The side is what tells one variant from another in the tests.
QByteArray Png(int side)
{
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  // Saving to a buffer offers no file name to take the format from, so it is given explicitly.
  image.save(&buffer, "PNG");
  return data;
}

uint8_t FakeFind(const char* name) { return LibraryImages.contains(name) ? 1 : 0; }

// Hands out a heap copy that the receiver must give back through FakeFree. An unknown name returns
// 0 and leaves both outputs untouched.
uint8_t FakeLoad(const char* name, uint8_t** data, int64_t* size)
{
  const auto found = LibraryImages.find(name);
  if (found == LibraryImages.end())
    return 0;
  // Only the first name is kept, so the later read of the plain image for its size does not
  // replace the variant chosen. It must be cleared before each case.
  if (FirstLoaded.empty())
    FirstLoaded = name;
  *size = found->second.size();
  *data = new uint8_t[size_t(*size)];
  std::memcpy(*data, found->second.constData(), size_t(*size));
  return 1;
}

// Has to stay delete[], matching the new[] in FakeLoad.
void FakeFree(uint8_t* data) { delete[] data; }

// Puts the fakes in place of the library's find, load and free entries for one test. They go in
// after the library is loaded and are released in reverse order before it is unloaded.
class ImageBindingTest : public TLibraryFolderFixture {
protected:
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    LoadResXLLibrary();
    // A failure here skips the test body, yet TearDown still runs; resetting the guards is
    // harmless then because they are still null.
    ASSERT_EQ(ResXLLoadState(), lsLoaded);
    FFind = std::make_unique<TScopedEntry<decltype(LibResXL::resxlFindImage)>>(LibResXL::resxlFindImage, FakeFind);
    FLoad = std::make_unique<TScopedEntry<decltype(LibResXL::resxlLoadImage)>>(LibResXL::resxlLoadImage, FakeLoad);
    FFree = std::make_unique<TScopedEntry<decltype(LibResXL::resxlFreeData)>>(LibResXL::resxlFreeData, FakeFree);
    LibraryImages.clear();
    FirstLoaded.clear();
  }
  void TearDown() override
  {
    FFree.reset();
    FLoad.reset();
    FFind.reset();
    UnloadResXLLibrary();
    TLibraryFolderFixture::TearDown();
  }

  std::unique_ptr<TScopedEntry<decltype(LibResXL::resxlFindImage)>> FFind;
  std::unique_ptr<TScopedEntry<decltype(LibResXL::resxlLoadImage)>> FLoad;
  std::unique_ptr<TScopedEntry<decltype(LibResXL::resxlFreeData)>> FFree;
};

struct TVariantCase {
  const char* Name;
  std::map<std::string, int> Images; // name and side
  bool Dark;
  float Scale;
  // Name of the variant expected to be loaded first.
  std::string Loaded;
  // Expected side of the finished picture in pixels, which may differ from the side of the variant
  // it was drawn from.
  int Side;
};

TEST_F(ImageBindingTest, TheDensityVariantIsChosenAndTheSizeFollowsTheScale)
{
  // The side is the plain image's side times the scale, whichever variant supplies the pixels:
  // with _150 at 200 %, 16 * 2.0 = 32 is drawn from a 24 pixel image, and the dark _150 at 125 %
  // gives 16 * 1.25 = 20. Without a plain image there is nothing to multiply, so the variant keeps
  // its 24. A dark name looks only among dark variants, so the plain dark image is preferred to a
  // light _200.
  const TVariantCase cases[] = {
    {"plain at 100 %", {{"TEST_ICON", 16}, {"TEST_ICON_200", 32}}, false, 1.0f, "TEST_ICON", 16},
    {"_200 at 200 %", {{"TEST_ICON", 16}, {"TEST_ICON_200", 32}}, false, 2.0f, "TEST_ICON_200", 32},
    {"_150 as it is", {{"TEST_ICON", 16}, {"TEST_ICON_150", 24}}, false, 1.5f, "TEST_ICON_150", 24},
    {"plain only, scaled up", {{"TEST_ICON", 16}}, false, 1.5f, "TEST_ICON", 24},
    {"_150 when _200 is missing", {{"TEST_ICON", 16}, {"TEST_ICON_150", 24}}, false, 2.0f, "TEST_ICON_150", 32},
    {"no plain: the variant's own size", {{"TEST_ICON_150", 24}}, false, 2.0f, "TEST_ICON_150", 24},
    {"dark plain, scaled up", {{"TEST_ICON_200", 32}, {"TEST_ICON_DARK", 16}}, true, 2.0f, "TEST_ICON_DARK", 32},
    {"dark _150", {{"TEST_ICON_DARK", 16}, {"TEST_ICON_DARK_150", 24}}, true, 1.25f, "TEST_ICON_DARK_150", 20},
  };
  for (const TVariantCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LibraryImages.clear();
    FirstLoaded.clear();
    for (const auto& [name, side] : c.Images)
      LibraryImages[name] = Png(side);
    TScreenScale scale(c.Scale);
    TBaseForm form;
    auto* image = new TImage(&form);
    TImageLoadFunctions::LoadImageFromResourceName(&form, image, DarkResourceName(u"TEST_ICON"_s, c.Dark), false,
                                                   false);
    EXPECT_EQ(FirstLoaded, c.Loaded);
    EXPECT_EQ(image->Picture().size(), QSize(c.Side, c.Side));
    // The ratio carries the scale, so a 32 pixel picture at 2.0 is laid out as 16.
    EXPECT_EQ(image->Picture().devicePixelRatio(), c.Scale);
  }
}

TEST_F(ImageBindingTest, AMissingImageLeavesTheControlAndRecordsNothing)
{
  TBaseForm form;
  auto* image = new TImage(&form);
  const QImage before(3, 3, QImage::Format_ARGB32);
  image->SetPicture(before);
  // SetUp emptied the fake library, so the name is not found; the earlier picture stays and no
  // record is made despite the request to bind.
  TImageLoadFunctions::LoadImageFromResourceName(&form, image, u"TEST_NO_SUCH_ICON"_s, false, true);
  EXPECT_EQ(image->Picture(), before);
  EXPECT_TRUE(TImageLoadFunctions::ObtainImageCollector(&form)->FImageDict.isEmpty());
}

TEST_F(ImageBindingTest, BoundImagesAreRebuiltAtTheNewScale)
{
  LibraryImages = {{"TEST_ICON", Png(16)}, {"TEST_ICON_200", Png(32)}};
  TScreenScale scale(1.0f);
  TBaseForm form;
  auto* natural = new TImage(&form);
  auto* fitted = new TImage(&form);
  // The size must be set before loading, because a fitted image takes the control's size and not
  // its own.
  fitted->resize(20, 10);
  auto* unbound = new TImage(&form);
  TImageLoadFunctions::LoadImageFromResourceName(&form, natural, u"TEST_ICON"_s, false, true);
  TImageLoadFunctions::LoadImageFromResourceName(&form, fitted, u"TEST_ICON"_s, true, true);
  TImageLoadFunctions::LoadImageFromResourceName(&form, unbound, u"TEST_ICON"_s, false, false);
  TImageLoadFunctions::TImageCollector* collector = TImageLoadFunctions::ObtainImageCollector(&form);
  ASSERT_NE(collector, nullptr);
  // The sign after the name records how the image was loaded, + for fitted to the control and -
  // for its natural size, so that a reload can repeat it.
  EXPECT_EQ(collector->FImageDict.value(natural).Name, u"TEST_ICON-"_s);
  EXPECT_EQ(collector->FImageDict.value(fitted).Name, u"TEST_ICON+"_s);
  EXPECT_FALSE(collector->FImageDict.contains(unbound));
  EXPECT_EQ(fitted->Picture().size(), QSize(20, 10));

  scale.Set(2.0f);
  // Any control of the form will do: the reload goes through the enclosing base form, so natural
  // is rebuilt as well.
  TImageLoadFunctions::ReloadBindingImages(fitted);
  EXPECT_EQ(natural->Picture().size(), QSize(32, 32));
  // The control is still 20 by 10, which at 2.0 takes 40 by 20 pixels.
  EXPECT_EQ(fitted->Picture().size(), QSize(40, 20));
  EXPECT_EQ(unbound->Picture().size(), QSize(16, 16));

  // A move to another screen reloads them too.
  scale.Set(1.0f);
  QEvent screenChange(QEvent::ScreenChangeInternal);
  // sendEvent delivers at once, so the rebuilt pictures can be checked on the next line without
  // running the event loop.
  QCoreApplication::sendEvent(&form, &screenChange);
  EXPECT_EQ(natural->Picture().size(), QSize(16, 16));
  EXPECT_EQ(fitted->Picture().size(), QSize(20, 10));

  // Unbinding, or the control going away, ends the record.
  TImageLoadFunctions::UnbindImageFromControl(&form, natural);
  EXPECT_FALSE(collector->FImageDict.contains(natural));
  // Deleting the control also takes it out of its parent form, so it is not deleted twice, and its
  // record goes without an explicit unbind.
  delete fitted;
  EXPECT_TRUE(collector->FImageDict.isEmpty());
}

TEST_F(ImageBindingTest, AFreeStandingPictureIsBoundToo)
{
  LibraryImages = {{"TEST_ICON", Png(16)}};
  TScreenScale scale(1.0f);
  TBaseForm form;
  // A plain QImage is recorded by address and written through it on reload, so it has to be alive
  // whenever the form reloads.
  QImage picture;
  TImageLoadFunctions::LoadImageFromResourceName(&form, &picture, u"TEST_ICON"_s, false, true);
  EXPECT_EQ(picture.size(), QSize(16, 16));
  scale.Set(1.5f);
  TImageLoadFunctions::ReloadBindingImages(&form);
  // Only the plain image exists, so it is scaled: 16 * 1.5 = 24.
  EXPECT_EQ(picture.size(), QSize(24, 24));
  // The picture is destroyed before the form, so its address is taken out of the record first.
  TImageLoadFunctions::UnbindImageFromControl(&form, &picture);
  EXPECT_TRUE(TImageLoadFunctions::ObtainImageCollector(&form)->FImageGraphicDict.isEmpty());
}

} // namespace
