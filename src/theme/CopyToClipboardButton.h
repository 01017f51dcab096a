// A small button beside a text control that copies the control's text to the clipboard.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>

class QLabel;

class TCopyToClipboardButton : public QToolButton {
  Q_OBJECT
public:
  explicit TCopyToClipboardButton(QWidget* parent);

  // The control whose text the button copies; a sibling of the button.
  QWidget* RefControl() const { return FRefControl; }
  void SetRefControl(QLabel* control);
  // A control of another kind, with the text the button copies for it.
  void SetRefControl(QWidget* control, std::function<QString()> text);

  // Places the button just after the end of the reference control's text, inside the control,
  // centred on its first line.
  void UpdatePosition();

protected:
  void leaveEvent(QEvent* event) override;

private:
  void CopyText();
  void ShowCopied(bool copied);

  QPointer<QWidget> FRefControl;
  std::function<QString()> FText;
  QTimer FCopiedTimer;
};
