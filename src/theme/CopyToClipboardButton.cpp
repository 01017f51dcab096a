/*
 * Copies a reference control's text to the clipboard on a click and shows for a while that it did.
 * SetRefControl stores the control with a function that reads its text, and that function is
 * called afresh for placing and for copying, so no copy of the text can go stale. One timer
 * carries the copied state: CopyText starts it, its timeout or ShowNormal ends it, and FaceColor
 * reads it. The button does not follow its control by itself; UpdatePosition must be called again
 * after the text or the geometry changes.
 */
#include "theme/CopyToClipboardButton.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int ButtonSize = 24;
constexpr int ImageSize = 16;
// How long the button shows that it has copied.
constexpr int CopiedMilliseconds = 5000;
constexpr int BorderCorner = 4;
constexpr int HoverStep = 10;

} // namespace

TCopyToClipboardButton::TCopyToClipboardButton(QWidget* parent) : QToolButton(parent)
{
  setFixedSize(ButtonSize, ButtonSize);
  setIconSize(QSize(ImageSize, ImageSize));
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  FCopiedTimer.setSingleShot(true);
  FCopiedTimer.setInterval(CopiedMilliseconds);
  connect(&FCopiedTimer, &QTimer::timeout, this, [this] { ShowCopied(false); });
  connect(this, &QToolButton::clicked, this, &TCopyToClipboardButton::CopyText);
  ShowCopied(false);
}

void TCopyToClipboardButton::SetRefControl(QLabel* control)
{
  // The lambda holds a plain pointer to the label. UpdatePosition and CopyText call it only after
  // testing FRefControl, a QPointer that turns null when the label is destroyed; any new caller of
  // FText must test it too.
  SetRefControl(control, [control] { return control->text(); });
}

void TCopyToClipboardButton::SetRefControl(QWidget* control, std::function<QString()> text)
{
  FRefControl = control;
  FText = std::move(text);
}

void TCopyToClipboardButton::UpdatePosition()
{
  if (!FRefControl)
    return;
  const QRect control = FRefControl->geometry();
  const QFontMetrics metrics = FRefControl->fontMetrics();
  // Only the first line counts. With the control at left 10 and 100 wide, a first line of 80
  // pixels ends at 94, but the button must start by 86 to stay inside, so it covers the end of the
  // text.
  const int textEnd = control.left() + metrics.horizontalAdvance(FText().section(u'\n', 0, 0)) + 4;
  const int left = std::min(textEnd, control.right() + 1 - ButtonSize);
  // For a control at top 20 with a font height of 16 this gives 20 - 4 + 2 = 18.
  const int top = control.top() + (metrics.height() - ButtonSize) / 2 + 2;
  move(left, std::max(1, top));
}

void TCopyToClipboardButton::ShowNormal()
{
  FCopiedTimer.stop();
  ShowCopied(false);
}

void TCopyToClipboardButton::SetUseBorder(bool value)
{
  FUseBorder = value;
  update();
}

void TCopyToClipboardButton::SetNormalColor(const QColor& color)
{
  FNormalColor = color;
  update();
}

void TCopyToClipboardButton::SetBorderColor(const QColor& color)
{
  FBorderColor = color;
  update();
}

QColor TCopyToClipboardButton::HoverColor() const
{
  // The clamp keeps channels near the ends valid: 250 becomes 255 in the dark theme, 5 becomes 0
  // in the light one.
  const int step = IsDarkTheme() ? HoverStep : -HoverStep;
  const auto channel = [step](int value) { return std::clamp(value + step, 0, 255); };
  return QColor(channel(FNormalColor.red()), channel(FNormalColor.green()), channel(FNormalColor.blue()));
}

QColor TCopyToClipboardButton::FaceColor() const
{
  return underMouse() || FCopiedTimer.isActive() ? HoverColor() : FNormalColor;
}

void TCopyToClipboardButton::paintEvent(QPaintEvent* event)
{
  if (!FUseBorder) {
    QToolButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const int corner = std::max(ScaleValue(this, BorderCorner), 1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(FaceColor());
  painter.drawRoundedRect(QRectF(rect()), corner, corner);
  painter.setPen(FBorderColor);
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the middle of the one-pixel pen on pixel centres, so the straight
  // edges stay sharp and inside the button.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
  const QSize image = iconSize();
  icon().paint(&painter, QRect(QPoint((width() - image.width()) / 2, (height() - image.height()) / 2), image));
}

// Hiding does not stop the timer, so a button shown again before it runs out still has its copied
// look unless ShowNormal was called.
void TCopyToClipboardButton::leaveEvent(QEvent* event)
{
  QToolButton::leaveEvent(event);
  // Moving back onto the text keeps the button; the control hides it when the mouse leaves it.
  if (!FRefControl || !FRefControl->rect().contains(FRefControl->mapFromGlobal(QCursor::pos())))
    hide();
}

void TCopyToClipboardButton::CopyText()
{
  if (!FRefControl)
    return;
  QGuiApplication::clipboard()->setText(FText());
  ShowCopied(true);
  // Starting a running timer begins its interval again, so a second click after 3 seconds keeps
  // the copied look until 8 seconds after the first.
  FCopiedTimer.start();
}

void TCopyToClipboardButton::ShowCopied(bool copied)
{
  // The program's own pictures, in the variant of the theme on: an icon theme may lack them.
  BindThemePicture(this, copied ? u"BTN_COPIED"_s : u"BTN_COPY_TO_CLIPBOARD"_s);
  setToolTip(copied ? u"Copied"_s : u"Copy to Clipboard"_s);
}
