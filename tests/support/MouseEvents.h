// Mouse events sent straight to a widget, for what QTest's mouse functions do not send (a move
// with buttons held).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void SendMouseMove(QWidget& widget, QPoint pos, Qt::MouseButtons buttons)
{
  QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}
