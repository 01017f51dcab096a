// The chart designer's metric shelves: one collection frame in the metric style, one view per
// metric of the chart and one chip per chart field, answered from the core library through the
// facade. Edits from the shelves (move, swap, insert and replace from the field tree, delete) go
// to the core library on a worker between the tab's DisableControls and EnableControls; the
// shelves are redrawn only when the core library reports the change ("ChartsChartMetricChanged",
// which the tab hands to RefreshMetricChips).
//
// Main thread only, except the edits' core-library calls, which run on workers with the values
// captured when the edit started. Owned by the tab; the frame goes with it.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <functional>

class QWidget;
class TChartsChartDesignForm;
class TChartsFieldChipMenu;
class TDeverirCollectionFrame;
class TDeverirCollectionItem;
class TDeverirCollectionPlaceholder;

class TCollectionFrameMetricHost {
public:
  // Makes the frame on the tab's shelf panel and answers its events.
  explicit TCollectionFrameMetricHost(TChartsChartDesignForm* form);
  ~TCollectionFrameMetricHost();
  TCollectionFrameMetricHost(const TCollectionFrameMetricHost&) = delete;
  TCollectionFrameMetricHost& operator=(const TCollectionFrameMetricHost&) = delete;

  TDeverirCollectionFrame* MetricFrame() const { return FMetricFrame; }
  // The context menu of every chip.
  TChartsFieldChipMenu* ChipMenu() const { return FChipMenu; }
  // Every shelf rebuilt (the chart's metrics changed: set-up, a new chart type).
  void RefreshMetricFrame();
  // The chips of every shelf rebuilt, the selection and focus kept (the chart's fields changed).
  void RefreshMetricChips();

  // The shelves' drop targets: the field tree and the tab take away a chip dragged out of the
  // shelves onto them. While a field of the tree is dragged the tree takes nothing (a field
  // dropped back there removes nothing) and the tab only shows the drag.
  void RegisterDropTargets(bool fieldDrag);

  // Edits of the shelves, each sent on a worker.
  void CopyAndInsertMetricChartField(void* tmpFieldPointer, int targetMetricIndex, int targetFieldIndex);
  void CopyAndReplaceMetricChartField(void* tmpFieldPointer, int targetMetricIndex, int targetFieldIndex);
  void MoveMetricChartField(int sourceMetricIndex, int sourceFieldIndex, int targetMetricIndex, int targetFieldIndex);
  void SwapMetricChartField(int sourceMetricIndex, int sourceFieldIndex, int targetMetricIndex, int targetFieldIndex);
  void acDeleteExecute();
  // Edits of the one selected chip from its menu; nothing when not exactly one is selected.
  void acRenameExecute();
  // Opens the range dialog for the selected chip, modally; nothing without a data source.
  void OpenRangeDialog(bool isAddRange);
  void acRemoveRangeExecute();
  void acActAsGroupExecute();
  void UpdateAggregate(int32_t aggregate);
  void UpdateValueOperation(int32_t operation);
  void QuickFilterMetricChartField(int32_t criteria);
  void QuickSortMetricChartField(bool ascending, int32_t category);
  void RemoveMetricChartFieldFilter();
  void RemoveAllMetricChartFieldFilters();
  void RemoveAllMetricChartFieldSorts();

private:
  int MetricFrameObtainCollectionSize();
  QString MetricFrameObtainCollectionName(int index);
  QString MetricFrameObtainCollectionTooltip(int index);
  int MetricFrameObtainCollectionItemSize(int index);
  int MetricFrameObtainCollectionItemSizeLimit(int index);
  void MetricFrameInitCollectionItem(TDeverirCollectionItem* item, int viewIndex, int itemIndex);
  void MetricFrameFreeCollectionItem(TDeverirCollectionItem* item);
  void MetricFrameInitCollectionPlaceholder(TDeverirCollectionPlaceholder* placeholder, int viewIndex);
  bool MetricFrameShowCollectionPlaceholder(int viewIndex, int itemDrawn, int itemSizeLimit);
  void MetricFrameSizeChanged(int newHeight);
  // Runs one edit on a worker; Action's result is not used (the notifications tell).
  void MetricActionInThread(std::function<bool()> Action);
  // An action on the chart's whole shelves, run as MetricActionInThread runs it.
  // Copies the field into the shelf at the place, inserting it there or replacing the field
  // there.
  void CopyMetricChartField(void* tmpFieldPointer, int targetMetricIndex, int targetFieldIndex, bool replace);
  void WholeChartAction(void (*action)(TDeverirHandle service, TDeverirHandle chart));
  // The place of the one selected chip; false when not exactly one is selected.
  bool SelectedPlace(int& metricIndex, int& fieldIndex) const;
  // Runs an edit of the one selected chip on a worker.
  void SelectedChipAction(std::function<bool(TDeverirHandle service, TDeverirHandle chart, int metric, int field)> Action);
  TDeverirHandle Service() const;
  TDeverirHandle Chart() const;

  TChartsChartDesignForm* FForm;
  TDeverirCollectionFrame* FMetricFrame = nullptr;
  TChartsFieldChipMenu* FChipMenu = nullptr;
  // A quick filter's popup is open or its edit runs: no second one starts meanwhile.
  bool FQuickFilterRunning = false;
};
