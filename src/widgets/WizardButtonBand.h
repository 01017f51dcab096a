// The button band of a wizard, where each button keeps its place from page to page: a button a
// page does not offer leaves its room empty instead of letting its neighbours slide into it, so
// a user clicking Next again and again never meets another button under the pointer. The places
// from the right: Close (with the buttons that share it, Stop), then Last, Next, Back and First;
// Finish (OK, Pause, Resume) lies over Next and Last. A wizard without First or Last leaves their
// room empty too, so that two wizards, one embedded in the other, put Next in the same place.
//
// Main thread only.
#pragma once

#include <QList>

class QBoxLayout;
class QPushButton;
class QWidget;

struct TWizardButtons {
  QPushButton* First = nullptr;
  QPushButton* Back = nullptr;
  QPushButton* Next = nullptr;
  QPushButton* Last = nullptr;
  // The buttons that share the place of Next and Last.
  QList<QPushButton*> Finish;
  // The buttons that share the place at the right end.
  QList<QPushButton*> Close;
};

// Lays the buttons out at the right end of band, each at its own place, hidden or not.
void PlaceWizardButtons(QBoxLayout* band, const TWizardButtons& buttons);
