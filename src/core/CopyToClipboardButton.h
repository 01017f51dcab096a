// A small button beside a text control that copies the control's text to the clipboard.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

class QLabel;

class TCopyToClipboardButton : public QToolButton {
  Q_OBJECT
public:
  explicit TCopyToClipboardButton(QWidget* parent);

  // The control whose text the button copies; a sibling of the button.
  QLabel* RefControl() const { return FRefControl; }
  void SetRefControl(QLabel* control) { FRefControl = control; }

  // Places the button just after the end of the reference control's text, inside the control,
  // centred on its first line.
  void UpdatePosition();

protected:
  void leaveEvent(QEvent* event) override;

private:
  void CopyText();
  void ShowCopied(bool copied);

  QPointer<QLabel> FRefControl;
  QTimer FCopiedTimer;
};
