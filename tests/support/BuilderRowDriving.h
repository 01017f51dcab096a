// A filter or sort builder's row driven as the user drives it: a press on one of its labels or
// icons, and the entry chosen from the menu that press opens.
#pragma once

#include "support/MenuItems.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Presses the widget with the left button, as a click on a row's label or icon begins.
inline void PressLeft(QWidget* widget)
{
  ASSERT_TRUE(widget && widget->isVisible());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Chooses the entry of the menu that opens, inside the menu's own loop, once open runs; false
// when no menu with that entry came.
inline bool ChooseFromMenu(const std::function<void()>& open, const QString& caption)
{
  auto chosen = std::make_shared<bool>(false);
  QTimer::singleShot(0, qApp, [caption, chosen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
      return;
    if (QAction* action = MenuItem(*menu, caption)) {
      action->trigger();
      *chosen = true;
    }
    menu->close();
  });
  open();
  return *chosen;
}

// The icon of a builder's row with that hint, as the user sees it.
inline QWidget* RowIcon(QWidget* row, const QString& hint)
{
  for (QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->toolTip() == hint && label->isVisible())
      return label;
  return nullptr;
}
