// The program's pictures, made at run time from the freedesktop icon theme installed on the
// system (Papirus, with breeze, Adwaita and hicolor behind it) or drawn by us, through the one
// table ImageTable.inc. Nothing here embeds artwork. Both the program and the engine behind the
// resource libraries link this small static library; it uses QtGui and QtSvg only and is safe to
// call from any thread (it makes QImages, never pixmaps).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace ThemeImages {

// Who holds a picture: the image collections, the program's own resources or one of the two
// resource libraries.
enum class TImageModule : uint8_t { Collection, Program, ResXL, ResCharts };

// What we draw where no icon fits or the theme lacks the icon.
enum class TImageGlyph : uint8_t {
  Square,
  Blank,
  Badge,
  Count,
  Swatch,
  Spinner,
  CheckOn,
  CheckOff,
  CheckDisabledOn,
  CheckDisabledOff,
  Splash,
  Drawing,
  ErrorSign,
};

struct TImageRow {
  TImageModule Module;
  const char* Key;
  const char* IconName;
  TImageGlyph Glyph;
  int Size;
};

std::span<const TImageRow> Rows();

// What we draw for the row where no icon fits or the theme lacks the icon: the row's glyph for the
// item or resource name, width by height device pixels, in the theme's colours.
QImage GlyphImage(const TImageRow& row, QStringView name, int width, int height, bool dark);

// The row of a collection item: the longest key that is the whole name or its first words.
const TImageRow* FindCollectionRow(QStringView itemName);
// The row of a resource of one module by its base name, ignoring letter case as resource names do.
const TImageRow* FindResourceRow(TImageModule module, QStringView baseName);

// The icon of the installed theme for a box logicalSize pixels square, in the dark or light variant
// of the theme; null when no theme of the search has it. The theme's drawing for the logical size
// is rendered at logicalSize x ratio device pixels: a theme's larger drawings pad the same glyph
// with a wider margin, so looking one up by its device size would show the glyph small on a
// denser screen.
QImage ThemeIcon(const QString& iconName, int logicalSize, bool dark, qreal ratio = 1);
// From now on ThemeIcon answers from the pictures kept in the file and adds what it renders to
// them; the file counts only when it was written by the same program file with the same Qt and
// the icon themes as they stand now.
void UseRenderedImageStore(const QString& filePath);
// Writes the store's file when ThemeIcon rendered something since it was read or last written;
// false only when writing failed.
bool SaveRenderedImageStore();
// ThemeIcon no longer keeps what it renders.
void StopRenderedImageStore();
// The file the icon of that logical size is drawn from, empty when no theme has it.
QString ThemeIconFile(const QString& iconName, int logicalSize, bool dark);

// A collection item for a box logicalSize pixels square, rendered at logicalSize x ratio device
// pixels; a final "_DM" in the name asks for the dark theme.
QImage CollectionItemImage(QStringView itemName, int logicalSize, bool dark, qreal ratio = 1);

// A resource's full name: the base name, then "_DARK" for the dark variant, then "_150" or "_200"
// for 1.5 or 2 times the size at 96 pixels per inch.
struct TResourceName {
  QStringView Base;
  bool Dark = false;
  qreal Scale = 1;
};
TResourceName ParseResourceName(QStringView fullName);

// The colours of the error sign (a disc with a cross) in each theme: the program's theming path
// gives them from its palette roles, so that the sign stands out as the rest of the theme does.
// Until it does, the sign is a grey disc with a white cross, which stands out in either theme.
struct TErrorSignColors {
  QRgb Disc;
  QRgb Cross;
};
void UseErrorSignColors(bool dark, TErrorSignColors colors);

// A resource by its full name, drawn from the drawing of its own size at that size times the name's
// scale times ratio device pixels; null when the module has no such base name. A base name ending
// in "_WHITE" is drawn as the dark variant in both themes.
QImage ResourceImage(TImageModule module, QStringView fullName, qreal ratio = 1);
// The same as PNG data; empty when the module has no such resource.
QByteArray ResourcePng(TImageModule module, QStringView fullName);

} // namespace ThemeImages
