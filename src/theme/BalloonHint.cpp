/*
 * Shows one hint window at a time and takes it away again. ShowHint builds, sizes and places a
 * hidden window and starts the delay; ShowWindow makes it visible and may start the hide timer;
 * HideHint starts the fade, whose last tick deletes the window. The window paints by calling back
 * the hint's virtual PaintHint, so a subclass changes the look through HintSize and PaintHint
 * alone. Those two must measure with the same fonts and wrap width, or the texts miss the box made
 * for them.
 */
#include "theme/BalloonHint.h"

#include "theme/ThemePalette.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// The fade counts from 10 down to 0, so opacity runs 1.0, 0.9 and so on to 0.0 over eleven ticks;
// a twelfth tick deletes the window, about 240 ms after HideHint.
constexpr int FadeSteps = 10;
constexpr int FadeIntervalMs = 20;
constexpr int TextFlags = Qt::TextWordWrap;

// Half the width of the screen at the point; 600 without a screen.
int HintMaxTextWidth(const QPoint& point)
{
  // screenAt answers null for a point on no screen, such as a gap between monitors; the primary
  // screen then stands in.
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() / 2 : 600;
}

// The bottom of the screen at the point, for placing a hint above it.
int HintScreenBottom(const QPoint& point)
{
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  // QRect::bottom() is the last row inside, so one is added: a screen 1080 high at the top gives
  // 1080. Without any screen the limit is out of reach, yet far enough from the integer range for
  // the sums made with it.
  return screen ? screen->geometry().bottom() + 1 : std::numeric_limits<int>::max() / 2;
}

QRect Wrapped(const QFont& font, const QString& text, int maxWidth)
{
  // The rectangle only sets the wrap width; its height of 0 does not limit the measured text.
  return QFontMetrics(font).boundingRect(QRect(0, 0, maxWidth, 0), TextFlags, text);
}

// Lays the text out as wide as it was measured (Wrapped), not as wide as the window: a window the
// window system made a pixel narrower than asked (scaled sizes round) must not break a line that
// was measured to fit, leaving its last word below the box.
void DrawWrapped(QPainter* painter, const QPoint& topLeft, int maxWidth, int height, const QString& text)
{
  painter->drawText(QRect(topLeft, QSize(maxWidth, height)), TextFlags | Qt::AlignLeft | Qt::AlignTop, text);
}

QFont Bold(QFont font)
{
  font.setBold(true);
  return font;
}

} // namespace

// The window of one hint: drawn by its hint, never activated.
class THintWindow : public QWidget {
public:
  // The window has no parent widget and keeps a plain pointer to its hint, so the hint has to
  // delete it before it goes itself.
  explicit THintWindow(const TDeverirBalloonHint* hint)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), FHint(hint)
  {
    // Showing the hint must not take the keyboard focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QGuiApplication::font());
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    FHint->PaintHint(this, &painter);
  }

private:
  const TDeverirBalloonHint* FHint;
};

THintPlacement PlaceCustomHint(const QPoint& point, const QSize& size, int stemAllowance, int screenBottom,
                               int cursorMargin)
{
  THintPlacement placement;
  // For a point at y 1000, a hint 100 high, a margin of 16 and a screen bottom of 1080 the limit
  // is 964, so the hint goes above, with its top at 900. At y 964 exactly it still fits below,
  // since 964 + 16 + 100 = 1080.
  placement.PopAbove = point.y() > screenBottom - size.height() - cursorMargin;
  const int left = point.x() - size.width() / 2 + stemAllowance;
  placement.TopLeft = QPoint(left, placement.PopAbove ? point.y() - size.height() : point.y() + cursorMargin);
  return placement;
}

TStandardHintLayout LayoutStandardHint(const QFont& font, const QString& title, const QString& description,
                                       int maxWidth, int margin)
{
  TStandardHintLayout layout;
  int width = 0;
  // Starts with the top margin; a text then adds its own height and the margin under it. With
  // margin 12, a title of 100 by 15 and a description of 200 by 30, the size is 224 by 81, the
  // title starts at y 12 and the description at 39.
  int height = margin;
  const QRect titleText = title.isEmpty() ? QRect() : Wrapped(font, title, maxWidth);
  const QRect descriptionText = description.isEmpty() ? QRect() : Wrapped(font, description, maxWidth);
  for (const QRect& text : {titleText, descriptionText})
    if (!text.isNull()) {
      width = std::max(width, text.width() + 2 * margin);
      height += text.height() + margin;
    }
  layout.Size = QSize(width, height);
  layout.Title = QRect(margin, margin, width - 2 * margin, titleText.height());
  const int descriptionTop = (title.isEmpty() ? 0 : layout.Title.bottom() + 1) + margin;
  layout.Description = QRect(margin, descriptionTop, width - 2 * margin, descriptionText.height());
  return layout;
}

TDeverirBalloonHint::TDeverirBalloonHint(QObject* parent) : QObject(parent)
{
  // The delay and hide timers fire once per start; the fade timer repeats until FreeWindow stops
  // it.
  FDelayTimer.setSingleShot(true);
  FHideTimer.setSingleShot(true);
  FFadeTimer.setInterval(FadeIntervalMs);
  connect(&FDelayTimer, &QTimer::timeout, this, &TDeverirBalloonHint::ShowWindow);
  connect(&FHideTimer, &QTimer::timeout, this, &TDeverirBalloonHint::HideHint);
  connect(&FFadeTimer, &QTimer::timeout, this, &TDeverirBalloonHint::FadeStep);
}

TDeverirBalloonHint::~TDeverirBalloonHint() { FreeWindow(); }

int TDeverirBalloonHint::Scaled(const QWidget* window, int value) { return ScaleValue(window, value); }

int TDeverirBalloonHint::Stem(const QWidget* window) const
{
  return Style == TBalloonHintStyle::Balloon ? Scaled(window, 10) : 0;
}

void TDeverirBalloonHint::ShowHint(const QPoint& point)
{
  // Also stops the timers of the previous hint, so none of them can act on the new window. With
  // the default Delay the new one shows after (500 / 20 + 1) * 20 = 520 ms, and a Delay of 0 still
  // waits 20.
  FreeWindow();
  FShowing = true;
  FPoint = point;
  auto* window = new THintWindow(this);
  // HintSize reads the window's font and scale and the stored point, so both the window and FPoint
  // must be set by now.
  window->resize(HintSize(window));
  const int cursorMargin = Scaled(window, 16);
  const QPoint at =
    CustomHint
      ? PlaceCustomHint(point, window->size(), Stem(window), HintScreenBottom(point), cursorMargin).TopLeft
      : point + QPoint(0, cursorMargin);
  window->move(at);
  FWindow = window;
  // The delay is counted in steps of 20 milliseconds, as the fade is.
  FDelayTimer.start((Delay / FadeIntervalMs + 1) * FadeIntervalMs);
}

void TDeverirBalloonHint::ShowWindow()
{
  if (!FWindow || !FShowing) {
    FreeWindow();
    return;
  }
  // Replaces the place chosen in ShowHint by the cursor's place at this moment; the window does
  // not move with the cursor afterwards.
  if (FollowCursor)
    FWindow->move(QCursor::pos() + QPoint(0, 22));
  FWindow->setWindowOpacity(1.0);
  FWindow->show();
  if (HideAfter != -1)
    FHideTimer.start(HideAfter);
}

void TDeverirBalloonHint::HideHint()
{
  // ShowingHint turns false at once, while Window still returns the fading window.
  FShowing = false;
  FHideTimer.stop();
  // For a window still waiting for its delay, FreeWindow also stops the delay timer, so it never
  // appears.
  if (!FWindow || !FWindow->isVisible()) {
    FreeWindow();
    return;
  }
  FFadeStep = FadeSteps;
  FFadeTimer.start();
}

void TDeverirBalloonHint::FadeStep()
{
  if (!FWindow || FFadeStep < 0) {
    FreeWindow();
    return;
  }
  FWindow->setWindowOpacity(double(FFadeStep) / FadeSteps);
  --FFadeStep;
}

void TDeverirBalloonHint::FreeWindow()
{
  FDelayTimer.stop();
  FHideTimer.stop();
  FFadeTimer.stop();
  // FWindow is a QPointer and becomes null with the deletion, so calling this again is harmless.
  // The deletion is immediate, so it must not run inside one of the window's own events.
  delete FWindow.data();
}

// The title in bold and the description, each 8 pixels wider and higher than its text, beside
// the picture's cell; the stem's height on top.
QSize TDeverirBalloonHint::HintSize(const QWidget* window) const
{
  const int maxWidth = HintMaxTextWidth(FPoint);
  // The cell is 4 pixels larger than the picture each way. At scale 1, with a title of 100 by 15,
  // a description of 200 by 30, a picture of 32 by 32 and a balloon stem, the size is 208 + 36 =
  // 244 by 61 + 10 = 71.
  const QSize image = Image.isNull() ? QSize() : Image.deviceIndependentSize().toSize() + QSize(4, 4);
  int width = 0;
  int height = 0;
  if (!Title.isEmpty()) {
    const QRect text = Wrapped(Bold(window->font()), Title, maxWidth);
    width = text.width() + 8;
    height = text.height() + 8;
  }
  if (!Description.isEmpty()) {
    const QRect text = Wrapped(window->font(), Description, maxWidth);
    width = std::max(width, text.width() + 8);
    height += text.height() + 8;
  }
  return QSize(width + image.width(), std::max(height, image.height()) + Stem(window));
}

// The hint panel over the whole window, stem area included; the texts in the part away from
// the stem, the picture centred in its cell at the left.
void TDeverirBalloonHint::PaintHint(QWidget* window, QPainter* painter) const
{
  QStyleOption option;
  option.initFrom(window);
  window->style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, painter, window);
  const int stem = Stem(window);
  // The side is read from where the window really is: above when its lower edge does not pass the
  // point. The stem's strip is then cut from the edge that faces the point.
  const bool above = stem > 0 && window->y() + window->height() <= FPoint.y();
  QRect content = window->rect();
  if (stem > 0)
    content = above ? content.adjusted(0, 0, 0, -stem) : content.adjusted(0, stem, 0, 0);
  if (!Image.isNull()) {
    const QSize size = Image.deviceIndependentSize().toSize();
    const QRect cell(content.left(), content.top(), size.width() + 4, content.height());
    painter->drawPixmap(cell.left() + (cell.width() - size.width()) / 2,
                        cell.top() + (cell.height() - size.height()) / 2, Image);
    content.setLeft(cell.right() + 1);
  }
  painter->setPen(window->palette().color(QPalette::ToolTipText));
  const int maxWidth = HintMaxTextWidth(FPoint);
  if (!Title.isEmpty()) {
    painter->setFont(Bold(window->font()));
    const int bandHeight = Wrapped(painter->font(), Title, maxWidth).height() + 8;
    DrawWrapped(painter, QPoint(content.left() + 4, content.top() + 4), maxWidth, bandHeight - 8, Title);
  }
  if (!Description.isEmpty()) {
    painter->setFont(window->font());
    // The description is set against the bottom of the content and the title against its top, so a
    // picture taller than both texts opens a gap between them.
    const int bandHeight = Wrapped(window->font(), Description, maxWidth).height() + 8;
    DrawWrapped(painter, QPoint(content.left() + 4, content.bottom() + 1 - bandHeight + 4), maxWidth, bandHeight - 8,
                Description);
  }
}

TDeverirHint::TDeverirHint(QObject* parent) : TDeverirBalloonHint(parent)
{
  // The Standard style makes Stem return 0.
  Style = TBalloonHintStyle::Standard;
  CustomHint = true;
}

TStandardHintLayout TDeverirHint::Layout(const QWidget* window) const
{
  // Worked out afresh for the size and for each painting, so Title and Description should be set
  // before ShowHint; a later change is drawn in a window of the old size.
  return LayoutStandardHint(window->font(), Title, Description, HintMaxTextWidth(Point()),
                            Scaled(window, 12));
}

QSize TDeverirHint::HintSize(const QWidget* window) const { return Layout(window).Size; }

void TDeverirHint::PaintHint(QWidget* window, QPainter* painter) const
{
  QStyleOption option;
  option.initFrom(window);
  window->style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, painter, window);
  const TStandardHintLayout layout = Layout(window);
  painter->setPen(window->palette().color(QPalette::ToolTipText));
  painter->setFont(window->font());
  const int maxWidth = HintMaxTextWidth(Point());
  DrawWrapped(painter, layout.Title.topLeft(), maxWidth, layout.Title.height(), Title);
  DrawWrapped(painter, layout.Description.topLeft(), maxWidth, layout.Description.height(), Description);
}
