// A filter builder's value editor driven as the user drives it: a press on a condition's value
// opens it, its sample values are read as shown (those the search and the extra box leave), and
// the one-time hint bubble at a control is found while it shows.
#pragma once

#include "widgets/FilterNestedList.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/HintPopover.h"

#include "support/Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

// Presses the value of the list's condition row; the editor it opens once its sample values came,
// nil when none came.
inline TFilterValuePopupEditForm* OpenValuePicker(TFilterNestedList& list, int row)
{
  QWidget* value = list.FilterRow(row) ? list.FilterRow(row)->Value1Label() : nullptr;
  if (!value || !value->isVisible())
    return nullptr;
  // The editor is a popup of the active window, as it is when the user clicks.
  value->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(value->window()))
    return nullptr;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), value->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(value, &press);
  TFilterValuePopupEditForm* popup = list.ValuePopup();
  if (!popup || !ServeMainThreadUntil([popup] { return popup->SampleValuesLoaded() && popup->isVisible(); }))
    return nullptr;
  return popup;
}

// The sample values the editor shows, in their order.
inline QStringList ShownSamples(const TFilterValuePopupEditForm& popup)
{
  QStringList shown;
  for (int i = 0; i < popup.ValuePicker()->count(); ++i)
    if (!popup.ValuePicker()->item(i)->isHidden())
      shown << popup.ValuePicker()->item(i)->text();
  return shown;
}

// The hint bubble made for the control, while it shows; nil otherwise.
inline THintPopover* ShownHintAt(const QWidget& control)
{
  for (THintPopover* hint : control.findChildren<THintPopover*>())
    if (hint->isVisible() && !hint->Closed())
      return hint;
  return nullptr;
}
