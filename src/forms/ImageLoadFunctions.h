// The image binding of the forms: named resources, items of the two icon collections, stock
// icons and image files loaded into image controls, speed buttons and free-standing pictures.
// A load may be bound: the form's image collector records it, and every recorded load runs
// again when the form moves to a screen of another density, so each picture is rebuilt for the
// new scale (the density variant chosen again and the size recomputed).
//
// SourceControl is any control of a base form, or the form itself: it selects the form whose
// collector and scale are used. A load through a control outside every base form does nothing.
//
// Main thread only; the collector's maps take no lock.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStyle>

#include <optional>

class QIcon;
class QImage;
class QWidget;
class TBaseForm;
class TImage;
class TImageCollection;

enum TImageListType { il16x16, il32x32 };

class TImageLoadFunctions {
public:
  struct TImageSourceInfo {
    // A resource: its base name and "+" (sized to the control) or "-" (natural size at the
    // form's scale); an image list item: its index in decimal.
    QString Name;
    // Set for an image list item.
    bool FromImageList = false;
    TImageListType ImageList = il16x16;
    void Init(const QString& AName);
    void Init(const QString& AName, TImageListType AImageList);
  };

  struct TImagePathInfo {
    QString Path;
    // At 96 pixels per inch.
    int ImageWidth = 0;
    int ImageHeight = 0;
    QString DefaultSourceName;
    // A height of 0 takes the width.
    void Init(const QString& APath, const QString& ADefaultSourceName, int AImageWidth, int AImageHeight);
  };

  // One per base form, made with its first binding and freed with the form. Keys are not
  // owned; a control that goes away leaves the maps with it.
  class TImageCollector : public QObject {
  public:
    explicit TImageCollector(TBaseForm* form);

    QHash<QWidget*, TImageSourceInfo> FImageDict;
    QHash<void*, TImageSourceInfo> FImageGraphicDict;
    QHash<QWidget*, int> FStockIconDict;
    QHash<QWidget*, TImagePathInfo> FPathImageDict;

    void Track(QWidget* control);
    void Forget(QWidget* control);

  private:
    QSet<QWidget*> FTracked;

  protected:
    // A move to a screen of another density reloads every binding.
    bool eventFilter(QObject* watched, QEvent* event) override;
  };

  TImageLoadFunctions() = delete;

  // A named resource into an image control (TImage) or a speed button (its icon).
  static void LoadImageFromResourceName(QWidget* SourceControl, QWidget* AControl, const QString& AName, bool SizeToFit,
                                        bool BindImageToControlForDPIChange);
  // A named resource into a picture, sized to the picture's current size when SizeToFit.
  static void LoadImageFromResourceName(QWidget* SourceControl, QImage* AGraphic, const QString& AName, bool SizeToFit,
                                        bool BindImageToControlForDPIChange);
  // An item of one of the two icon collections into an image control (which takes the
  // picture's size) or a speed button.
  static void LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl, QWidget* AControl,
                                     int ImageIndex, bool BindImageToControlForDPIChange);
  // The same into an icon.
  static void LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl, QIcon* AGraphic,
                                     int ImageIndex, bool BindImageToControlForDPIChange);
  // A stock icon (StockIconWarning and the others of WDialogs.h), 32 pixels square scaled.
  static void LoadStockIcon(QWidget* SourceControl, TImage* AControl, int AIconName,
                            bool BindImageToControlForDPIChange);
  // An image file into an image control sized ImageWidth × ImageHeight (at 96 pixels per
  // inch); the resource DefaultImageName shows when the file cannot.
  static void LoadImageFromPath(QWidget* SourceControl, TImage* AControl, const QString& Path,
                                const QString& DefaultImageName, int ImageWidth, int ImageHeight,
                                bool BindImageToControlForDPIChange);
  static void UnbindImageFromControl(QWidget* SourceControl, QWidget* AControl);
  static void UnbindImageFromControl(QWidget* SourceControl, void* AGraphic);
  // The form's 16- or 32-pixel collection; nil without a base form.
  static const TImageCollection* ObtainImageList(TImageListType ImageListType, QWidget* SourceControl);
  static TBaseForm* GetParentBaseForm(QWidget* SourceControl);
  static TImageCollector* ObtainImageCollector(QWidget* SourceControl);
  static void ReloadBindingImages(QWidget* SourceControl);
};

// The style's picture of a stock icon (core/MessageBoxes.h); none for another id.
std::optional<QStyle::StandardPixmap> StockIconPixmap(int iconId);

// The plain routines of the binding, for callers that name them without the class.
inline void LoadImageFromResourceName(QWidget* SourceControl, QWidget* AControl, const QString& AName, bool SizeToFit,
                                      bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadImageFromResourceName(SourceControl, AControl, AName, SizeToFit,
                                                 BindImageToControlForDPIChange);
}
inline void LoadImageFromResourceName(QWidget* SourceControl, QImage* AGraphic, const QString& AName, bool SizeToFit,
                                      bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadImageFromResourceName(SourceControl, AGraphic, AName, SizeToFit,
                                                 BindImageToControlForDPIChange);
}
inline void LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl, QWidget* AControl,
                                   int ImageIndex, bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadImageFromImageList(ImageListType, SourceControl, AControl, ImageIndex,
                                              BindImageToControlForDPIChange);
}
inline void LoadImageFromImageList(TImageListType ImageListType, QWidget* SourceControl, QIcon* AGraphic,
                                   int ImageIndex, bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadImageFromImageList(ImageListType, SourceControl, AGraphic, ImageIndex,
                                              BindImageToControlForDPIChange);
}
inline void LoadStockIcon(QWidget* SourceControl, TImage* AControl, int AIconName, bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadStockIcon(SourceControl, AControl, AIconName, BindImageToControlForDPIChange);
}
// One size serves as width and height.
inline void LoadImageFromPath(QWidget* SourceControl, TImage* AControl, const QString& Path,
                              const QString& DefaultImageName, int ImageSize, bool BindImageToControlForDPIChange)
{
  TImageLoadFunctions::LoadImageFromPath(SourceControl, AControl, Path, DefaultImageName, ImageSize, ImageSize,
                                         BindImageToControlForDPIChange);
}
inline void UnbindImageFromControl(QWidget* SourceControl, QWidget* AControl)
{
  TImageLoadFunctions::UnbindImageFromControl(SourceControl, AControl);
}
inline void UnbindImageFromControl(QWidget* SourceControl, void* AGraphic)
{
  TImageLoadFunctions::UnbindImageFromControl(SourceControl, AGraphic);
}
inline const TImageCollection* ObtainImageList(TImageListType ImageListType, QWidget* SourceControl)
{
  return TImageLoadFunctions::ObtainImageList(ImageListType, SourceControl);
}
