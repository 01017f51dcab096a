// The push button of the themed control set. While DarkTheme is off it is Qt's push button;
// while on it paints its face, frame, caption and focus cue itself from its colour properties,
// and a button with a menu also its drop-down part. The flag takes effect at the next paint.
#pragma once

#include "core/ColorRoutines.h"

#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
  Q_PROPERTY(quint32 ColorBGHover MEMBER FColorBGHover)
  Q_PROPERTY(quint32 ColorBGClick MEMBER FColorBGClick)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
  Q_PROPERTY(quint32 ColorDisabledBorder MEMBER FColorDisabledBorder)
  Q_PROPERTY(quint32 ColorFocusedBorder MEMBER FColorFocusedBorder)
  Q_PROPERTY(quint32 ColorText MEMBER FColorText)
  Q_PROPERTY(quint32 ColorDisabledText MEMBER FColorDisabledText)
public:
  explicit TButton(QWidget* parent = nullptr);
  explicit TButton(const QString& text, QWidget* parent = nullptr);

  // The colours of the frame and the face for the button's present state.
  TColor FrameColor() const;
  TColor FaceColor() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void PaintCaption(QPainter& painter, const QRect& area);

  bool FDarkTheme = false;
  TColor FColorBG = 0;
  TColor FColorBGHover = 0;
  TColor FColorBGClick = 0;
  TColor FColorBorder = 0;
  TColor FColorDisabledBorder = 0;
  TColor FColorFocusedBorder = 0;
  TColor FColorText = 0;
  TColor FColorDisabledText = 0;
};
