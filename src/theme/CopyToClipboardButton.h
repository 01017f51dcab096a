// A small button beside a text control that copies the control's text to the clipboard.
#pragma once

#include <QColor>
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
  // Back to the normal look: the copy picture and tip, the copied state's timer stopped.
  void ShowNormal();

  // With a border the button paints itself: a rounded face in the normal colour (a shade nearer
  // the middle under the mouse and while it shows that it copied) outlined in the border colour.
  bool UseBorder() const { return FUseBorder; }
  void SetUseBorder(bool value);
  QColor NormalColor() const { return FNormalColor; }
  void SetNormalColor(const QColor& color);
  void SetBorderColor(const QColor& color);
  // The face under the mouse: each channel 10 lighter in the dark theme, 10 darker in the light.
  QColor HoverColor() const;
  // The face shown now.
  QColor FaceColor() const;

protected:
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void CopyText();
  void ShowCopied(bool copied);

  QPointer<QWidget> FRefControl;
  std::function<QString()> FText;
  QTimer FCopiedTimer;
  bool FUseBorder = false;
  QColor FNormalColor;
  QColor FBorderColor;
};
