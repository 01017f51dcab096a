// The program's own message boxes in a test whose fixture captures their messages, and where the
// user reads such a box: its message, its button captions and its icon.
#pragma once

#include "core/MessageBoxes.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "support/ContrastShots.h"

#include <QLabel>
#include <QList>
#include <QPoint>
#include <QRect>

// While it lives, a message goes to the box the program shows (a modal TWDialogForm) instead of
// the presenter the fixture set; the presenter comes back at its end.
class TShownMessageBoxes {
public:
  TShownMessageBoxes() : FPresenter(MessagePresenter())
  {
    SetMessagePresenter({});
    InstallMessageBoxes();
  }
  ~TShownMessageBoxes()
  {
    SetMessageBox({});
    SetMessagePresenter(FPresenter);
  }
  TShownMessageBoxes(const TShownMessageBoxes&) = delete;
  TShownMessageBoxes& operator=(const TShownMessageBoxes&) = delete;

private:
  const TMessagePresenter FPresenter;
};

// A box's texts and button captions as text, its icon as a mark.
inline QList<TContrastPlace> MessageBoxPlaces(TWDialogForm& box)
{
  QList<TContrastPlace> places = LabelPlaces(&box, &box) + ButtonPlaces(&box, &box);
  if (box.Image1->isVisible())
    places.append({"icon", QRect(box.Image1->mapTo(&box, QPoint(0, 0)), box.Image1->size()), MarkContrastMinimum});
  return places;
}
