// The workspace window's object list: the charts and dashboards of the open workspace in a detail
// view or an icon view (one model, one selection), the kind filter, the search, the sort and the
// status text. The controller owns the wrappers of the listed objects, the views and their
// header, and the window's Detail, Icon, Ascending and Descending actions; it reads the workspace
// through the form service the window hands it and reports what the user does with signals: the
// window opens the designers and fills the information pane.
//
// Main thread only; RefreshOnWorker's worker reads the core library into wrappers of its own and
// touches nothing of the controller.
#pragma once

#include "workspace/ChartsObjectList.h"

#include "DeverirAbi.h"

#include <QAction>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class QAbstractItemView;
class QLabel;
class TChartsWorkspaceGuideline;
class QLineEdit;
class QListView;
class QToolButton;
class QTreeView;
class QWidget;
class TCMChartsObject;
class TLibccBaseForm;

class TChartsWorkspaceObjectList : public QObject {
  Q_OBJECT
public:
  // Lays out the header (filter buttons, Refresh Data, search), the two views and the guideline
  // in container, which gets its layout here; window: whose form service lists the objects, whose
  // scaling sizes the columns and whose actions (named by their TWindowAction) the view and sort
  // actions are.
  TChartsWorkspaceObjectList(QWidget* container, TLibccBaseForm* window);
  ~TChartsWorkspaceObjectList() override;

  const QList<TCMChartsObject*>& Objects() const { return FObjectList; }
  TChartsObjectListModel* Model() const { return FListModel; }
  QTreeView* ListView() const { return lvMain; }
  QListView* GridView() const { return FGridView; }
  QAbstractItemView* VisibleView() const;
  bool IsGridViewShown() const;

  // Lists the workspace's objects anew: kind filter, search, sort; the selection stays where its
  // object is still listed.
  void Refresh();
  // The same with the objects read and ordered on a worker, for a workspace just read, whose
  // thousands of objects would otherwise hold the main thread: listed runs on the main thread
  // once the list shows them. A Refresh meanwhile lists them in its place (the worker's objects
  // are dropped, listed still runs); after a Clear nothing is shown and listed does not run.
  void RefreshOnWorker(std::function<void()> listed);
  // Sorts the listed objects again (after a name or content change).
  void Sort();
  // A click on a column header: ascending, descending, then unsorted.
  void ColumnClicked(TChartsListViewColumn column);
  // The View menu's sort order entries: the other order, or unsorted when it was already that one.
  void ToggleSortOrder(TSortOrder order);
  TChartsListViewColumn SortColumn() const { return FColumnSort; }
  TSortOrder SortOrder() const { return FColumnSortOrder; }
  // The column items and the kind filter the sort entries of the View menu offer.
  const QList<TChartsLvMainColumnItem>& ColumnItems() const { return FLvMainColumnItems; }
  TChartsListViewColumnTypeSet FilterMask() const;
  // Column widths and shown columns for the kind filter.
  void RebuildColumns();
  // Drops every object and the sort (the workspace closes).
  void Clear();
  // The getting-started panel below the list: shown for a new workspace, hidden once the list
  // holds an object.
  // The getting-started panel over the empty list, made when it is first asked for or its
  // container first shows.
  TChartsWorkspaceGuideline* Guideline();
  // Hides the panel, or keeps it from showing when it is made.
  void HideGuideline();

  void SetSearchText(const QString& text);
  // Shows the search box and puts the focus in it.
  void FocusSearch();
  // The search box: btSearch opens it (Ctrl+F does too); its right button clears the text, or
  // closes the box when it is empty (Escape does the same); Up and Down go to the list, to the
  // last or the first row when none is selected.
  QToolButton* SearchButton() const { return btSearch; }
  QLineEdit* SearchBox() const { return beSearch; }
  QAction* SearchBoxButton() const { return FSearchBoxButton; }
  void SearchBoxRightButtonClick();
  // The kind filter buttons' captions take the error colour while the kind holds an invalid
  // object (the all button while any kind does).
  void UpdateFilterButtonColors();
  void ShowListView(bool focus);
  void ShowGridView(bool focus);

  // The selection: its first row's handle (0 when none), every selected object, top to bottom,
  // and the object of the one selected row (nil unless exactly one is).
  TDeverirHandle SelectedHandle() const;
  QList<TCMChartsObject*> SelectedObjects() const;
  TCMChartsObject* SingleSelectedObject() const;
  int SelectedCount() const;
  void SelectObjectByHandle(TDeverirHandle handle);
  // Re-reads the properties of a listed object; false when it is not listed.
  bool RefetchObject(TDeverirHandle handle);
  // Removes the object's row, relayed to the views, and its wrapper.
  void RemoveObject(TDeverirHandle handle);
  // Asks for the object of the one selected row to be opened.
  void OpenSelectedObject();

  void SetLocalization();
  void ApplyTheme(bool dark);

signals:
  void SelectionChanged();
  // A chart or dashboard of the list is to be opened in its designer.
  void OpenChartRequested(TDeverirHandle handle);
  void OpenDashboardRequested(TDeverirHandle handle);
  void StatusTextChanged(const QString& text);

private:
  void CreateActions();
  // The Detail and Icon actions show which view is chosen.
  void CheckViewMode(bool grid);
  void CreateHeader(QWidget* header);
  void CreateViews(QWidget* container);
  void FilterButtonClick(QToolButton* button);
  void SearchTimer();
  void UpdateSearchBoxButtonHint();
  // Escape, Up and Down in the search box.
  bool SearchBoxKeyPress(int key);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void SaveSortSettings() const;
  void UpdateStatusText();
  void FreeObjects();
  // What a listing reads and how it orders it, as the header and the sort stand now.
  struct TListing;
  TListing CurrentListing() const;
  // The sort column and order in force: none while the column is not shown.
  std::pair<TChartsListViewColumn, TSortOrder> EffectiveSort() const;
  // Shows the listed rows' objects in place of the previous ones, which go.
  void ShowListed(const QList<TChartsObjectRow>& rows);
  // Moves the views to the rows of the list's objects, in the list's order, keeping the selection.
  void ShowRows(const QList<TChartsObjectRow>& rows);

  TLibccBaseForm* FWindow;
  std::function<TDeverirHandle()> FService;
  QToolButton* FWorkspaceShowAllButton = nullptr;
  QToolButton* FWorkspaceShowDataSourceButton = nullptr;
  QToolButton* FWorkspaceShowChartButton = nullptr;
  QToolButton* FWorkspaceShowDashboardButton = nullptr;
  QToolButton* FWorkspaceShowParameterButton = nullptr;
  QToolButton* FWorkspaceRefreshAllButton = nullptr;
  QToolButton* btSearch = nullptr;
  QLineEdit* beSearch = nullptr;
  QAction* FSearchBoxButton = nullptr;
  QTreeView* lvMain = nullptr;
  QListView* FGridView = nullptr;
  QWidget* FContainer = nullptr;
  TChartsWorkspaceGuideline* plGuideline = nullptr;
  // Whether the panel is to show once it is made: a list with objects hides it before.
  bool FGuidelineWanted = true;
  QTimer tiSearch;

  TChartsObjectListModel* FListModel = nullptr;
  QList<TChartsLvMainColumnItem> FLvMainColumnItems;
  QList<TCMChartsObject*> FObjectList;
  TChartsListViewColumn FColumnSort = lcNone;
  TSortOrder FColumnSortOrder = sortOrderNone;
  // Counts the listings and the clears: a worker's listing is shown only while it is the last
  // one, and reported only while the list has not been cleared since it began.
  quint64 FListings = 0;
  quint64 FClears = 0;
};
