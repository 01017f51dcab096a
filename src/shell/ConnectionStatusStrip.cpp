/*
 * Lays out and paints two or three boxes joined by arrows, and turns a press on a failed arrow
 * into a signal. No geometry is stored: BoxRects works it out from the widget's size and the
 * tunnel flag, and ArrowPlaces builds the arrows between those boxes. Painting, the hover cursor
 * and the click test all go through ArrowPlaces, so what is drawn and what can be clicked stay in
 * line. SetTunnel and SetArrows only store their values and ask for a repaint.
 */
#include "shell/ConnectionStatusStrip.h"

#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "ThemeImages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int StripBoxSize = 44;
constexpr int StripGap = 15;
constexpr int StripShortArrow = 70;
constexpr int StripLongArrow = 170;
constexpr int StripCaptionGap = 8;
constexpr int StripPictureSize = 32;

// The pictures of the boxes (ConnStatusPictureName): the program, a tunnel's server, the database.
constexpr int LogoPicture = 7;
constexpr int ServerPicture = 8;
constexpr int DatabasePicture = 0;

// Pictures 1 to 6 are the long arrows, 9 to 14 the short ones; by what they show.
enum class TArrowLook { Untested, Error, Success };

// Pictures 1, 4, 9 and 11 are the untested arrows and take the default branch, as does any index
// not listed.
TArrowLook LookOfPicture(int picture)
{
  switch (picture) {
  case 2:
  case 5:
  case 10:
  case 12:
    return TArrowLook::Error;
  case 3:
  case 6:
  case 13:
  case 14:
    return TArrowLook::Success;
  default:
    return TArrowLook::Untested;
  }
}

// The encrypted pictures are 4 to 6 among the long arrows and 11 to 13 among the short ones.
// Picture 14, the plain success, lies just outside the range and must stay there.
bool IsSslPicture(int picture) { return (picture >= 4 && picture <= 6) || (picture >= 11 && picture <= 13); }

QColor ArrowColor(TArrowLook look, const QWidget* widget)
{
  const TDeverirTheme theme = DrawsDark(widget) ? themeDark : themeWindows;
  switch (look) {
  case TArrowLook::Error:
    return ThemeQColor(TThemeColor::ConnectionLineError, theme);
  case TArrowLook::Success:
    return ThemeQColor(TThemeColor::ConnectionLineSuccess, theme);
  case TArrowLook::Untested:
  default:
    return ThemeQColor(TThemeColor::ConnectionLine, theme);
  }
}

void DrawArrow(QPainter& painter, const QRect& rect, const QColor& color, bool ssl)
{
  const int y = rect.center().y();
  // An encrypted link is a solid line and a plain one is dashed, so the two differ by more than
  // the padlock.
  painter.setPen(QPen(color, 3, ssl ? Qt::SolidLine : Qt::DashLine, Qt::FlatCap));
  // The line stops 8 pixels before the tip while the head begins at 10, so they overlap by 2
  // pixels without a gap and the line's blunt end stays hidden inside the head.
  painter.drawLine(rect.left(), y, rect.right() - 8, y);
  QPainterPath head;
  head.moveTo(rect.right(), y);
  head.lineTo(rect.right() - 10, y - 6);
  head.lineTo(rect.right() - 10, y + 6);
  head.closeSubpath();
  painter.fillPath(head, color);
  if (!ssl)
    return;
  // A small padlock over the middle of an encrypted link.
  const QRect lock(rect.center().x() - 5, y - 16, 10, 8);
  painter.setPen(QPen(color, 2));
  // Qt counts arc angles in sixteenths of a degree; 180 * 16 from 0 is the upper half circle, the
  // shackle over the body.
  painter.drawArc(QRect(lock.left() + 2, lock.top() - 5, 6, 8), 0, 180 * 16);
  painter.fillRect(lock, color);
}

} // namespace

TConnStatusStrip::TConnStatusStrip(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"PanelConnStatus"_s);
  // Without tracking, move events come only while a button is held, and the cursor would not
  // change on a plain hover.
  setMouseTracking(true);
  setMinimumHeight(sizeHint().height());
}

// One size serves both layouts: the boxes and arrows take 288 pixels without a tunnel and 332 with
// one.
QSize TConnStatusStrip::sizeHint() const { return {600, 108}; }

void TConnStatusStrip::SetTunnel(bool visible, const QString& caption)
{
  FTunnelVisible = visible;
  FTunnelCaption = caption;
  update();
}

// The arrows should be worked out for the same tunnel choice that SetTunnel got, because
// ArrowPlaces reads the long arrow's fields without a tunnel and the short arrows' fields with
// one.
void TConnStatusStrip::SetArrows(const TConnStatusArrows& arrows)
{
  FArrows = arrows;
  update();
}

QList<QRect> TConnStatusStrip::BoxRects() const
{
  const int arrows = FTunnelVisible ? 2 * StripShortArrow + 4 * StripGap : StripLongArrow + 2 * StripGap;
  const int boxes = FTunnelVisible ? 3 : 2;
  // Centres the whole row. At width 600 without a tunnel, (600 - 88 - 200) / 2 puts the first box
  // at 156 and a step of 244 the second at 400; with a tunnel the boxes stand at 134, 278 and 422.
  int left = (width() - boxes * StripBoxSize - arrows) / 2;
  const int top = (height() - StripBoxSize - fontMetrics().height() - StripCaptionGap) / 2;
  const int step = StripBoxSize + (FTunnelVisible ? StripShortArrow : StripLongArrow) + 2 * StripGap;
  QList<QRect> rects;
  for (int i = 0; i < boxes; ++i, left += step)
    rects.append(QRect(left, top, StripBoxSize, StripBoxSize));
  return rects;
}

// Same order and count as BoxRects, since paintEvent pairs the two by index.
QList<int> TConnStatusStrip::BoxPictures() const
{
  return FTunnelVisible ? QList<int>{LogoPicture, ServerPicture, DatabasePicture}
                        : QList<int>{LogoPicture, DatabasePicture};
}

QStringList TConnStatusStrip::ShownBoxNames() const
{
  QStringList names;
  for (const int picture : BoxPictures())
    names.append(ConnStatusPictureName(picture));
  return names;
}

void TConnStatusStrip::DrawBoxPicture(QPainter& painter, const QRect& box, const QString& name) const
{
  // Drawn for the screen's density and the theme the strip is drawn in.
  const qreal ratio = devicePixelRatioF();
  QImage picture = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program,
                                              DarkResourceName(name, DrawsDark(this)), ratio);
  // If the image cannot be had, the box stays empty but keeps its frame and caption.
  if (picture.isNull())
    return;
  picture.setDevicePixelRatio(ratio);
  // The centre of a 44 pixel box is rounded down, and the + 1 makes up for it: a box at 156 has
  // its centre at 177, so the picture starts at 162 with 6 pixels free on either side.
  const QRect place(box.center().x() - StripPictureSize / 2 + 1, box.center().y() - StripPictureSize / 2 + 1,
                    StripPictureSize, StripPictureSize);
  painter.drawImage(place, picture);
}

QList<TConnStatusStrip::TArrowPlace> TConnStatusStrip::ArrowPlaces() const
{
  const QList<QRect> boxes = BoxRects();
  // QRect::right() is the last pixel inside the box, so boxes at 156 and 400 give an arrow from
  // 214 that is 171 wide. The height of 20 is more than the arrow needs and makes a thin line
  // easier to hit.
  const auto between = [](const QRect& from, const QRect& to) {
    return QRect(from.right() + StripGap, from.center().y() - 10, to.left() - from.right() - 2 * StripGap, 20);
  };
  if (!FTunnelVisible)
    return {{between(boxes[0], boxes[1]), FArrows.LongArrow, FArrows.LongArrowClickable}};
  return {{between(boxes[0], boxes[1]), FArrows.ShortArrow1, FArrows.ShortArrow1Clickable},
          {between(boxes[1], boxes[2]), FArrows.ShortArrow2, FArrows.ShortArrow2Clickable}};
}

QStringList TConnStatusStrip::ShownArrowNames() const
{
  QStringList names;
  for (const TArrowPlace& place : ArrowPlaces())
    names.append(ConnStatusPictureName(place.Picture));
  return names;
}

QList<QRect> TConnStatusStrip::ShownArrowRects() const
{
  QList<QRect> rects;
  for (const TArrowPlace& place : ArrowPlaces())
    rects.append(place.Rect);
  return rects;
}

void TConnStatusStrip::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QList<QRect> boxes = BoxRects();
  // The captions must match the boxes one for one: the tunnel's goes in the middle, under the same
  // flag that gives BoxRects its third box.
  QStringList captions{Translate(u"Deverir"_s)};
  if (FTunnelVisible)
    captions.append(FTunnelCaption);
  captions.append(Translate(u"Database"_s));
  const QList<int> pictures = BoxPictures();
  const QColor frame = palette().color(QPalette::WindowText);
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    painter.setPen(QPen(frame, 2));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(boxes[i], 8, 8);
    DrawBoxPicture(painter, boxes[i], ConnStatusPictureName(pictures[i]));
    const QRect caption(boxes[i].center().x() - 60, boxes[i].bottom() + StripCaptionGap, 120, fontMetrics().height());
    painter.setPen(frame);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, captions[i]);
  }
  for (const TArrowPlace& place : ArrowPlaces())
    DrawArrow(painter, place.Rect, ArrowColor(LookOfPicture(place.Picture), this), IsSslPicture(place.Picture));
}

void TConnStatusStrip::mouseMoveEvent(QMouseEvent* event)
{
  bool overError = false;
  for (const TArrowPlace& place : ArrowPlaces())
    overError = overError || (place.Clickable && place.Rect.contains(event->position().toPoint()));
  setCursor(overError ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TConnStatusStrip::mousePressEvent(QMouseEvent* event)
{
  for (const TArrowPlace& place : ArrowPlaces())
    if (place.Clickable && place.Rect.contains(event->position().toPoint())) {
      // Returns at the first hit, so one press gives one signal. The signal does not say which
      // arrow was pressed.
      emit ErrorArrowClicked();
      return;
    }
  // Other presses get the default handling, which lets them pass on to the parent widget.
  QWidget::mousePressEvent(event);
}
