// Rows of a tree model found as a user finds them: by the text they show.
#pragma once

#include <QAbstractItemModel>
#include <QString>

// The first row, depth first below the parent, whose first column shows the text; invalid if none.
inline QModelIndex FindRowShowing(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {})
{
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    if (index.data().toString() == text)
      return index;
    if (const QModelIndex found = FindRowShowing(model, text, index); found.isValid())
      return found;
  }
  return {};
}
