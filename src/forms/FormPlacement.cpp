/*
 * Stores window rectangles in the settings registry, reads them back, and keeps windows inside the
 * available area of a screen. Saving writes pixels and, for a TBaseForm, milli-points as well;
 * loading uses the pixel origin to choose a screen, converts the milli-points with that screen's
 * scale and then clamps the result. The fitting routines work without the registry: they take the
 * window frame off the available area, cap the client size to what is left, and move the framed
 * rectangle inside. Throughout, move() places the frame while resize() sets the client area, so
 * the two sizes must not be mixed.
 */
#include "forms/FormPlacement.h"

#include "forms/BaseForm.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"

#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

float DevicePixelRatioScale(const QScreen* screen) { return screen ? float(screen->devicePixelRatio()) : 1.0f; }

// Holds a callable function at all times, since SetScreenScaleFunc swaps a null for the default;
// ScreenScale calls it unchecked.
TScreenScaleFunc ScreenScaleFunc = DevicePixelRatioScale;

// Round to nearest, ties to even, in double precision.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// Compares squared distances from the point to each screen rectangle; an axis on which the point
// lies within the screen counts 0. With a screen spanning x 0 to 1919, a point at x 2000 gives dx
// 81. The first screen wins a tie, and the result is null when there are no screens.
QScreen* NearestScreen(const QPoint& point)
{
  QScreen* nearest = nullptr;
  // Squares need 64 bits: a stored origin 100000 pixels away already gives 10000000000.
  qint64 best = std::numeric_limits<qint64>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

// For a maximized or minimized form this is the rectangle it would return to, so that the
// full-screen size is not taken for the normal one. Otherwise pos() includes the frame and size()
// does not, which matches what move() and resize() expect.
QRect NormalBounds(const QWidget* form)
{
  const QRect normal = form->normalGeometry();
  if ((form->isMaximized() || form->isMinimized()) && normal.isValid())
    return normal;
  return QRect(form->pos(), form->size());
}

// What the window manager adds around the window, where the platform knows it already; else the
// parent window's frame tells, as the window manager frames its dialogs alike (not a frameless
// one); a window without either, not yet shown, keeps room for a title bar and its borders.
QSize FrameExtent(const QWidget* window, const QWidget* parent)
{
  const QSize own = window->frameGeometry().size() - window->size();
  if (!own.isNull() || (window->windowFlags() & Qt::FramelessWindowHint))
    return own;
  if (parent)
    return parent->frameGeometry().size() - parent->size();
  const QStyle* style = window->style();
  // The border counts on both sides: a border of 4 and a title bar of 24 reserve 8 in width and 32
  // in height.
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  return QSize(2 * border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 2 * border);
}

// Registry values are unsigned, so the cast through int32_t brings back negative coordinates: -8
// is stored as 4294967288 and read as -8 again.
std::optional<int> ReadInt(const TDeverirRegistry& reg, const QString& name)
{
  const std::optional<uint32_t> value = reg.ReadDword(name);
  return value ? std::optional<int>(int32_t(*value)) : std::nullopt;
}

} // namespace

float ScreenScale(const QScreen* screen) { return ScreenScaleFunc(screen); }

// With the default scale function the ratio cancels out, so a 2x screen gives 2 / 2 = 1. A
// replaced function that answers 1.5 on a screen of ratio 1 gives 1.5.
float GeometryScale(const QScreen* screen)
{
  return ScreenScale(screen) / (screen ? float(screen->devicePixelRatio()) : 1.0f);
}

// Returns the function that was in force, so a caller can put it back later; null selects the
// device-pixel ratio.
TScreenScaleFunc SetScreenScaleFunc(TScreenScaleFunc func)
{
  return std::exchange(ScreenScaleFunc, func ? func : DevicePixelRatioScale);
}

// The scale must not be zero. At 1.5, 101 pixels become 67333 milli-points, and the way back gives
// 100.9995, which rounds to 101.
int PixelToMilliPtByScale(int value, float scale) { return RoundHalfEven(double(value) * 1000.0 / double(scale)); }

int MilliPtToPixelByScale(int value, float scale) { return RoundHalfEven(double(value) / 1000.0 * double(scale)); }

bool SaveFormPosition(const QString& key, QWidget* form)
{
  try {
    if (!form)
      return false;
    TDeverirRegistry reg;
    if (!reg.OpenKey(key, true))
      return true;
    TDeverirRegistryUpdate update;
    reg.WriteDword(u"Maximize"_s, form->isMaximized() ? 1 : 0);
    QRect bounds = NormalBounds(form);
    // Only the origin is kept on the screen here; the size is fitted when it is read back.
    if (const QScreen* screen = form->screen()) {
      const QRect work = screen->availableGeometry();
      bounds.moveTo(std::clamp(bounds.left(), work.left(), work.left() + work.width()),
                    std::clamp(bounds.top(), work.top(), work.top() + work.height()));
    }
    reg.WriteDword(u"Left"_s, uint32_t(bounds.left()));
    reg.WriteDword(u"Top"_s, uint32_t(bounds.top()));
    reg.WriteDword(u"Width"_s, uint32_t(bounds.width()));
    reg.WriteDword(u"Height"_s, uint32_t(bounds.height()));
    // Other widgets get the pixel values alone, and loading then falls back on those.
    if (qobject_cast<TBaseForm*>(form)) {
      const float scale = GeometryScale(form->screen());
      reg.WriteDword(u"LeftMilliPt"_s, uint32_t(PixelToMilliPtByScale(bounds.left(), scale)));
      reg.WriteDword(u"TopMilliPt"_s, uint32_t(PixelToMilliPtByScale(bounds.top(), scale)));
      reg.WriteDword(u"WidthMilliPt"_s, uint32_t(PixelToMilliPtByScale(bounds.width(), scale)));
      reg.WriteDword(u"HeightMilliPt"_s, uint32_t(PixelToMilliPtByScale(bounds.height(), scale)));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Everything is read before the form is touched. A null form or a key that does not open returns
// false with maximized unchanged; on success the form is left in its normal state and maximized
// tells what was stored.
bool LoadFormPosition(const QString& key, QWidget* form, bool restoreSize, bool& maximized)
{
  try {
    TDeverirRegistry reg;
    if (!form || !reg.OpenKeyReadOnly(key))
      return false;
    QRect bounds = NormalBounds(form);
    bool storedMaximized = form->isMaximized();
    int left = ReadInt(reg, u"Left"_s).value_or(bounds.left());
    int top = ReadInt(reg, u"Top"_s).value_or(bounds.top());
    int width = ReadInt(reg, u"Width"_s).value_or(bounds.width());
    int height = ReadInt(reg, u"Height"_s).value_or(bounds.height());
    if (const std::optional<int> flag = ReadInt(reg, u"Maximize"_s))
      storedMaximized = *flag != 0;

    // The pixel origin has to pick the screen first, because milli-points mean nothing until that
    // screen's scale is known.
    QScreen* screen = NearestScreen(QPoint(left, top));
    if (screen) {
      const float scale = GeometryScale(screen);
      // Each value is replaced on its own, so a missing milli-point entry keeps its pixel value.
      const auto milliPt = [&](const QString& name, int& value) {
        if (const std::optional<int> stored = ReadInt(reg, name))
          value = MilliPtToPixelByScale(*stored, scale);
      };
      milliPt(u"LeftMilliPt"_s, left);
      milliPt(u"TopMilliPt"_s, top);
      milliPt(u"WidthMilliPt"_s, width);
      milliPt(u"HeightMilliPt"_s, height);
    }
    reg.CloseKey();

    if (form->isMaximized() || form->isMinimized())
      form->showNormal();
    maximized = storedMaximized;
    // The form keeps its own size here, and that size takes part in the edge checks below.
    if (!restoreSize) {
      width = form->width();
      height = form->height();
    }
    if (screen) {
      const QRect work = screen->availableGeometry();
      const int m8 = ScaleValue(form, 8), m16 = ScaleValue(form, 16);
      // Exclusive edges, since QRect::right() is one less than left plus width.
      const int workRight = work.left() + work.width(), workBottom = work.top() + work.height();
      if (work.width() - m16 < width)
        width = work.width() - m16;
      if (work.height() - m16 < height)
        height = work.height() - m16;
      // The far edge is handled before the near one, so the near edge wins. With an area from 0 to
      // 1920 and a margin of 8, a width of 2000 was cut to 1904; left 300 then becomes 1920 - 1904
      // - 8 = 8.
      if (left + width + m8 > workRight)
        left = workRight - width - m8;
      if (left < work.left() + m8)
        left = work.left() + m8;
      if (top + height + m8 > workBottom)
        top = workBottom - height - m8;
      if (top < work.top() + m8)
        top = work.top() + m8;
    }
    form->move(left, top);
    if (restoreSize)
      form->resize(width, height);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The stored flag lands in a local and is dropped, so a form saved maximized opens at its normal
// bounds.
bool RestoreFormPosition(const QString& key, QWidget* form, bool restoreSize)
{
  bool ignored = false;
  return LoadFormPosition(key, form, restoreSize, ignored);
}

void FitWindowToScreen(QWidget* window)
{
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const QScreen* screen = parent ? parent->screen() : window->screen();
  if (!screen)
    return;
  // A size set explicitly is kept; otherwise the window first takes the size its content asks for.
  if (!window->testAttribute(Qt::WA_Resized))
    window->adjustSize();
  const QRect work = screen->availableGeometry();
  const QSize frame = FrameExtent(window, parent);
  const QSize room = (work.size() - frame).expandedTo(QSize(1, 1));
  // The minimum goes down first, because resize() does not go below it. The lower bound of 1 on
  // room covers a frame larger than the area.
  window->setMinimumSize(window->minimumSize().boundedTo(room));
  window->resize(window->size().boundedTo(room));
  QRect placed(QPoint(), window->size() + frame);
  placed.moveCenter(parent ? parent->frameGeometry().center() : work.center());
  // The outer max lets the left edge win. In an area from 0 to 1920, a framed width of 800 placed
  // at 1300 moves to 1120.
  placed.moveLeft(std::max(work.left(), std::min(placed.left(), work.left() + work.width() - placed.width())));
  placed.moveTop(std::max(work.top(), std::min(placed.top(), work.top() + work.height() - placed.height())));
  window->move(placed.topLeft());
}

void FitHeightToLayoutOnLowScreen(QWidget* window)
{
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const QScreen* screen = parent ? parent->screen() : window->screen();
  QLayout* layout = window->layout();
  if (!screen || !layout)
    return;
  const int room = screen->availableGeometry().height() - FrameExtent(window, parent).height();
  if (window->height() <= room)
    return;
  // Brings the layout up to date before its hints are read.
  layout->activate();
  const int laidOut = std::max(layout->totalSizeHint().height(), layout->totalMinimumSize().height());
  // Lowers the minimum but never raises it: with 700 laid out, a minimum of 800 becomes 700, and a
  // window 1000 high in a room of 740 can then shrink to 700.
  window->setMinimumHeight(std::min(window->minimumHeight(), laidOut));
  window->resize(window->width(), std::min(laidOut, room));
}

void RefitWindowToScreen(QWidget* window, QSize wanted)
{
  const QScreen* screen = window->screen();
  if (!screen)
    return;
  const QRect work = screen->availableGeometry();
  // Measures the real frame instead of calling FrameExtent, whose estimate would again reserve
  // room for a frame that may not exist.
  const QSize frame = window->frameGeometry().size() - window->size();
  const QSize room = (work.size() - frame).expandedTo(QSize(1, 1));
  window->setMinimumSize(window->minimumSize().boundedTo(room));
  // The minimum was capped to room just above, so expanding to it cannot push the window past the
  // area.
  window->resize(wanted.boundedTo(room).expandedTo(window->minimumSize()));
  QRect placed(window->frameGeometry().topLeft(), window->size() + frame);
  placed.moveLeft(std::max(work.left(), std::min(placed.left(), work.left() + work.width() - placed.width())));
  placed.moveTop(std::max(work.top(), std::min(placed.top(), work.top() + work.height() - placed.height())));
  window->move(placed.topLeft());
}

void MoveWindowWithinScreen(QWidget* window, QPoint topLeft)
{
  const QScreen* screen = window->screen();
  if (!screen) {
    window->move(topLeft);
    return;
  }
  const QRect work = screen->availableGeometry();
  // No parent is passed, so a framed window whose frame is still unknown is estimated from the
  // style.
  const QSize frame = FrameExtent(window, nullptr);
  const QPoint at(std::max(topLeft.x(), work.left()), std::max(topLeft.y(), work.top()));
  // Room runs from the requested corner to the far edges. In a 1920 x 1080 area with an 8 x 32
  // frame, the corner (1500, 900) leaves 412 x 148. A 600 x 400 window with a minimum of 300 x 200
  // becomes 412 x 200, and its top then moves up to 1080 - 232 = 848.
  const QSize room = QSize(work.left() + work.width() - at.x(), work.top() + work.height() - at.y()) - frame;
  window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
  QRect placed(at, window->size() + frame);
  placed.moveLeft(std::max(work.left(), std::min(placed.left(), work.left() + work.width() - placed.width())));
  placed.moveTop(std::max(work.top(), std::min(placed.top(), work.top() + work.height() - placed.height())));
  window->move(placed.topLeft());
}
