#include "theme/CopyToClipboardButton.h"
#include "theme/ThemePictureBinding.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int ButtonSize = 24;
constexpr int ImageSize = 16;
// How long the button shows that it has copied.
constexpr int CopiedMilliseconds = 5000;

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
  const int textEnd = control.left() + metrics.horizontalAdvance(FText().section(u'\n', 0, 0)) + 4;
  const int left = std::min(textEnd, control.right() + 1 - ButtonSize);
  const int top = control.top() + (metrics.height() - ButtonSize) / 2 + 2;
  move(left, std::max(1, top));
}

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
  FCopiedTimer.start();
}

void TCopyToClipboardButton::ShowCopied(bool copied)
{
  // The program's own pictures, in the variant of the theme on: an icon theme may lack them.
  BindThemePicture(this, copied ? u"BTN_COPIED"_s : u"BTN_COPY_TO_CLIPBOARD"_s);
  setToolTip(copied ? u"Copied"_s : u"Copy to Clipboard"_s);
}
