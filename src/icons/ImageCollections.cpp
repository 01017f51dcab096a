#include "icons/ImageCollections.h"

#include "ThemeImages.h"

namespace {

constexpr const char* Names16x16[] = {
#define DEVERIR_COLLECTION_ITEM(name) #name,
#include "icons/ImageCollection16x16Items.inc"
#undef DEVERIR_COLLECTION_ITEM
};
static_assert(std::size(Names16x16) == ImageIndex16x16::Count);

constexpr const char* Names32x32[] = {
#define DEVERIR_COLLECTION_ITEM(name) #name,
#include "icons/ImageCollection32x32Items.inc"
#undef DEVERIR_COLLECTION_ITEM
};
static_assert(std::size(Names32x32) == ImageIndex32x32::Count);

constexpr int Sizes16x16[3] = {16, 24, 32};
constexpr int Sizes32x32[3] = {32, 48, 64};

} // namespace

TImageCollection::TImageCollection(std::span<const char* const> names, std::span<const int, 3> sourceSizes)
    : FNames(names), FSourceSizes(sourceSizes)
{}

QString TImageCollection::Name(int index) const
{
  return index >= 0 && index < Count() ? QString::fromLatin1(FNames[index]) : QString();
}

int TImageCollection::IndexOf(const QString& name) const
{
  for (int i = 0; i < Count(); ++i)
    if (name == QLatin1StringView(FNames[i]))
      return i;
  return -1;
}

int TImageCollection::SourceSizeFor(int pixelSize) const
{
  for (const int size : FSourceSizes)
    if (size >= pixelSize)
      return size;
  return FSourceSizes.back();
}

QImage TImageCollection::SourceImage(int index, int sourceSize, bool dark) const
{
  if (index < 0 || index >= Count())
    return {};
  return ThemeImages::CollectionItemImage(QString::fromLatin1(FNames[index]), sourceSize, dark);
}

QImage TImageCollection::Draw(int index, int pixelSize, bool dark) const
{
  const QImage source = SourceImage(index, SourceSizeFor(pixelSize), dark);
  if (source.isNull() || source.width() == pixelSize)
    return source;
  return source.scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TImageCollection::DrawForScreen(int index, int logicalSize, qreal devicePixelRatio, bool dark) const
{
  QImage image = Draw(index, qRound(logicalSize * devicePixelRatio), dark);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon TImageCollection::Icon(int index, bool dark) const
{
  QIcon icon;
  for (const int size : FSourceSizes)
    icon.addPixmap(QPixmap::fromImage(SourceImage(index, size, dark)));
  return icon;
}

TImageCollection16x16Module::TImageCollection16x16Module() : ImageCollection16x16(Names16x16, Sizes16x16) {}

TImageCollection32x32Module::TImageCollection32x32Module() : ImageCollection32x32(Names32x32, Sizes32x32) {}

void InitializeImageCollections()
{
  ImageCollection16x16Module = new TImageCollection16x16Module;
  ImageCollection16x16 = &ImageCollection16x16Module->ImageCollection16x16;
  ImageCollection32x32Module = new TImageCollection32x32Module;
  ImageCollection32x32 = &ImageCollection32x32Module->ImageCollection32x32;
}

void FinalizeImageCollections()
{
  delete ImageCollection32x32Module;
  ImageCollection32x32Module = nullptr;
  ImageCollection32x32 = nullptr;
  delete ImageCollection16x16Module;
  ImageCollection16x16Module = nullptr;
  ImageCollection16x16 = nullptr;
}
