// Routines that find the control under the mouse and fill image controls.
#pragma once

#include <QPoint>

class QImage;
class QLabel;
class QWidget;
struct QMetaObject;

// True when the control and every parent up to its window are shown.
bool IsControlReallyVisible(const QWidget* control);
// True when the screen point lies in the control and the control is really visible.
bool ControlContainsScreenPoint(const QWidget* control, QPoint screenPoint);
// The first direct child, in child order, of the class or a class derived from it that contains
// the screen point; nil when none does.
QWidget* FindVisibleChildAt(const QWidget* parent, const QMetaObject& childClass, QPoint screenPoint);
// The image control shows the PNG, alpha kept, rescaled to the control's size at its pixel ratio.
void AssignPngToImageScaled(QLabel* image, const QImage& png);
