// The colour dialog with the user's sixteen custom colours, kept in the settings store under the
// product key + "\CustomColors" as "CustomColor1" to "CustomColor16". Main thread only.
#pragma once

#include "core/ColorRoutines.h"

#include <QEvent>
#include <QRect>

class QWidget;

// Asks the owner of a placed colour dialog where the dialog should stand. Rect starts as the
// dialog's geometry on the screen; an owner that wants it elsewhere calls Place with the wanted
// geometry.
class TColorDialogPlacementEvent : public QEvent {
public:
  static constexpr QEvent::Type PlacementType = static_cast<QEvent::Type>(QEvent::User + 601);

  explicit TColorDialogPlacementEvent(const QRect& rect) : QEvent(PlacementType), FRect(rect) {}

  QRect Rect() const { return FRect; }
  bool Placed() const { return FPlaced; }
  void Place(const QRect& rect)
  {
    FRect = rect;
    FPlaced = true;
  }

private:
  QRect FRect;
  bool FPlaced = false;
};

// Shows the colour dialog modal to owner, starting at initial. True when the user chose a
// colour: it goes to color, and the custom colours as the dialog leaves them are stored. False,
// with nothing shown, when the custom colours' key cannot be opened, and false when they cannot
// be stored.
bool ChooseCustomColor(QWidget* owner, TColor initial, TColor& color);
// The same, with the owner asked where the dialog should stand when it opens.
bool ChooseCustomColorPlaced(QWidget* owner, TColor initial, TColor& color);
