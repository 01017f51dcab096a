// A builder list read and driven as the user does: each row's visible texts from left to right,
// a selection of rows by their places, and a key pressed on the list.
#pragma once

#include "widgets/NestedList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

#include <algorithm>

// Each row's visible, non-empty label texts in the order they stand, joined by a space.
inline QStringList ShownRowTexts(const TNestedList& list)
{
  QStringList rows;
  for (TNestedListRow* row : list.DisplayRows()) {
    QStringList texts;
    QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
    for (const QLabel* label : std::as_const(labels))
      if (!label->isHidden() && !label->text().isEmpty())
        texts << label->text();
    rows << texts.join(u' ');
  }
  return rows;
}

// Selects the rows at those places of the shown rows.
inline void SelectRowsAt(TNestedList& list, const QList<int>& indexes)
{
  QList<TNestedListRow*> rows;
  for (const int index : indexes)
    rows << list.DisplayRows()[index];
  list.SelectRows(rows);
}

inline void PressListKey(TNestedList& list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  list.HandleKeyDown(&event);
}
