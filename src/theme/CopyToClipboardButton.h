// A small button over a text control that copies the control's text to the clipboard, then shows
// for five seconds that it copied: the copied picture, and the hover colour even once the mouse
// has left.
#pragma once

#include "theme/RefControlButton.h"

#include <QTimer>

class TCopyToClipboardButton : public TRefControlButton {
  Q_OBJECT
public:
  explicit TCopyToClipboardButton(QWidget* parent);

  void SetNormalColor(const QColor& value) override;
  // A hidden button comes back in its normal state.
  void UpdatePosition() override;
  // The copied state (picture, tip, kept hover colour and its timer) or the normal one.
  void UpdateStatus(bool IsCopied);

protected:
  void DoButtonClick() override;
  // The hover colour stays while the copied state lasts.
  void DoMouseLeave() override;

private:
  QTimer FTimer;
  bool FKeepHoverColor = false;
};
