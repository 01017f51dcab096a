// The program's two shared icon collections: every item has a name and the same picture at three
// sizes, and is addressed by its position, which the program's code uses as image index. The
// pictures come from the icon theme through ThemeImages; the named constants below are the indexes.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <span>
#include <utility>

// Image indexes of the 16-pixel collection.
namespace ImageIndex16x16 {
enum : int {
#define DEVERIR_COLLECTION_ITEM(name) name,
#include "icons/ImageCollection16x16Items.inc"
#undef DEVERIR_COLLECTION_ITEM
  Count
};
} // namespace ImageIndex16x16

// Image indexes of the 32-pixel collection.
namespace ImageIndex32x32 {
enum : int {
#define DEVERIR_COLLECTION_ITEM(name) name,
#include "icons/ImageCollection32x32Items.inc"
#undef DEVERIR_COLLECTION_ITEM
  Count
};
} // namespace ImageIndex32x32

class TImageCollection {
public:
  // names in index order; sourceSizes the three sizes each item is drawn at, smallest first.
  TImageCollection(std::span<const char* const> names, std::span<const int, 3> sourceSizes);

  int Count() const { return int(FNames.size()); }
  QString Name(int index) const;
  // The index of the item of that name, -1 when there is none.
  int IndexOf(const QString& name) const;
  // The source size an image of pixelSize is drawn from: the smallest at or above it, else the
  // largest.
  int SourceSizeFor(int pixelSize) const;
  // The source picture of one item at one of its three sizes, rendered at ratio device pixels per
  // pixel; null for an index out of range.
  QImage SourceImage(int index, int sourceSize, bool dark, qreal ratio = 1) const;
  // The item for a box pixelSize pixels square from the source that fits best, scaled when no
  // source has that size, in pixelSize x ratio device pixels.
  QImage Draw(int index, int pixelSize, bool dark, qreal ratio = 1) const;
  // The item for a list logicalSize pixels wide on a screen of that device-pixel ratio: the
  // drawing for the logical size rendered at logicalSize times the ratio device pixels, which the
  // image's own ratio maps back.
  QImage DrawForScreen(int index, int logicalSize, qreal devicePixelRatio, bool dark) const;
  // The item as an icon in the light or dark theme: it offers the three source sizes and draws
  // any size from the theme's drawing for that size at the device pixel ratio it is asked for,
  // keeping what it drew. The same icon object for every call. Main thread only.
  QIcon Icon(int index, bool dark) const;

private:
  std::span<const char* const> FNames;
  std::span<const int, 3> FSourceSizes;
  mutable QHash<std::pair<int, bool>, QIcon> FIcons;
};

// One item of the image table by name as an icon of the small sizes (16, 24 and 32 pixels),
// drawn like a collection's icons: any size at the device pixel ratio asked for, each kept once
// drawn. A new icon object for every call.
QIcon ImageTableIcon(const QString& itemName, bool dark);

// The icon as it is, except that disabled it shows its normal picture at a part of its opacity:
// every pixel's alpha scaled by alpha256 / 256 (128: half), instead of the style's grey.
QIcon IconFadedWhenDisabled(const QIcon& icon, int alpha256);

class TImageCollection16x16Module {
public:
  TImageCollection16x16Module();
  TImageCollection ImageCollection16x16;
};

class TImageCollection32x32Module {
public:
  TImageCollection32x32Module();
  TImageCollection ImageCollection32x32;
};

// Created when the program starts and freed when it ends; nil outside that time.
inline TImageCollection16x16Module* ImageCollection16x16Module = nullptr;
inline TImageCollection* ImageCollection16x16 = nullptr;
inline TImageCollection32x32Module* ImageCollection32x32Module = nullptr;
inline TImageCollection* ImageCollection32x32 = nullptr;

void InitializeImageCollections();
void FinalizeImageCollections();

// The 16-pixel collection's item in the theme on; no icon without the collection (outside the
// program's run) or for an index out of range.
QIcon SmallCollectionIcon(int index);
