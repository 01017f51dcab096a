// The rounded box around the chat's input area: a frame of BorderColor, inset from the edges by
// BorderPadding, filled with the panel's colour. Children lie inside it as the host places them.
#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class TAIAssistantChatInputPanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatInputPanel(QWidget* parent = nullptr);

  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& color);
  QMargins BorderPadding() const { return FBorderPadding; }
  void SetBorderPadding(const QMargins& padding);
  // The rounded rectangle the frame is drawn on.
  QRect FrameRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor FBorderColor;
  QMargins FBorderPadding;
};
