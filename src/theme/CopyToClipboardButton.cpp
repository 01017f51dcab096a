#include "theme/CopyToClipboardButton.h"

#include "theme/ThemePictureBinding.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// How long the button shows that it has copied.
constexpr int CopiedMilliseconds = 5000;

} // namespace

TCopyToClipboardButton::TCopyToClipboardButton(QWidget* parent) : TRefControlButton(parent)
{
  FTimer.setSingleShot(true);
  FTimer.setInterval(CopiedMilliseconds);
  connect(&FTimer, &QTimer::timeout, this, [this] { UpdateStatus(false); });
  UpdateStatus(false);
}

void TCopyToClipboardButton::SetNormalColor(const QColor& value)
{
  TRefControlButton::SetNormalColor(value);
  if (FKeepHoverColor)
    ShowHoverColor();
}

void TCopyToClipboardButton::UpdatePosition()
{
  if (isHidden())
    UpdateStatus(false);
  TRefControlButton::UpdatePosition();
}

void TCopyToClipboardButton::DoMouseLeave()
{
  TRefControlButton::DoMouseLeave();
  if (FKeepHoverColor)
    ShowHoverColor();
}

void TCopyToClipboardButton::DoButtonClick()
{
  const std::optional<QString> text = GetRefControlText();
  if (!text)
    return;
  QGuiApplication::clipboard()->setText(*text);
  FKeepHoverColor = true;
  ShowHoverColor();
  UpdateStatus(true);
}

void TCopyToClipboardButton::UpdateStatus(bool IsCopied)
{
  FTimer.stop();
  if (IsCopied)
    FTimer.start();
  else
    FKeepHoverColor = false;
  // The program's own pictures, in the variant of the theme on: an icon theme may lack them.
  BindThemePicture(this, IsCopied ? u"BTN_COPIED"_s : u"BTN_COPY_TO_CLIPBOARD"_s);
  setToolTip(IsCopied ? u"Copied"_s : u"Copy to Clipboard"_s);
  if (!FKeepHoverColor)
    SetButtonColor(NormalColor());
}
