/*
 * Loads pictures from resources, image lists, style icons and files into controls or into a
 * caller's QImage or QIcon, and repeats those loads when the form changes screen. Each loader
 * looks up the TBaseForm around its source control and does nothing without one. That form owns a
 * single TImageCollector, created on first use, whose dictionaries record the source of each bound
 * picture. ReloadBindingImages replays these records through the same loaders, so what a loader
 * stores must be enough to call it again.
 */
#include "forms/ImageLoadFunctions.h"

#include "core/DeverirOptions.h"
#include "core/KestrUtils.h"
#include "core/MessageBoxes.h"
#include "forms/BaseForm.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "icons/ImageRoutines.h"
#include "icons/ResourceImages.h"
#include "theme/ThemePalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QStyle>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Gives the callers one pixel format whatever the resource held; a null image passes through for
// them to test.
QImage Decode(const TFoundResource& found)
{
  QImage image = FoundResourceImage(found);
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Size of the variant for scale 1.0, the base from which ResourceAtScale computes its target.
// Program images are decoded for it, while for other modules the image reader is asked for the
// size alone.
std::optional<QSize> PlainResourceSize(const QString& name)
{
  const auto plain = FindImageResource(name, 1.0);
  if (!plain)
    return std::nullopt;
  if (plain->Module == TResourceModule::Program) {
    const QImage image = ProgramImage(plain->Name);
    return image.isNull() ? std::nullopt : std::optional(image.size());
  }
  QByteArray data = ResourceData(plain->Module, plain->Name);
  // The buffer reads from data without copying it, so data has to outlive the reader.
  QBuffer buffer(&data);
  const QSize size = QImageReader(&buffer).size();
  return size.isValid() ? std::optional(size) : std::nullopt;
}

// The resource at scale: the variant the scale picks, resized to fit (fitSize in logical
// pixels) or to the plain image's size times the scale in hundredths; it carries the scale as
// its pixel ratio. Nothing when no module has the name or its data is no image.
std::optional<QImage> ResourceAtScale(const QString& name, float scale, bool sizeToFit, QSize fitSize)
{
  const auto found = FindImageResource(name, scale);
  if (!found)
    return std::nullopt;
  QImage image = Decode(*found);
  if (image.isNull())
    return std::nullopt;
  QSize target = image.size();
  if (sizeToFit) {
    target = QSize(qRound(fitSize.width() * scale), qRound(fitSize.height() * scale));
  } else if (const auto plain = PlainResourceSize(name)) {
    // Whole hundredths with truncating division: at 1.25 a plain width of 24 gives 30, and at 1.5
    // a width of 17 gives 25.
    const int percent = int(std::lround(scale * 100));
    target = QSize(plain->width() * percent / 100, plain->height() * percent / 100);
  }
  // An empty target, such as a control without a size, leaves the variant at its own size.
  if (image.size() != target && !target.isEmpty())
    ResizeBitmapHighQuality(image, target.width(), target.height());
  // Makes the picture draw at its logical size: 30 pixels at 1.25 cover 24.
  image.setDevicePixelRatio(scale);
  return image;
}

int ListSize(TImageListType type) { return type == il32x32 ? 32 : 16; }

} // namespace

// An unknown id gives nothing, and LoadStockIcon then leaves the control as it was.
std::optional<QStyle::StandardPixmap> StockIconPixmap(int iconId)
{
  switch (iconId) {
  case StockIconError:
    return QStyle::SP_MessageBoxCritical;
  case StockIconQuestion:
    return QStyle::SP_MessageBoxQuestion;
  case StockIconWarning:
    return QStyle::SP_MessageBoxWarning;
  case StockIconInformation:
    return QStyle::SP_MessageBoxInformation;
  default:
    return std::nullopt;
  }
}

// Name carries the resource name plus a closing "+" or "-" added by the loader. ImageList is not
// set here and must not be read while FromImageList is false.
void TImageLoadFunctions::TImageSourceInfo::Init(const QString& AName)
{
  Name = AName;
  FromImageList = false;
}

// Here Name is the image index written as decimal text, which the reload turns back with toInt().
void TImageLoadFunctions::TImageSourceInfo::Init(const QString& AName, TImageListType AImageList)
{
  Name = AName;
  FromImageList = true;
  ImageList = AImageList;
}

void TImageLoadFunctions::TImagePathInfo::Init(const QString& APath, const QString& ADefaultSourceName, int AImageWidth,
                                               int AImageHeight)
{
  Path = APath;
  DefaultSourceName = ADefaultSourceName;
  ImageWidth = AImageWidth;
  // A height of 0 means square: 48 and 0 give 48 x 48.
  ImageHeight = AImageHeight == 0 ? AImageWidth : AImageHeight;
}

// Being a child of the form, the collector dies with it. The object name is what
// ObtainImageCollector searches for, so the two strings must stay equal.
TImageLoadFunctions::TImageCollector::TImageCollector(TBaseForm* form) : QObject(form)
{
  setObjectName(u"ImageCollector"_s);
  form->installEventFilter(this);
}

// Connects once per control, however often it is bound again, and drops its records when it is
// destroyed.
void TImageLoadFunctions::TImageCollector::Track(QWidget* control)
{
  if (FTracked.contains(control))
    return;
  FTracked.insert(control);
  // By the time destroyed is emitted the widget part is gone, so the pointer serves purely as a
  // key. Naming this as the context ends the connection with the collector.
  connect(control, &QObject::destroyed, this, [this, control] {
    FTracked.remove(control);
    Forget(control);
  });
}

// Leaves FTracked alone: the connection is still in place, and a later binding must not add a
// second one. Graphics have a dictionary of their own, keyed by address.
void TImageLoadFunctions::TImageCollector::Forget(QWidget* control)
{
  FImageDict.remove(control);
  FStockIconDict.remove(control);
  FPathImageDict.remove(control);
}

// Reacts to the form's own screen change. Returning false lets the form handle the event too.
bool TImageLoadFunctions::TImageCollector::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::ScreenChangeInternal && watched == parent())
    ReloadBindingImages(static_cast<QWidget*>(watched));
  return false;
}

// Starts at the control itself, so a base form passed in is its own answer; with nested forms the
// innermost wins.
TBaseForm* TImageLoadFunctions::GetParentBaseForm(QWidget* SourceControl)
{
  for (QWidget* widget = SourceControl; widget; widget = widget->parentWidget())
    if (auto* form = qobject_cast<TBaseForm*>(widget))
      return form;
  return nullptr;
}

TImageLoadFunctions::TImageCollector* TImageLoadFunctions::ObtainImageCollector(QWidget* SourceControl)
{
  TBaseForm* form = GetParentBaseForm(SourceControl);
  if (!form)
    return nullptr;
  // Looking at direct children keeps the collector of a base form nested inside this one from
  // being taken.
  if (auto* collector = form->findChild<TImageCollector*>(u"ImageCollector"_s, Qt::FindDirectChildrenOnly))
    return collector;
  return new TImageCollector(form);
}

void TImageLoadFunctions::LoadImageFromResourceName(QWidget* SourceControl, QWidget* AControl, const QString& AName,
                                                    bool SizeToFit, bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  if (!collector || !AControl)
    return;
  const float scale = GetParentBaseForm(SourceControl)->CurrentScaleFactor();
  // The marker records SizeToFit for the reload: a resource "A" fitted to its image is stored as
  // "A+", otherwise as "A-". Buttons keep "-", because the flag has no effect on them.
  QString marker = u"-"_s;
  if (auto* image = qobject_cast<TImage*>(AControl)) {
    const auto picture = ResourceAtScale(AName, scale, SizeToFit, image->size());
    // A failed load returns before anything changes, so the earlier picture and binding stay.
    if (!picture)
      return;
    image->SetPicture(*picture);
    if (SizeToFit)
      marker = u"+"_s;
  } else if (auto* button = qobject_cast<QAbstractButton*>(AControl)) {
    // Buttons show the variant the scale picks, without further scaling.
    const auto found = FindImageResource(AName, scale);
    QImage picture = found ? Decode(*found) : QImage();
    if (picture.isNull())
      return;
    picture.setDevicePixelRatio(scale);
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
  } else {
    return;
  }
  if (!BindImageToControlForDPIChange)
    return;
  collector->FImageDict[AControl].Init(AName + marker);
  collector->Track(AControl);
}

// The graphic is recorded by address and nothing reports its end. While bound it must stay alive
// at the same place, or be released through UnbindImageFromControl first, because a reload writes
// through the pointer.
void TImageLoadFunctions::LoadImageFromResourceName(QWidget* SourceControl, QImage* AGraphic, const QString& AName,
                                                    bool SizeToFit, bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  if (!collector || !AGraphic)
    return;
  const float scale = GetParentBaseForm(SourceControl)->CurrentScaleFactor();
  // Dividing by the pixel ratio keeps repeated fitting from growing the image: 48 pixels at ratio
  // 1.5 are 32 logical, which become 64 pixels at scale 2.
  const QSize logicalSize = (QSizeF(AGraphic->size()) / AGraphic->devicePixelRatio()).toSize();
  const auto picture = ResourceAtScale(AName, scale, SizeToFit, logicalSize);
  if (!picture)
    return;
  *AGraphic = *picture;
  if (BindImageToControlForDPIChange)
    collector->FImageGraphicDict[AGraphic].Init(AName + (SizeToFit ? u"+"_s : u"-"_s));
}

void TImageLoadFunctions::LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl,
                                                 QWidget* AControl, int ImageIndex, bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  const TImageCollection* list = ObtainImageList(ImageListType, SourceControl);
  if (!collector || !list || !AControl)
    return;
  const float scale = GetParentBaseForm(SourceControl)->CurrentScaleFactor();
  // The theme is asked at load time, so a reload also picks up a theme changed since.
  const QImage picture = list->DrawForScreen(ImageIndex, ListSize(ImageListType), scale, IsDarkTheme());
  if (picture.isNull())
    return;
  if (auto* image = qobject_cast<TImage*>(AControl)) {
    image->SetPicture(picture);
    // The control takes the list's logical size; the scale is already in the picture.
    image->resize(ListSize(ImageListType), ListSize(ImageListType));
  } else if (auto* button = qobject_cast<QAbstractButton*>(AControl)) {
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
  } else {
    return;
  }
  if (!BindImageToControlForDPIChange)
    return;
  collector->FImageDict[AControl].Init(QString::number(ImageIndex), ImageListType);
  collector->Track(AControl);
}

void TImageLoadFunctions::LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl, QIcon* AGraphic,
                                                 int ImageIndex, bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  const TImageCollection* list = ObtainImageList(ImageListType, SourceControl);
  // The index is checked here because Icon() gives no null picture to test, as the overload for
  // controls does with DrawForScreen.
  if (!collector || !list || !AGraphic || ImageIndex < 0 || ImageIndex >= list->Count())
    return;
  *AGraphic = list->Icon(ImageIndex, IsDarkTheme());
  if (BindImageToControlForDPIChange)
    collector->FImageGraphicDict[AGraphic].Init(QString::number(ImageIndex), ImageListType);
}

// The icon comes from the control's own style and the control keeps its size. An unknown id or an
// empty pixmap leaves picture and binding unchanged.
void TImageLoadFunctions::LoadStockIcon(QWidget* SourceControl, TImage* AControl, int AIconName,
                                        bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  const auto pixmap = StockIconPixmap(AIconName);
  if (!collector || !AControl || !pixmap)
    return;
  const int side = ScaleValue(AControl, 32);
  const QIcon icon = AControl->style()->standardIcon(*pixmap);
  // The size is logical and the ratio multiplies it: a side of 32 at ratio 2 asks for up to 64
  // pixels.
  const QImage picture = icon.pixmap(QSize(side, side), AControl->devicePixelRatioF()).toImage();
  if (picture.isNull())
    return;
  AControl->SetPicture(picture);
  if (!BindImageToControlForDPIChange)
    return;
  collector->FStockIconDict[AControl] = AIconName;
  collector->Track(AControl);
}

void TImageLoadFunctions::LoadImageFromPath(QWidget* SourceControl, TImage* AControl, const QString& Path,
                                            const QString& DefaultImageName, int ImageWidth, int ImageHeight,
                                            bool BindImageToControlForDPIChange)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  if (!collector || !AControl)
    return;
  TImagePathInfo info;
  info.Init(Path, DefaultImageName, ImageWidth, ImageHeight);
  // The control is resized first, because the fallback and the file loader both take their size
  // from it.
  AControl->resize(ScaleValue(AControl, info.ImageWidth), ScaleValue(AControl, info.ImageHeight));
  // Lives for this call alone; it is handed to the file loader as the substitute picture, or null
  // is passed when no default name was given.
  TImage fallback;
  fallback.resize(AControl->size());
  if (!DefaultImageName.isEmpty())
    if (const auto picture = ResourceAtScale(DefaultImageName, GetParentBaseForm(SourceControl)->CurrentScaleFactor(),
                                             true, fallback.size()))
      fallback.SetPicture(*picture);
  LoadImageFileScaled(Path, AControl, DefaultImageName.isEmpty() ? nullptr : &fallback, AControl->width());
  if (!BindImageToControlForDPIChange)
    return;
  // Keeps the unscaled width and height, so a reload scales from the original numbers and not from
  // an already scaled size.
  collector->FPathImageDict[AControl] = info;
  collector->Track(AControl);
}

// Ends the reloading but leaves the picture shown. SourceControl must lead to the same base form
// as at binding time, since each form has its own collector.
void TImageLoadFunctions::UnbindImageFromControl(QWidget* SourceControl, QWidget* AControl)
{
  if (TImageCollector* collector = ObtainImageCollector(SourceControl))
    collector->Forget(AControl);
}

// Takes the address of the QImage or QIcon that was bound; the pointer is compared as a key and
// not followed.
void TImageLoadFunctions::UnbindImageFromControl(QWidget* SourceControl, void* AGraphic)
{
  if (TImageCollector* collector = ObtainImageCollector(SourceControl))
    collector->FImageGraphicDict.remove(AGraphic);
}

const TImageCollection* TImageLoadFunctions::ObtainImageList(TImageListType ImageListType, QWidget* SourceControl)
{
  if (!GetParentBaseForm(SourceControl))
    return nullptr;
  // Any type other than il32x32 gets the 16-pixel collection, in step with ListSize.
  return ImageListType == il32x32 ? ImageCollection32x32 : ImageCollection16x16;
}

// Works for the whole form, whichever of its controls is passed.
void TImageLoadFunctions::ReloadBindingImages(QWidget* SourceControl)
{
  TImageCollector* collector = ObtainImageCollector(SourceControl);
  if (!collector)
    return;
  TBaseForm* form = GetParentBaseForm(SourceControl);
  // Each reload binds again and so rewrites the maps: walk copies.
  const auto images = collector->FImageDict;
  for (auto it = images.cbegin(); it != images.cend(); ++it) {
    const TImageSourceInfo& info = it.value();
    if (info.FromImageList)
      LoadImageFromImageList(info.ImageList, form, it.key(), info.Name.toInt(), true);
    else
      LoadImageFromResourceName(form, it.key(), info.Name.chopped(1), info.Name.endsWith(u'+'), true);
  }
  const auto graphics = collector->FImageGraphicDict;
  for (auto it = graphics.cbegin(); it != graphics.cend(); ++it) {
    const TImageSourceInfo& info = it.value();
    // FromImageList also tells the type behind the untyped key: the QIcon overload binds list
    // entries and the QImage overload binds resource names. A new kind of graphic binding has to
    // keep that pairing, or the cast is wrong.
    if (info.FromImageList)
      LoadImageFromImageList(info.ImageList, form, static_cast<QIcon*>(it.key()), info.Name.toInt(), true);
    else
      LoadImageFromResourceName(form, static_cast<QImage*>(it.key()), info.Name.chopped(1), info.Name.endsWith(u'+'),
                                true);
  }
  const auto stockIcons = collector->FStockIconDict;
  for (auto it = stockIcons.cbegin(); it != stockIcons.cend(); ++it)
    if (auto* image = qobject_cast<TImage*>(it.key()))
      LoadStockIcon(form, image, it.value(), true);
  // Files are loaded again from their path, with the default picture prepared afresh at the new
  // scale.
  const auto paths = collector->FPathImageDict;
  for (auto it = paths.cbegin(); it != paths.cend(); ++it)
    if (auto* image = qobject_cast<TImage*>(it.key()))
      LoadImageFromPath(form, image, it->Path, it->DefaultSourceName, it->ImageWidth, it->ImageHeight, true);
}
