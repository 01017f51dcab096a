// Loading named image resources into image controls: the lookup over the program and the two
// resource libraries with the density variants, the loaders of one module, and the charts
// library's shortcuts.
#pragma once

#include "engine/ResourceLibraries.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

class TImage;

struct TFoundResource {
  TResourceModule Module;
  QString Name;
};

// The program first, then the shared-forms library, then the charts library; within one module
// the name with "_200" when scale is above 1.5, then with "_150" when it is above 1.0, then the
// plain name. Nothing when no module has any of them.
std::optional<TFoundResource> FindImageResource(const QString& baseName, double scale);

// The picture a lookup found, decoded; the program's own as drawn, without a PNG between. Null
// when its data is no image.
QImage FoundResourceImage(const TFoundResource& found);
// The program's own picture of that name, as the theme draws it; null when there is none.
QImage ProgramImage(const QString& name);
QPixmap ProgramPicture(const QString& name);
// A picture drawn at ratio device pixels per logical pixel as a pixmap that shows at its logical
// size, sharp on a screen of that ratio.
QPixmap PixmapAtRatio(const QImage& image, qreal ratio);
// The picture scaled into a box of logical pixels, its aspect kept, with the box's device pixels
// at the ratio.
QPixmap PixmapFittedAtRatio(const QImage& image, const QSize& box, qreal ratio);

// The image control shows the picture resized to its own width and height.
void AssignPngToImageScaled(TImage* image, const QImage& png);
// The program's own PNG resource into the image control, rescaled to it when scale is set;
// failures leave the control as it was.
void LoadPngResourceIntoImage(TImage* image, const QString& name, bool scale);

// A PNG resource of the module into the image control, rescaled to the control when scaled is
// set, else unchanged in size. False, with the control unchanged, when the resource is missing or
// its data is no image.
bool LoadPngFromResourceLibrary(TResourceModule module, TImage* image, const QString& name, bool scaled);
// A bitmap resource of the module into the bitmap. True without doing anything for a nil bitmap;
// false when the resource cannot be loaded.
bool LoadBitmapFromResourceLibrary(TResourceModule module, QImage* bitmap, const QString& name);

bool LoadPngFromChartsResources(TImage* image, const QString& name, bool scaled);
bool LoadBitmapFromChartsResources(QImage* bitmap, const QString& name);
