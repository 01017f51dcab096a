// The about window: the splash window reused as a modal window that the user dismisses with
// Enter, Esc or a click on the picture or the version text. It shows six of the splash's link
// pictures in a row, each opening its web page, and the credits button (the credits then scroll
// across it).
#pragma once

#include "startup/SplashForm.h"

class TAboutForm : public TSplashForm {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* owner = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

// Makes the workspace window's About show this window.
void InstallAboutBox();
