/*
 * Draws the AI Action chips and resizes the popover from its corner button. The chips keep
 * resolved theme colours in their fields, so a theme change has to run ApplyColors again; clicks
 * and SetChecked meet in ChangeChecked, which recolours and emits. The corner button judges by its
 * target's present size whether to grow or shrink it, and Expand and Collapse each save the size
 * they leave for the other to return to. Those sizes are one set shared by all corner buttons, and
 * both directions end in PlaceInWorkArea.
 */
#include "ai/AIAssistantQueryWidgets.h"

#include "core/Localization.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageCollections.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The warning picture's width of 16 and a gap of 4, before scaling; SetupControls and DrawCaption
// have to use the same sum, or the caption no longer fits its chip.
constexpr int WarningRoom = 16 + 4;

// The popover sizes the corner button remembers, in points: expanded and collapsed.
struct TRememberedSizes {
  // 0 means that no size is remembered yet.
  double ExpandedWidth = 0, ExpandedHeight = 0, CollapsedWidth = 0, CollapsedHeight = 0;
};

TRememberedSizes& Remembered()
{
  static TRememberedSizes sizes;
  return sizes;
}

// At 96 dpi 960 pixels are 720 points, and at 192 dpi those 720 points are 1920 pixels.
double PixelsToPoints(const QWidget* widget, int pixels) { return pixels * 72.0 / widget->logicalDpiY(); }

int PointsToPixels(const QWidget* widget, double points)
{
  return int(std::lround(points * widget->logicalDpiY() / 72.0));
}

} // namespace

TAIAssistantQueryAttachButton::TAIAssistantQueryAttachButton(QWidget* parent) : TRoundedPanel(parent)
{
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  ApplyColors();
}

void TAIAssistantQueryAttachButton::SetChecked(bool value) { ChangeChecked(value, false); }

void TAIAssistantQueryAttachButton::ChangeChecked(bool value, bool byUser)
{
  FChecked = value;
  ApplyColors();
  update();
  // Emitted even when value equals the present state, since nothing above compares the two.
  emit CheckedChanged(byUser);
}

void TAIAssistantQueryAttachButton::ApplyColors()
{
  BackgroundColor = ThemeColor(FChecked ? TThemeColor::AIQueryChipBackChecked : TThemeColor::AIQueryChipBack);
  BorderColor = ThemeColor(FChecked ? TThemeColor::AIQueryChipBorderChecked : TThemeColor::AIQueryChipBorder);
}

QString TAIAssistantQueryAttachButton::DescriptionText() const
{
  return FWarning.isEmpty() ? FDescription : FDescription + u"\r\n* "_s + FWarning;
}

// SetWarning and SetDescription only store their text, so this has to run after them. At scale 1 a
// caption 50 wide with a warning gives 50 + 20 + 16 = 86; DrawCaption starts the text at 28, which
// leaves 58 for it.
void TAIAssistantQueryAttachButton::SetupControls()
{
  const QSize text = fontMetrics().size(Qt::TextSingleLine, Caption());
  const int warning = FWarning.isEmpty() ? 0 : ScaleValue(this, WarningRoom);
  setFixedSize(text.width() + warning + ScaleValue(this, 16), text.height() + ScaleValue(this, 12));
  setToolTip(DescriptionText());
}

void TAIAssistantQueryAttachButton::DrawCaption(QPainter& painter)
{
  QRect area = rect().adjusted(ScaleValue(this, 8), 0, 0, 0);
  if (!FWarning.isEmpty()) {
    const int size = ScaleValue(this, 16);
    const QPixmap picture = TNotificationBar::CollectionImage(ImageIndex16x16::OV_Warning, this);
    painter.drawPixmap(QRect(area.left(), (height() - size) / 2, size, size), picture);
    area.setLeft(area.left() + ScaleValue(this, WarningRoom));
  }
  painter.setPen(ThemeQColor(FChecked ? TThemeColor::AIQueryChipText : TThemeColor::AIQueryChipTextUnchecked));
  painter.setFont(font());
  const QString text = painter.fontMetrics().elidedText(Caption(), Qt::ElideRight, area.width());
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TAIAssistantQueryAttachButton::mouseReleaseEvent(QMouseEvent* event)
{
  // Pressing the chip and letting go outside it leaves the state alone.
  const bool inside = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  TRoundedPanel::mouseReleaseEvent(event);
  if (inside)
    ChangeChecked(!FChecked, true);
}

void TAIAssistantQueryAttachButton::changeEvent(QEvent* event)
{
  TRoundedPanel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    ApplyColors();
    update();
  }
}

TAIAssistantQueryTag::TAIAssistantQueryTag(QWidget* parent) : TRoundedPanel(parent)
{
  setFocusPolicy(Qt::NoFocus);
  RoundedRadius = ScaleValue(this, 3);
  ApplyColors();
}

void TAIAssistantQueryTag::ApplyColors() { BackgroundColor = BorderColor = ThemeColor(TThemeColor::AIQueryTagBack); }

void TAIAssistantQueryTag::DrawCaption(QPainter& painter)
{
  painter.setPen(ThemeQColor(TThemeColor::AIQueryChipText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, Caption());
}

void TAIAssistantQueryTag::changeEvent(QEvent* event)
{
  TRoundedPanel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    ApplyColors();
    update();
  }
}

TAIAssistantQueryExpandCollapseButton::TAIAssistantQueryExpandCollapseButton(QWidget* parent) : QToolButton(parent)
{
  setAutoRaise(true);
  setFixedSize(ScaleValue(this, 20), ScaleValue(this, 20));
  connect(this, &QToolButton::clicked, this, &TAIAssistantQueryExpandCollapseButton::Toggle);
  SetupControls();
}

void TAIAssistantQueryExpandCollapseButton::SetTarget(QWidget* target, std::function<QSize()> defaultSize)
{
  FTarget = target;
  FDefaultSize = std::move(defaultSize);
  SetupControls();
}

bool TAIAssistantQueryExpandCollapseButton::IsCollapsed() const
{
  // One short side is enough: 1000 x 600 at scale 1 counts as collapsed.
  return !FTarget || FTarget->width() < ScaleValue(this, 960) || FTarget->height() < ScaleValue(this, 640);
}

void TAIAssistantQueryExpandCollapseButton::SetupControls()
{
  const bool collapsed = IsCollapsed();
  LoadImageFromResourceName(this, this, collapsed ? u"TB_EXPAND"_s : u"TB_COLLAPSE"_s, false, true);
  setToolTip(Translate(collapsed ? u"Expand"_s : u"Collapse"_s));
}

void TAIAssistantQueryExpandCollapseButton::ResetRememberedSizes() { Remembered() = {}; }

void TAIAssistantQueryExpandCollapseButton::Toggle()
{
  if (!FTarget)
    return;
  if (IsCollapsed())
    Expand();
  else
    Collapse();
  // Expand and Collapse don't refresh the picture and hint themselves.
  SetupControls();
}

QRect TAIAssistantQueryExpandCollapseButton::WorkArea() const
{
  const QScreen* screen = FTarget && FTarget->screen() ? FTarget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void TAIAssistantQueryExpandCollapseButton::Expand()
{
  if (!FTarget)
    return;
  TRememberedSizes& sizes = Remembered();
  const QRect area = WorkArea();
  QRect r = FTarget->geometry();
  sizes.CollapsedWidth = PixelsToPoints(this, FTarget->width());
  sizes.CollapsedHeight = PixelsToPoints(this, FTarget->height());
  // The first growth takes 80 % of the work area: a width of 1920 pixels gives 1536, or 1152
  // points at 96 dpi.
  if (sizes.ExpandedWidth == 0)
    sizes.ExpandedWidth = PixelsToPoints(this, int(std::lround(0.8 * area.width())));
  if (sizes.ExpandedHeight == 0)
    sizes.ExpandedHeight = PixelsToPoints(this, int(std::lround(0.8 * area.height())));
  // Only grows, and moves the left edge by half the difference so that the centre stays: from left
  // 500 and width 400 to width 1536, left becomes 500 - 568 = -68, which PlaceInWorkArea then
  // brings back in.
  if (const int a = PointsToPixels(this, sizes.ExpandedWidth); a > 0 && FTarget->width() < a) {
    r.moveLeft(r.left() - (a - FTarget->width()) / 2);
    r.setWidth(a);
  }
  if (const int a = PointsToPixels(this, sizes.ExpandedHeight); a > 0 && FTarget->height() < a) {
    r.moveTop(r.top() - (a - FTarget->height()) / 2);
    r.setHeight(a);
  }
  PlaceInWorkArea(r);
}

void TAIAssistantQueryExpandCollapseButton::Collapse()
{
  if (!FTarget)
    return;
  TRememberedSizes& sizes = Remembered();
  QRect r = FTarget->geometry();
  // Called on every collapse, though its answer counts only while no collapsed size is remembered,
  // as when the target was large from the start.
  const QSize defaultSize = FDefaultSize ? FDefaultSize() : QSize();
  sizes.ExpandedWidth = PixelsToPoints(this, FTarget->width());
  sizes.ExpandedHeight = PixelsToPoints(this, FTarget->height());
  if (sizes.CollapsedWidth == 0)
    sizes.CollapsedWidth = PixelsToPoints(this, defaultSize.width());
  if (sizes.CollapsedHeight == 0)
    sizes.CollapsedHeight = PixelsToPoints(this, defaultSize.height());
  // With neither a remembered nor a default size, QSize() gives -1, and the test a > 0 leaves the
  // width as it is.
  if (const int a = PointsToPixels(this, sizes.CollapsedWidth); a > 0 && a < FTarget->width()) {
    r.moveLeft(r.left() + (FTarget->width() - a) / 2);
    r.setWidth(a);
  }
  if (const int a = PointsToPixels(this, sizes.CollapsedHeight); a > 0 && a < FTarget->height()) {
    r.moveTop(r.top() + (FTarget->height() - a) / 2);
    r.setHeight(a);
  }
  PlaceInWorkArea(r);
}

// Moves the rectangle and never shrinks it. The order decides which edge stays in view when it is
// larger than the area: the top is set after the bottom, so the top wins, and the right after the
// left, so the right wins. FTarget must be set, which both callers check first.
void TAIAssistantQueryExpandCollapseButton::PlaceInWorkArea(QRect r)
{
  const int margin = ScaleValue(this, 8);
  const QRect area = WorkArea().adjusted(margin, margin, -margin, -margin);
  if (r.left() < area.left())
    r.moveLeft(area.left());
  if (r.bottom() > area.bottom())
    r.moveBottom(area.bottom());
  if (r.top() < area.top())
    r.moveTop(area.top());
  if (r.right() > area.right())
    r.moveRight(area.right());
  FTarget->setGeometry(r);
}
