// THistoryPane: the "History" page of the data editor's side pane. A head counts the statements
// of each kind, the total and the errors, and filters the list by kind or errors ("Show:"); the
// tree below lists the statements the data view ran (THistoryModel), error rows taller and red.
//
// Groups open and close only through their toggle area (the first indent of the "Query" column;
// the tree's own expand requests are undone). Hovering a "Query" or "Message" cell shows a "..."
// button that opens the full text in a read-only pop-up, which remembers the size the user left
// it at; so does a double-click outside the toggle area. Ctrl+C and the context menu copy a cell
// of the selected row as shown; the menu offers the host's events when they are set.
//
// Main thread only. The list is read from the core library under its read brackets.
#pragma once

#include "dataeditor/HistoryModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QTreeView;
class TReadOnlyMemoForm;
class TVTFilterFrame;

class THistoryPane : public QWidget {
  Q_OBJECT
public:
  explicit THistoryPane(QWidget* parent = nullptr);
  ~THistoryPane() override;

  // Loads or reloads the list from the core library's history handle; nil leaves the pane as it
  // was. Open groups stay open and the selected statement stays selected; without a selection
  // the last visible row is selected.
  void SetHistory(TDeverirHandle historyItems);
  TDeverirHandle HistoryItems() const { return FHistoryItems; }
  // The same from entries already read.
  void ShowEntries(const QList<THistoryEntry>& entries);

  THistoryModel* Model() const { return FModel; }
  QTreeView* Tree() const;
  TVTFilterFrame* FilterFrame() const { return FFrame; }
  QComboBox* FilterComboBox() const { return FFilter; }
  QWidget* InfoPanel() const { return FInfo; }
  QLabel* LeftValue() const { return FLeftValue; }
  QLabel* CountValue() const { return FCountValue; }
  QLabel* ErrorValue() const { return FErrorValue; }

  // Re-filters, then selects the last visible row and scrolls to it.
  void ApplyFilter();
  // The column widths for the pane's width.
  void ResizeColumns();
  // A row's default height, and the height the rule gives it.
  int DefaultNodeHeight() const;
  int RowHeight(const QModelIndex& node) const;
  // The top-level row of the group whose toggle area is under the mouse.
  QModelIndex HotGroup() const { return FHotGroup; }
  // The "..." square at the top right of a cell.
  QRect ButtonRect(const QModelIndex& node) const;
  // Whether the mouse is over the button and the left button held.
  bool ButtonHot(const QModelIndex& node) const;
  bool ButtonPressed() const { return FPressed; }
  bool MouseOver(const QModelIndex& node) const;

  // The full text of the cell's column (query or message) in the pop-up.
  void ShowHistoryItemText(const QModelIndex& node);
  TReadOnlyMemoForm* MemoForm() const;
  QSize MemoSize() const { return FMemoSize; }
  // Copies the column's text of the selected row as shown.
  void CopyColumn(int column);
  // The context menu of the row; nil for no row.
  std::unique_ptr<QMenu> MakeContextMenu(const QModelIndex& node);

  // The host's events: open a query's text as a new query; clear the history.
  std::function<void(const QString& text)> OnHistoryOpenQuery;
  std::function<void(QObject* sender)> OnHistoryClearAll;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildInfo();
  void LayoutInfo();
  void ApplyTheme();
  void ShowCounts();
  void SelectLastVisible();
  void ToggleGroup(const QModelIndex& group);
  // Puts the tree's expansion back to the model's open groups.
  void SyncExpansion();
  void MouseMoved(const QPoint& position);
  bool MousePressed(const QPoint& position);
  void MouseReleased(const QPoint& position);
  bool DoubleClicked(const QPoint& position);

  TDeverirHandle FHistoryItems = 0;
  THistoryModel* FModel;
  QWidget* FInfo = nullptr;
  QLabel* FLeftLabel = nullptr;
  QLabel* FLeftValue = nullptr;
  QLabel* FRightLabel = nullptr;
  QLabel* FCountValue = nullptr;
  QLabel* FErrorValue = nullptr;
  QLabel* FFilterLabel = nullptr;
  QComboBox* FFilter = nullptr;
  TVTFilterFrame* FFrame = nullptr;
  QPersistentModelIndex FHotGroup;
  QPoint FMouse{-1, -1};
  bool FMouseInside = false;
  bool FPressed = false;
  bool FSyncing = false;
  QSize FMemoSize;
  QPointer<TReadOnlyMemoForm> FMemoForm;
};
