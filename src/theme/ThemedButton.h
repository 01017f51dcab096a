// The push button of the themed control set. In the light theme it is Qt's push button; in the
// dark theme the program's style (ThemeStyle.h) paints its face, frame, caption and focus cue,
// and a button with a menu also its drop-down part, in the roles below.
#pragma once

#include "theme/ThemePalette.h"

#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT
public:
  explicit TButton(QWidget* parent = nullptr);
  explicit TButton(const QString& text, QWidget* parent = nullptr);

  // The colour roles of the frame and the face for the button's present state.
  TThemeColor FrameRole() const;
  TThemeColor FaceRole() const;
};
