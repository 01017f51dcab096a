/*
 * Paints and places a button that follows another control's text. UpdatePosition measures that
 * text through GetRefTextWidth and GetRefTextHeight and sets the geometry from them; a size change
 * then rebuilds the mask. Entering and leaving swap FColor between the hover shade and
 * FNormalColor, and paintEvent fills with FColor. Nothing here tracks the reference control, so
 * UpdatePosition has to be called again after its text, font or geometry changes.
 */
#include "theme/RefControlButton.h"

#include "theme/ThemePalette.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int ButtonSize = 24;
constexpr int ImageSize = 16;
constexpr int ImageInset = 4;
constexpr int CornerSize = 4;

// Requires a control for which IsMemo holds: the second cast is dereferenced without a test.
QString MemoText(const QWidget* control)
{
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
    return memo->toPlainText();
  return qobject_cast<const QTextEdit*>(control)->toPlainText();
}

bool IsMemo(const QWidget* control)
{
  return qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

} // namespace

// The button takes no focus, so a click leaves the keyboard in the edit it floats over. The lambda
// calls the virtual DoButtonClick at click time, so a subclass's override runs.
TRefControlButton::TRefControlButton(QWidget* parent) : QToolButton(parent)
{
  setFixedSize(ScaleValue(this, ButtonSize), ScaleValue(this, ButtonSize));
  setIconSize(QSize(ScaleValue(this, ImageSize), ScaleValue(this, ImageSize)));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  FNormalColor = FColor = ThemeQColor(TThemeColor::RefButtonFace);
  FBorderColor = ThemeQColor(TThemeColor::RefButtonBorder);
  connect(this, &QToolButton::clicked, this, [this] { DoButtonClick(); });
}

// Stores the reference without moving the button. FRefControl is a QPointer and turns null when
// the control is destroyed, which the readers below test for.
void TRefControlButton::SetRefControl(QWidget* control, std::function<QString()> text)
{
  FRefControl = control;
  FText = std::move(text);
}

void TRefControlButton::SetUseBorder(bool value)
{
  if (value == FUseBorder)
    return;
  FUseBorder = value;
  UpdateRegion();
  update();
}

void TRefControlButton::SetBorderColor(const QColor& value)
{
  if (value == FBorderColor)
    return;
  FBorderColor = value;
  if (FUseBorder)
    update();
}

// A new colour shows at once, even while the mouse is over the button; the hover shade returns on
// the next enter.
void TRefControlButton::SetNormalColor(const QColor& value)
{
  if (value == FNormalColor)
    return;
  FNormalColor = value;
  SetButtonColor(value);
}

void TRefControlButton::SetButtonColor(const QColor& value)
{
  FColor = value;
  update();
}

// Clamping keeps channels in range: in the dark theme 250 becomes 255, in the light one 5 becomes
// 0. The result is opaque, as alpha is not carried over.
QColor TRefControlButton::GetHoverColor(const QColor& color)
{
  const int step = AppTheme() == themeDark ? 10 : -10;
  const auto channel = [step](int value) { return std::clamp(value + step, 0, 255); };
  return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

void TRefControlButton::ShowHoverColor() { SetButtonColor(GetHoverColor(FNormalColor)); }

void TRefControlButton::DoMouseEnter() { ShowHoverColor(); }

void TRefControlButton::DoMouseLeave()
{
  SetButtonColor(FNormalColor);
  // Moving from the button onto the reference control keeps the button visible; otherwise it would
  // vanish while the user is still over the text.
  if (FRefControl && FHideOnMouseLeave && !FRefControl->rect().contains(FRefControl->mapFromGlobal(QCursor::pos())))
    hide();
}

std::optional<QString> TRefControlButton::GetRefControlText() const
{
  if (!FRefControl)
    return std::nullopt;
  // A given reader wins over the control's own text, whatever the control's kind.
  if (FText)
    return FText();
  if (const auto* label = qobject_cast<const QLabel*>(FRefControl))
    return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(FRefControl))
    return edit->text();
  if (IsMemo(FRefControl))
    return MemoText(FRefControl);
  return std::nullopt;
}

std::optional<QFont> TRefControlButton::GetRefControlFont() const
{
  if (FRefControl &&
      (qobject_cast<const QLabel*>(FRefControl) || qobject_cast<const QLineEdit*>(FRefControl) || IsMemo(FRefControl)))
    return FRefControl->font();
  return std::nullopt;
}

int TRefControlButton::GetRefTextWidth() const
{
  const std::optional<QFont> font = GetRefControlFont();
  if (!font)
    return 0;
  const QFontMetrics metrics(*font);
  // Dereferencing is allowed because every kind that has a font here also has a text in
  // GetRefControlText.
  const QString text = *GetRefControlText();
  if (IsMemo(FRefControl)) {
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
  }
  // A label's text may wrap, so its width is that of the block wrapped within the label, not of
  // one long line.
  if (qobject_cast<const QLabel*>(FRefControl) && FRefControl->parentWidget())
    return metrics.boundingRect(FRefControl->rect(), Qt::TextWordWrap, text).width();
  return metrics.horizontalAdvance(text);
}

int TRefControlButton::GetRefTextHeight() const
{
  const std::optional<QFont> font = GetRefControlFont();
  return font ? QFontMetrics(*font).height() : 0;
}

void TRefControlButton::UpdatePosition()
{
  if (!FRefControl)
    return;
  const QRect control = FRefControl->geometry();
  const int size = ScaleValue(this, ButtonSize);
  // Geometry is in the parent's coordinates, which fits because the button is a sibling. Unscaled
  // example: a control at left 100, 200 wide, gives the limit 276; text 50 wide puts the button at
  // 154, text 190 wide would give 294 and is held at 276. An empty text goes to the limit as well.
  const int limit = control.left() + control.width() - size;
  const int textWidth = GetRefTextWidth();
  const int left = std::min(textWidth <= 0 ? limit : control.left() + textWidth + ScaleValue(this, 4), limit);
  const int textHeight = GetRefTextHeight();
  // Centres the button on the first text line, then lowers it by 2: control top 40 and text height
  // 16 give 40 - 4 + 2 = 38.
  const int top = textHeight <= 0 ? control.top() - ScaleValue(this, ImageInset)
                                  : control.top() + (textHeight - size) / 2 + ScaleValue(this, 2);
  setGeometry(left, std::max(top, ScaleValue(this, 1)), size, size);
}

void TRefControlButton::enterEvent(QEnterEvent* event)
{
  QToolButton::enterEvent(event);
  DoMouseEnter();
}

void TRefControlButton::leaveEvent(QEvent* event)
{
  QToolButton::leaveEvent(event);
  DoMouseLeave();
}

void TRefControlButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, FUseBorder);
  if (FUseBorder) {
    const qreal corner = std::max(ScaleValue(this, CornerSize), 1);
    painter.setPen(FColor);
    painter.setBrush(FColor);
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the straight edges
    // sharp under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (!inner.isEmpty()) {
      painter.setPen(FBorderColor);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(inner).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    }
  } else {
    painter.fillRect(rect(), FColor);
  }
  const int inset = ScaleValue(this, ImageInset);
  icon().paint(&painter, QRect(QPoint(inset, inset), iconSize()));
}

void TRefControlButton::resizeEvent(QResizeEvent* event)
{
  QToolButton::resizeEvent(event);
  UpdateRegion();
}

// The mask depends on the size, so it is rebuilt on each resize as well as when the border is
// switched. Pixels outside it neither show nor receive the mouse.
void TRefControlButton::UpdateRegion()
{
  if (!FUseBorder) {
    clearMask();
    return;
  }
  const qreal corner = ScaleValue(this, CornerSize);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), corner, corner);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}
