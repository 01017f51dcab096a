#include "theme/ThemedButton.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setAttribute(Qt::WA_Hover); }

// The default button of a dialog shows the focused frame even while another control has the focus.
TThemeColor TButton::FrameRole() const
{
  if (!isEnabled())
    return TThemeColor::BorderDisabled;
  if (hasFocus() || isDefault())
    return TThemeColor::BorderFocused;
  return TThemeColor::Border;
}

TThemeColor TButton::FaceRole() const
{
  if (!isEnabled())
    return TThemeColor::ButtonFace;
  if (isDown())
    return TThemeColor::ButtonFacePressed;
  if (underMouse())
    return TThemeColor::ButtonFaceHot;
  return TThemeColor::ButtonFace;
}
