/*
 * Serves the pictures of two named image collections, as plain images and as icons that draw
 * themselves at whatever size and screen ratio they are shown. TImageCollection looks up an item
 * by index and gets its picture from ThemeImages, either directly or through an icon engine that
 * caches what it has drawn. A second engine wraps any icon and fades its normal picture for the
 * disabled state. The global collections exist between InitializeImageCollections and
 * FinalizeImageCollections; SmallCollectionIcon returns an empty icon outside that span.
 */
#include "icons/ImageCollections.h"

#include "core/DeverirTheme.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Each item of the included list becomes its name as a string, so an item's index is its place in
// that list.
constexpr const char* Names16x16[] = {
#define DEVERIR_COLLECTION_ITEM(name) #name,
#include "icons/ImageCollection16x16Items.inc"
#undef DEVERIR_COLLECTION_ITEM
};
// Stops the build when the number of names and the number of index constants drift apart.
static_assert(std::size(Names16x16) == ImageIndex16x16::Count);

constexpr const char* Names32x32[] = {
#define DEVERIR_COLLECTION_ITEM(name) #name,
#include "icons/ImageCollection32x32Items.inc"
#undef DEVERIR_COLLECTION_ITEM
};
static_assert(std::size(Names32x32) == ImageIndex32x32::Count);

// Kept in ascending order, because SourceSizeFor takes the first size that is large enough.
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

// The pictures are square: every request is reduced to its shorter side, and all three drawing
// methods end in Drawn, which holds the cache.
class TCollectionIconEngine final : public QIconEngine {
public:
  TCollectionIconEngine(const QString& name, std::array<int, 3> sourceSizes, bool dark)
      : FName(name), FSourceSizes(sourceSizes), FDark(dark)
  {}

  // The copy takes along the pictures drawn so far; the hash is shared until one of the two adds
  // to it.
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
    // The size arrives in device pixels and is divided back to the logical side, which selects the
    // drawing: 24 at a scale of 1.5 asks for the 16 pixel drawing at that ratio. A scale of zero
    // or less would make the division meaningless and gives an empty pixmap.
    return scale > 0 ? Drawn(qRound(side / scale), scale, mode) : QPixmap();
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
  {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = Drawn(std::min(rect.width(), rect.height()), scale, mode);
    // Set on the local copy, which detaches; the cached pixmap stays as it was drawn.
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, drawn);
  }

private:
  // The item for a box of logicalSide pixels at the ratio, logicalSide x ratio device pixels.
  QPixmap Drawn(int logicalSide, qreal ratio, QIcon::Mode mode)
  {
    // Also catches a side that vanishes by rounding, such as 1 at a ratio of 0.4.
    if (logicalSide <= 0 || qRound(logicalSide * ratio) <= 0)
      return {};
    // The mode takes the low 8 bits, the ratio in hundredths the bits above them and the side the
    // upper 32. A ratio of 1.25 is stored as 125, and ratios that round to the same hundredth
    // share a picture.
    const quint64 key = quint64(logicalSide) << 32 | quint64(qRound(ratio * 100)) << 8 | quint64(mode);
    if (const auto it = FPixmaps.constFind(key); it != FPixmaps.cend())
      return *it;
    // On a selection dark enough for light text (the light theme's blue), the picture drawn for
    // dark backgrounds reads; the style's tint of the light one would stay dark on it.
    const bool onDarkSelection = !FDark && mode == QIcon::Selected && qApp && OnDarkSelection();
    QPixmap pixmap =
      QPixmap::fromImage(ThemeImages::CollectionItemImage(FName, logicalSide, FDark || onDarkSelection, ratio));
    // This picture already suits the selection, so it is kept under the Selected key and returned
    // before the style can tint it.
    if (onDarkSelection) {
      FPixmaps.insert(key, pixmap);
      return pixmap;
    }
    // Other modes are derived from the normal picture by the application's style, which takes its
    // colours from the option's palette. Without an application there is no style, and the normal
    // picture is used.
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

// An icon's pictures, the disabled one being the normal one faded; each size and ratio faded
// once and kept.
class TFadedDisabledIconEngine final : public QIconEngine {
public:
  // The factor is in 256ths: 256 leaves the picture as it is, 0 makes it fully transparent. The
  // clamp matters because a larger factor could push a channel past 255.
  TFadedDisabledIconEngine(const QIcon& icon, int alpha256) : FIcon(icon), FAlpha256(std::clamp(alpha256, 0, 256)) {}

  QIconEngine* clone() const override { return new TFadedDisabledIconEngine(*this); }
  QString key() const override { return QStringLiteral("TFadedDisabledIconEngine"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override
  {
    // Sizes are asked of the normal mode, since the disabled picture is made from the normal one.
    return FIcon.actualSize(size, QIcon::Normal, state);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override
  {
    return FIcon.availableSizes(QIcon::Normal, state);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
  {
    // Only the disabled mode is faded; the others come from the wrapped icon unchanged and are not
    // cached here.
    if (mode != QIcon::Disabled)
      return FIcon.pixmap(size, scale, mode, state);
    // From the top: the width from bit 40, the height from bit 16, the scale in hundredths from
    // bit 1 and the on/off state in bit 0. A scale of 1.5 in the on state fills the low part with
    // 150 × 2 + 1 = 301.
    const quint64 key = quint64(size.width()) << 40 | quint64(size.height()) << 16 | quint64(qRound(scale * 100)) << 1 |
                        quint64(state == QIcon::On);
    if (const auto it = FFaded.constFind(key); it != FFaded.cend())
      return *it;
    // Asking for the normal picture keeps the wrapped icon's own disabled look out, so the fade is
    // the only change.
    const QPixmap faded = Faded(FIcon.pixmap(size, scale, QIcon::Normal, state));
    FFaded.insert(key, faded);
    return faded;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = scaledPixmap(rect.size(), mode, state, scale);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, drawn);
  }

private:
  // Premultiplied pixels: scaling every channel scales the alpha and keeps the colour.
  QPixmap Faded(const QPixmap& normal) const
  {
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = line[x];
        // At a factor of 128 an opaque pixel with red 200 becomes red 100, alpha 127. All channels
        // are scaled and rounded down alike, so none exceeds the alpha, as the premultiplied
        // format requires.
        line[x] = qRgba(qRed(pixel) * FAlpha256 / 256, qGreen(pixel) * FAlpha256 / 256, qBlue(pixel) * FAlpha256 / 256,
                        qAlpha(pixel) * FAlpha256 / 256);
      }
    }
    QPixmap faded = QPixmap::fromImage(image);
    // Carries over the ratio of the source picture, so both take the same logical size.
    faded.setDevicePixelRatio(normal.devicePixelRatio());
    return faded;
  }

  QIcon FIcon;
  int FAlpha256;
  QHash<quint64, QPixmap> FFaded; // by size, ratio in hundredths and state
};

} // namespace

TImageCollection::TImageCollection(std::span<const char* const> names, std::span<const int, 3> sourceSizes)
    : FNames(names), FSourceSizes(sourceSizes)
{}

QString TImageCollection::Name(int index) const
{
  // An index out of range gives an empty name rather than reading past the table.
  return index >= 0 && index < Count() ? QString::fromLatin1(FNames[index]) : QString();
}

int TImageCollection::IndexOf(const QString& name) const
{
  // A linear search that respects case; the first match wins, and -1 means that no item has the
  // name.
  for (int i = 0; i < Count(); ++i)
    if (name == QLatin1StringView(FNames[i]))
      return i;
  return -1;
}

int TImageCollection::SourceSizeFor(int pixelSize) const
{
  // With 16, 24 and 32, a request for 20 takes 24, so the picture is shrunk rather than enlarged.
  // Beyond the largest size there is nothing better than the largest, and 40 takes 32.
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
  // 20 pixels at a ratio of 1.5 start from the 24 pixel source and end at 30 device pixels. A
  // picture that already has the wanted width is returned without resampling, which would only
  // blur it.
  const int devicePixels = qRound(pixelSize * ratio);
  if (source.isNull() || source.width() == devicePixels)
    return source;
  return source.scaled(devicePixels, devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TImageCollection::DrawForScreen(int index, int logicalSize, qreal devicePixelRatio, bool dark) const
{
  QImage image = Draw(index, logicalSize, dark, devicePixelRatio);
  // The image holds logicalSize × ratio pixels; naming the ratio makes it paint at the logical
  // size, so 16 at 2.0 is 32 pixels shown as 16.
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon TImageCollection::Icon(int index, bool dark) const
{
  if (index < 0 || index >= Count())
    return {};
  // The lookup inserts an empty icon for a new pair of index and theme, and the reference lets it
  // be filled in place. Later calls return the same icon, so they share one engine and its cached
  // pictures.
  QIcon& icon = FIcons[std::pair(index, dark)];
  if (icon.isNull())
    icon = QIcon(new TCollectionIconEngine(QString::fromLatin1(FNames[index]),
                                           {FSourceSizes[0], FSourceSizes[1], FSourceSizes[2]}, dark));
  return icon;
}

QIcon SmallCollectionIcon(int index)
{
  // The theme is read at the time of the call. An icon fetched earlier keeps the drawings of its
  // theme, so callers must fetch it again after a theme change.
  return ImageCollection16x16 ? ImageCollection16x16->Icon(index, IsDarkTheme()) : QIcon();
}

QIcon ImageTableIcon(const QString& itemName, bool dark)
{
  // Each call makes a new engine with an empty cache, unlike TImageCollection::Icon; keep the icon
  // if it is drawn often.
  return QIcon(new TCollectionIconEngine(itemName, {Sizes16x16[0], Sizes16x16[1], Sizes16x16[2]}, dark));
}

QIcon IconFadedWhenDisabled(const QIcon& icon, int alpha256)
{
  // An icon with an engine does not report itself as null, so a null icon is passed on as null
  // instead of being wrapped.
  return icon.isNull() ? QIcon() : QIcon(new TFadedDisabledIconEngine(icon, alpha256));
}

TImageCollection16x16Module::TImageCollection16x16Module() : ImageCollection16x16(Names16x16, Sizes16x16) {}

TImageCollection32x32Module::TImageCollection32x32Module() : ImageCollection32x32(Names32x32, Sizes32x32) {}

// The collections live inside their modules, so each module is created before the pointer into it
// is set. FinalizeImageCollections is the counterpart that deletes them.
void InitializeImageCollections()
{
  ImageCollection16x16Module = new TImageCollection16x16Module;
  ImageCollection16x16 = &ImageCollection16x16Module->ImageCollection16x16;
  ImageCollection32x32Module = new TImageCollection32x32Module;
  ImageCollection32x32 = &ImageCollection32x32Module->ImageCollection32x32;
}

// The modules go in reverse order of creation. Clearing the pointers lets SmallCollectionIcon
// notice that the collection is gone, and makes a second call harmless, as deleting a null pointer
// does nothing.
void FinalizeImageCollections()
{
  delete ImageCollection32x32Module;
  ImageCollection32x32Module = nullptr;
  ImageCollection32x32 = nullptr;
  delete ImageCollection16x16Module;
  ImageCollection16x16Module = nullptr;
  ImageCollection16x16 = nullptr;
}
