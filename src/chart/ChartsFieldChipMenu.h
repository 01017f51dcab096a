// The context menu of a chip on the chart designer's shelves (also its drop-down menu). It is laid
// out once; each time it opens, Prepare asks the core library what the one selected chip supports
// and shows, hides, checks, enables and fills the entries for it: its aggregates, ranges, value
// operations, quick filters and sorts, alias and deletion. With no chip or several selected only
// "Aggregate" (disabled, empty), a separator, "Set Alias" (disabled) and "Delete" show. What an
// entry does is the host's: the menu hands the chosen code to the matching event.
//
// Main thread only; Prepare calls the core library synchronously (reads and lists, no fetches).
#pragma once

#include "DeverirAbi.h"

#include <QMenu>

#include <functional>
#include <map>

class TDeverirCollectionFrame;

class TChartsFieldChipMenu : public QMenu {
  Q_OBJECT
public:
  struct TEvents {
    std::function<void(int32_t aggregate)> UpdateAggregate;
    std::function<void(int32_t operation)> UpdateValueOperation;
    std::function<void()> ActAsGroup;
    // Criteria codes of the core library: 1 equal, 2 not equal, 4 less or equal, 6 greater or
    // equal, 7 like, 9 unlike.
    std::function<void(int32_t criteria)> QuickFilter;
    std::function<void()> RemoveFilter;
    std::function<void()> RemoveAllFilters;
    std::function<void(bool ascending, int32_t category)> QuickSort;
    std::function<void()> RemoveAllSorts;
    // Open the chart's display filter or sort bar.
    std::function<void()> ShowDisplayFilterPane;
    std::function<void()> ShowSortPane;
    std::function<void()> AddRange;
    std::function<void()> EditRange;
    std::function<void()> RemoveRange;
    std::function<void()> Rename;
    std::function<void()> Delete;
  };

  TChartsFieldChipMenu(QWidget* parent, TEvents events);

  // Sets the entries for the chips selected in the frame of the chart.
  void Prepare(const TDeverirCollectionFrame& frame, TDeverirHandle service, TDeverirHandle chart);

  QAction* miAggregate;
  QAction* miRange;
  QAction* acAddRange;
  QAction* acEditRange;
  QAction* acRemoveRange;
  QAction* miValueOperation;
  QAction* miDisplayFilter;
  QAction* acFilterEqual;
  QAction* acFilterNotEqual;
  QAction* acFilterLike;
  QAction* acFilterUnlike;
  QAction* acFilterGreaterOrEqual;
  QAction* acFilterLessOrEqual;
  QAction* acFilterRemove;
  QAction* acFilterRemoveAll;
  // "Show Filter Pane" and "Show Sort Pane": hidden while the designer keeps its bars' panel
  // hidden.
  QAction* acToggleDisplayFilter;
  QAction* acToggleSort;
  QAction* miSort;
  QAction* acSortRemoveAll;
  QAction* miSeparator2;
  QAction* acRename;
  QAction* acDelete;
  QAction* acActAsGroup;
  // The aggregate actions by code (0 to 27), the value operations by code (0 to 2), the sort
  // entries by category (1 to 4), ascending first.
  std::map<int32_t, QAction*> AggregateActions;
  std::map<int32_t, QAction*> ValueOperationActions;
  std::map<int32_t, std::pair<QAction*, QAction*>> SortActions;

private:
  void Reset();
  void FillAggregates(const QList<int32_t>& codes, int32_t current, bool actAsGroup, bool actedAsGroup);
  void FillValueOperations(const QList<int32_t>& codes, int32_t current);
  void FillSorts(const QList<int32_t>& categories);

  TEvents FEvents;
  QMenu* FAggregateMenu;
  QMenu* FValueOperationMenu;
  QMenu* FSortMenu;
};
