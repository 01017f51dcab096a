// The full-screen presentation on show, of a chart or of a dashboard: at most one lives at a
// time, and a designer asked for another brings that one to the front instead. Each kind of
// presentation window marks itself here when it is made and unmarks itself when it goes, so that
// the designers need not know each other's windows.
//
// Main thread only.
#pragma once

class QScreen;
class QWidget;

// The presentation window on show; nil when none.
QWidget* ShownPresentationWindow();
// Whether a presentation window of a chart or of a dashboard exists.
bool IsPresentationShown();
void MarkPresentationWindow(QWidget* window);
// Nothing when another window is marked.
void UnmarkPresentationWindow(QWidget* window);
// Shows window full screen on screen (the primary one when nil). It is given the screen's geometry
// as well, so that it covers the screen also where the window system does not size full-screen
// windows (a desktop without a window manager).
void ShowPresentationWindow(QWidget* window, QScreen* screen);

// What a presentation window keeps of the F5 that opened it: until that key is released the window
// does not take F5 as its own.
class TPresentationF5 {
public:
  virtual ~TPresentationF5() = default;
  bool FShouldHandleKeyF5 = true;
};
// The F5 state of the presentation window on show; nil when none shows.
TPresentationF5* ShownPresentationF5();
