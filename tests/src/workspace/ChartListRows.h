// Reading and choosing rows of the dashboard designer's chart list as a user sees them: by the
// chart's name under its thumbnail.
#pragma once

#include "workspace/DashboardChartList.h"

#include <QItemSelectionModel>
#include <QStringList>

// The row that shows the name; invalid when none or several do.
inline QModelIndex ChartListRow(const QAbstractItemView* list, const QString& name)
{
  const QModelIndexList found =
    list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, -1, Qt::MatchExactly);
  return found.size() == 1 ? found.first() : QModelIndex();
}

inline QModelIndex ChartListRow(const QAbstractItemView* list, int row) { return list->model()->index(row, 0); }

inline QStringList ChartListNames(const QAbstractItemView* list)
{
  QStringList names;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    names << ChartListRow(list, row).data().toString();
  return names;
}

inline TDeverirHandle ChartOfRow(const QModelIndex& row)
{
  return TDeverirHandle(row.data(TDashboardChartListModel::ChartRole).toULongLong());
}

inline bool TickedRow(const QModelIndex& row)
{
  return row.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// Only that row is selected.
inline void SelectOnlyRow(QAbstractItemView* list, const QModelIndex& row)
{
  list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
}
