#include "workspace/ChartsDashboardSelectItemForm.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "theme/ThemePalette.h"

#include <cmath>

namespace {

// The contrast the ink of a picture keeps against the picker's background, as for any non-text
// mark, and the share of its painted pixels that must reach it (its anti-aliased rim and light
// fills aside).
constexpr double MinimumInkContrast = 3.1;
constexpr double LegibleShare = 0.4;

double RelativeLuminance(QRgb colour)
{
  const auto linear = [](int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double ContrastRatio(QRgb one, QRgb other)
{
  const double a = RelativeLuminance(one);
  const double b = RelativeLuminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Whether enough of the pixels the picture paints, laid on the background, stand out from it.
bool ReadsOn(const QImage& picture, QRgb background)
{
  QImage seen(picture.size(), QImage::Format_ARGB32_Premultiplied);
  seen.fill(background);
  QPainter(&seen).drawImage(0, 0, picture);
  const QImage painted = picture.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  int legible = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x)
      if (qAlpha(painted.pixel(x, y)) > 0) {
        ++count;
        legible += ContrastRatio(seen.pixel(x, y), background) >= MinimumInkContrast;
      }
  return legible >= count * LegibleShare;
}

// Every colour of the picture moved the share towards the target, its alpha kept.
QImage Blended(const QImage& picture, QRgb target, double share)
{
  QImage blended = picture.convertToFormat(QImage::Format_ARGB32);
  const auto mix = [share](int from, int to) { return int(std::lround(from + (to - from) * share)); };
  for (int y = 0; y < blended.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(blended.scanLine(y));
    for (int x = 0; x < blended.width(); ++x)
      line[x] = qRgba(mix(qRed(line[x]), qRed(target)), mix(qGreen(line[x]), qGreen(target)),
                      mix(qBlue(line[x]), qBlue(target)), qAlpha(line[x]));
  }
  blended.setDevicePixelRatio(picture.devicePixelRatio());
  return blended;
}

// On a dark background a picture drawn in dark greys (the device shapes) is lightened as a whole
// until it reads against it, its own shading kept; on a light background pictures are left as
// drawn.
QImage Legible(const QImage& picture, QRgb background)
{
  if (RelativeLuminance(background) >= 0.18)
    return picture;
  QImage shown = picture;
  for (int step = 1; step <= 20 && !ReadsOn(shown, background); ++step)
    shown = Blended(picture, qRgb(255, 255, 255), step / 20.0);
  return shown;
}

} // namespace

TSelectItemForm::TSelectItemForm(QWidget* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::Box);
  setLineWidth(FSeparatorHeight);
}

// The grid follows the screen scale of the window it drops from; the separator lines stay one
// pixel.
void TSelectItemForm::PrepareShow()
{
  for (int* value : {&FShapePanelTopPadding, &FShapePanelBottomPadding, &FShapePanelLeftPadding,
                     &FShapePanelRightPadding, &FItemWidth, &FItemHeight, &FItemHorizontalDistance,
                     &FItemVerticalDistance, &FRowSeparatorTopPadding, &FRowSeparatorBottomPadding, &FCurrentGroupTop})
    *value = ScaleValue(parentWidget(), *value);
  setFixedWidth(FNumberOfItemInRow * FItemWidth + FShapePanelLeftPadding +
                (FNumberOfItemInRow - 1) * FItemHorizontalDistance + FShapePanelRightPadding);
  setFixedHeight(FShapePanelTopPadding + FShapePanelBottomPadding);
}

void TSelectItemForm::AddItem(const QString& caption, int tag, const QImage& image)
{
  const int row = FCurrentNumberOfItems / FNumberOfItemInRow;
  const int column = FCurrentNumberOfItems % FNumberOfItemInRow;
  ++FCurrentNumberOfItems;
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setGeometry(column * (FItemWidth + FItemHorizontalDistance) + FShapePanelLeftPadding,
                      row * (FItemHeight + FItemVerticalDistance) + FCurrentGroupTop, FItemWidth, FItemHeight);
  FCurrentGroupEnd = button->geometry().bottom() + 1;
  if (FCurrentGroupEnd + FShapePanelBottomPadding != height())
    setFixedHeight(FCurrentGroupEnd + FShapePanelBottomPadding);
  if (!image.isNull()) {
    button->setIcon(QIcon(QPixmap::fromImage(Legible(image, palette().color(backgroundRole()).rgb()))));
    button->setIconSize(QSize(ItemImageSize(), ItemImageSize()));
  } else
    button->setText(caption.left(2));
  button->setToolTip(caption);
  button->setAccessibleName(caption);
  button->setProperty("tag", tag);
  connect(button, &QToolButton::clicked, this, [this, tag] {
    if (FSelectItemCallback)
      FSelectItemCallback(tag);
    close();
  });
  FItems.append(button);
}

void TSelectItemForm::AddItemSeparator()
{
  ++FNumberOfItemSeparators;
  FCurrentNumberOfItems = 0;
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(FShapePanelLeftPadding, FRowSeparatorTopPadding + FCurrentGroupEnd,
                    width() - FShapePanelLeftPadding - FShapePanelRightPadding, FSeparatorHeight);
  FCurrentGroupTop = line->geometry().top() + FRowSeparatorBottomPadding;
}

void TSelectItemForm::Popup(const QPoint& at)
{
  move(at);
  show();
}

void TSelectItemForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}
