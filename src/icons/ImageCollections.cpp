#include "icons/ImageCollections.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <utility>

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

// One collection item as an icon: the theme's drawing for the size the icon is shown at, rendered
// at the device pixels of the surface it is shown on (QIcon asks the engine for its logical size
// times the ratio and names the ratio), so it fills its box sharply at any screen scale; each size,
// ratio and mode drawn once and kept.
// Whether the application's selection is dark: its selected text is lighter than the selection.
bool OnDarkSelection()
{
  const QPalette palette = QApplication::palette();
  return palette.color(QPalette::HighlightedText).lightness() > palette.color(QPalette::Highlight).lightness();
}

class TCollectionIconEngine final : public QIconEngine {
public:
  TCollectionIconEngine(const QString& name, std::array<int, 3> sourceSizes, bool dark)
      : FName(name), FSourceSizes(sourceSizes), FDark(dark)
  {}

  QIconEngine* clone() const override { return new TCollectionIconEngine(*this); }
  QString key() const override { return QStringLiteral("TCollectionIconEngine"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
  {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
  {
    QList<QSize> sizes;
    for (const int size : FSourceSizes)
      sizes.append(QSize(size, size));
    return sizes;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
  {
    return Drawn(std::min(size.width(), size.height()), 1.0, mode);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
  {
    const int side = std::min(size.width(), size.height());
    return scale > 0 ? Drawn(qRound(side / scale), scale, mode) : QPixmap();
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
  {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = Drawn(std::min(rect.width(), rect.height()), scale, mode);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, drawn);
  }

private:
  // The item for a box of logicalSide pixels at the ratio, logicalSide x ratio device pixels.
  QPixmap Drawn(int logicalSide, qreal ratio, QIcon::Mode mode)
  {
    if (logicalSide <= 0 || qRound(logicalSide * ratio) <= 0)
      return {};
    const quint64 key = quint64(logicalSide) << 32 | quint64(qRound(ratio * 100)) << 8 | quint64(mode);
    if (const auto it = FPixmaps.constFind(key); it != FPixmaps.cend())
      return *it;
    // On a selection dark enough for light text (the light theme's blue), the picture drawn for
    // dark backgrounds reads; the style's tint of the light one would stay dark on it.
    const bool onDarkSelection = !FDark && mode == QIcon::Selected && qApp && OnDarkSelection();
    QPixmap pixmap =
      QPixmap::fromImage(ThemeImages::CollectionItemImage(FName, logicalSide, FDark || onDarkSelection, ratio));
    if (onDarkSelection) {
      FPixmaps.insert(key, pixmap);
      return pixmap;
    }
    if (mode != QIcon::Normal && qApp)
      if (QStyle* style = QApplication::style()) {
        QStyleOption option;
        option.palette = QApplication::palette();
        pixmap = style->generatedIconPixmap(mode, pixmap, &option);
      }
    FPixmaps.insert(key, pixmap);
    return pixmap;
  }

  QString FName;
  std::array<int, 3> FSourceSizes;
  bool FDark;
  QHash<quint64, QPixmap> FPixmaps; // by logical size, ratio in hundredths and mode
};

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

QImage TImageCollection::SourceImage(int index, int sourceSize, bool dark, qreal ratio) const
{
  if (index < 0 || index >= Count())
    return {};
  return ThemeImages::CollectionItemImage(QString::fromLatin1(FNames[index]), sourceSize, dark, ratio);
}

QImage TImageCollection::Draw(int index, int pixelSize, bool dark, qreal ratio) const
{
  const QImage source = SourceImage(index, SourceSizeFor(pixelSize), dark, ratio);
  const int devicePixels = qRound(pixelSize * ratio);
  if (source.isNull() || source.width() == devicePixels)
    return source;
  return source.scaled(devicePixels, devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TImageCollection::DrawForScreen(int index, int logicalSize, qreal devicePixelRatio, bool dark) const
{
  QImage image = Draw(index, logicalSize, dark, devicePixelRatio);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon TImageCollection::Icon(int index, bool dark) const
{
  if (index < 0 || index >= Count())
    return {};
  QIcon& icon = FIcons[std::pair(index, dark)];
  if (icon.isNull())
    icon = QIcon(new TCollectionIconEngine(QString::fromLatin1(FNames[index]),
                                           {FSourceSizes[0], FSourceSizes[1], FSourceSizes[2]}, dark));
  return icon;
}

QIcon ImageTableIcon(const QString& itemName, bool dark)
{
  return QIcon(new TCollectionIconEngine(itemName, {Sizes16x16[0], Sizes16x16[1], Sizes16x16[2]}, dark));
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
