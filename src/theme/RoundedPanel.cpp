/*
 * Draws a clickable rounded panel, the styled buttons derived from it and a captioned rule. The
 * panel's paintEvent calls the virtual DrawBackground and DrawCaption, and both pick their colours
 * from public fields and FPressed, which the left mouse button sets and clears. TCloudButton fills
 * those fields from a style table and replaces the caption drawing. The colour, border and size
 * fields are plain data: changing one repaints nothing, so update() or SetupControls must follow.
 */
#include "theme/RoundedPanel.h"

#include "theme/ThemePalette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace {

// A mouse-down colour of clNone means no change, so the normal colour stays while pressed.
TColor Chosen(TColor normal, TColor mouseDown, bool pressed)
{
  return pressed && mouseDown != clNone ? mouseDown : normal;
}

} // namespace

TRoundedPanel::TRoundedPanel(QWidget* parent)
    : QFrame(parent), BackgroundColor(ThemeColor(TThemeColor::Window)),
      BorderColor(ThemeColor(TThemeColor::RoundedPanelBorder))
{
  setFocusPolicy(Qt::StrongFocus);
}

// Repaints but does not resize; SetupControls has to run again if the panel should fit the new
// caption.
void TRoundedPanel::SetCaption(const QString& caption)
{
  FCaption = caption;
  update();
}

void TRoundedPanel::SetupControls()
{
  if (!FitHeight && !FitWidth)
    return;
  // Measured with the current font, so set the font first. Unscaled, a text 60 by 16 gives a panel
  // 76 by 28.
  const QSize text = fontMetrics().size(Qt::TextSingleLine, FCaption);
  if (FitHeight)
    setFixedHeight(text.height() + ScaleValue(this, 12));
  if (FitWidth)
    setFixedWidth(text.width() + ScaleValue(this, 16));
}

int TRoundedPanel::CornerDiameter() const
{
  switch (BorderRoundedStyle) {
  case rprsRounded:
    // The default is a scaled diameter, whereas an explicit radius is doubled and used unscaled: 6
    // gives 12.
    return RoundedRadius == -1 ? ScaleValue(this, 10) : 2 * RoundedRadius;
  case rprsStadium:
    return height();
  case rprsRectangle:
    break;
  }
  return 0;
}

void TRoundedPanel::DrawBackground(QPainter& painter)
{
  const int d = CornerDiameter();
  // One pixel less each way keeps the right and bottom border lines inside the widget.
  const QRectF r(0, 0, width() - 1, height() - 1);
  QPainterPath path;
  if (d > 0) {
    // Goes clockwise from the left edge. Each arcTo first draws a straight line from the current
    // point to its own start, which makes the top, right and bottom sides; closeSubpath adds the
    // left one.
    path.arcMoveTo(QRectF(r.left(), r.top(), d, d), 180);
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
  } else {
    path.addRect(r);
  }
  path.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(path, ColorRefToQColor(Chosen(BackgroundColor, MouseDownBackgroundColor, FPressed)));
  QPen pen(ColorRefToQColor(Chosen(BorderColor, MouseDownBorderColor, FPressed)), BorderWidth);
  // Qt counts dash lengths in pen widths, hence the division: at width 2, 6 and 2 become 3 and 1,
  // still 6 pixels drawn and 2 left out. The width test also prevents a division by zero.
  if (BorderDashStyle == rpdsDash && BorderWidth > 0)
    pen.setDashPattern({qreal(ScaleValue(this, 6)) / BorderWidth, qreal(ScaleValue(this, 2)) / BorderWidth});
  // Qt draws a pen of width 0 as a one-pixel line, so having no border means skipping the stroke.
  if (BorderWidth > 0)
    painter.strokePath(path, pen);
}

void TRoundedPanel::DrawCaption(QPainter& painter)
{
  TColor color = QColorToColorRef(palette().color(QPalette::WindowText));
  color = Chosen(color, MouseDownFontColor, FPressed);
  painter.setPen(ColorRefToQColor(color));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
}

void TRoundedPanel::paintEvent(QPaintEvent* event)
{
  QPainter painter(this);
  DrawBackground(painter);
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawCaption(painter);
  if (hasFocus()) {
    const int inset = ScaleValue(this, 2);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(inset, inset, -inset, -inset);
    focus.backgroundColor = Qt::white;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TRoundedPanel::mousePressEvent(QMouseEvent* event)
{
  QFrame::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    FPressed = true;
    // Painting at once, rather than queueing an update, shows the pressed colours even for a quick
    // click.
    repaint();
  }
}

void TRoundedPanel::mouseReleaseEvent(QMouseEvent* event)
{
  QFrame::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  FPressed = false;
  repaint();
  // Releasing outside the panel cancels the click. FPressed is already cleared, so a Clicked
  // handler sees the panel unpressed.
  if (rect().contains(event->position().toPoint()))
    emit Clicked();
}

void TRoundedPanel::keyPressEvent(QKeyEvent* event)
{
  // The keypad modifier is not tested, so Enter on the numeric keypad counts as plain. Keys with
  // Shift, Ctrl or Alt go on to the base class.
  const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  const bool click = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (plain && click) {
    emit Clicked();
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TRoundedPanel::focusInEvent(QFocusEvent* event)
{
  QFrame::focusInEvent(event);
  update();
}

void TRoundedPanel::focusOutEvent(QFocusEvent* event)
{
  QFrame::focusOutEvent(event);
  update();
}

namespace {

// Each colour comes as a light and dark pair; Height is unscaled.
struct TCloudStyle {
  TColor Background, BackgroundDark;
  TColor Border, BorderDark;
  TColor MouseDown, MouseDownDark;
  TColor Font, FontDark;
  int FontSize;
  int Height;
};

// Indexed directly by TCloudButtonStyle, so the rows must keep the order of that enum.
const TCloudStyle CloudStyles[] = {
  {0xDAAD3A, 0xDAAD3A, 0xDAAD3A, 0xDAAD3A, 0xCA9D2A, 0xCA9D2A, clWindow, clWindow, 10, 25},
  {0xA8AD45, 0xA8AD45, 0xA8AD45, 0xA8AD45, 0x949931, 0x949931, clWindow, clWindow, 10, 25},
  {0xFFFFFF, 0x484848, 0xE7E7E7, 0x505050, 0xEEEEEE, 0x404040, clWindowText, 0xF0F0F0, 9, 25},
  {0xF2F2F2, 0x141313, 0xF2F2F2, 0x8F918E, 0xEEEEEE, 0x282828, clWindowText, 0xF0F0F0, 10, 40},
};

} // namespace

// Sets the outline only; the style's colours, font and height arrive with SetButtonStyle.
TCloudButton::TCloudButton(QWidget* parent) : TRoundedPanel(parent)
{
  BorderDashStyle = rpdsSolid;
  BorderRoundedStyle = rprsRectangle;
}

void TCloudButton::SetFontColor(TColor color)
{
  FFontColor = color;
  QPalette palette = this->palette();
  // Setting all three groups stops Qt from substituting its own grey when the button is disabled;
  // changeEvent picks the disabled colours instead.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, ColorRefToQColor(color));
  setPalette(palette);
}

// The theme is read at the time of the call, so a theme change needs another call. The fixed
// height competes with SetupControls while FitHeight is true: whichever runs last wins.
void TCloudButton::SetButtonStyle(TCloudButtonStyle style)
{
  FButtonStyle = style;
  BorderWidth = ScaleValue(this, 1);
  const TCloudStyle& s = CloudStyles[style];
  const bool dark = IsDarkTheme();
  BackgroundColor = dark ? s.BackgroundDark : s.Background;
  BorderColor = dark ? s.BorderDark : s.Border;
  MouseDownBackgroundColor = dark ? s.MouseDownDark : s.MouseDown;
  SetFontColor(dark ? s.FontDark : s.Font);
  QFont f = font();
  f.setPointSize(s.FontSize);
  setFont(f);
  setFixedHeight(ScaleValue(this, s.Height));
  update();
}

void TCloudButton::changeEvent(QEvent* event)
{
  TRoundedPanel::changeEvent(event);
  // SetFontColor and setFont raise change events of their own; letting those through would
  // re-enter the recolouring below. Styles other than the two handled keep their colours when
  // disabled.
  if (event->type() != QEvent::EnabledChange)
    return;
  const bool dark = IsDarkTheme();
  if (FButtonStyle == cbsPublicCloud) {
    BackgroundColor = BorderColor = isEnabled() ? 0xDAAD3A : dark ? 0xB7A066 : 0xEADD8A;
    SetFontColor(isEnabled() ? clWhite : dark ? 0x606060 : 0xFFFFFF);
  } else if (FButtonStyle == cbsGoogle) {
    if (isEnabled()) {
      // Applying the whole style again restores every colour the disabled branch overwrote.
      SetButtonStyle(cbsGoogle);
    } else {
      BackgroundColor = dark ? 0x404040 : 0xF2F2F2;
      BorderColor = dark ? 0x505050 : BackgroundColor;
      SetFontColor(dark ? 0x808080 : 0xC0C0C0);
    }
  }
  update();
}

void TCloudButton::DrawCaption(QPainter& painter)
{
  const int w = fontMetrics().horizontalAdvance(Caption());
  // The text starts at the centred position and may run to the right edge: width 200 and caption
  // 80 give x 60 and a box 140 wide. The colour comes straight from the palette, so
  // MouseDownFontColor has no effect here.
  const int x = (width() - w) / 2;
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   Caption());
}

TTextSeparator::TTextSeparator(QWidget* parent) : QWidget(parent), LineColor(ThemeColor(TThemeColor::TextSeparatorLine))
{}

void TTextSeparator::paintEvent(QPaintEvent* event)
{
  QPainter painter(this);
  const int gap = ScaleValue(this, 8);
  const int w = fontMetrics().horizontalAdvance(Caption) + 2 * gap;
  // For a width of 200 and a caption of 60, the box is 76 wide from 62 to 137, leaving lines from
  // 0 to 62 and from 138 to 200. An empty caption still leaves the two gaps open.
  const QRect text((width() - w) / 2, 0, w, height());
  const int y = height() / 2;
  painter.setPen(QPen(ColorRefToQColor(LineColor), LineWidth));
  painter.drawLine(0, y, text.left(), y);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, Caption);
  painter.setPen(QPen(ColorRefToQColor(LineColor), LineWidth));
  painter.drawLine(text.right() + 1, y, width(), y);
}
