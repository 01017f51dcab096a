// The chart list pane of the dashboard designer, above the page: a filter bar (which charts: all,
// used or unused on the dashboard; their data source; their chart type; the order, kept as a
// program option) with a search box, and the strip of chart thumbnails under it.
//
// The pane asks the core library for the workspace's charts that pass the filters, in the chosen
// order, whenever it is refreshed or a filter changes; the search hides, without asking again, the
// charts whose names lack its text, 300 ms after the last key. Main thread only.
#pragma once

#include "engine/CMChartsTypes.h"

#include "DeverirAbi.h"

#include <QWidget>

class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class TDashboardChartListFilter;
class TDashboardChartListModel;
class TDashboardChartListView;

class TDashboardChartListPane : public QWidget {
  Q_OBJECT
public:
  explicit TDashboardChartListPane(QWidget* parent = nullptr);

  // The workspace's form service and the core library's dashboard the list is for.
  void SetDashboard(TDeverirHandle formService, TDeverirHandle dashboard);
  // Asks for the charts again and merges them into the list.
  void Refresh();

  TDashboardChartListView* View() const { return FView; }
  TDashboardChartListModel* Model() const { return FModel; }
  QToolButton* ChartKindButton() const { return btChartKind; }
  QToolButton* DataSourceButton() const { return btDataSource; }
  QToolButton* ChartTypeButton() const { return btChartType; }
  QToolButton* SortTypeButton() const { return btSortType; }
  QToolButton* SearchButton() const { return btSearch; }
  QLineEdit* SearchBox() const { return beSearch; }
  // The box's right button: "Clear" while it holds text, else "Close".
  QAction* SearchRightButton() const { return FSearchRightButton; }

  TCMChartsDashboardChartKind ChartKind() const { return FChartKind; }
  TDeverirHandle DataSourceFilter() const { return FDataSource; }
  int32_t ChartTypeFilter() const { return FChartType; }
  TCMChartsDashboardSortType SortType() const { return FSortType; }

signals:
  // The user ticked a chart (put it on the dashboard) or took its tick off.
  void UsedToggled(TDeverirHandle chart, bool used);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QToolButton* NewFilterButton(const QString& name);
  void FillChartKindMenu();
  void FillDataSourceMenu();
  void FillChartTypeMenu();
  void FillSortTypeMenu();
  // A checkable entry of the filter menu; choosing it stores the choice and asks again.
  QAction* AddChoice(QMenu* menu, const QString& text, bool checked, std::function<void()> choose);
  void UpdateFilterTexts();
  void OpenSearch();
  void SearchRightButtonClick();
  void UpdateSearchRightButton();
  void ApplySearch();
  void UpdateEmptyText();

  TDeverirHandle FFormService = 0;
  TDeverirHandle FDashboard = 0;
  TCMChartsDashboardChartKind FChartKind = ChartsDashboardChartKindAll;
  TDeverirHandle FDataSource = 0;
  QString FDataSourceName;
  int32_t FChartType = -2;
  TCMChartsDashboardSortType FSortType = ChartsDashboardSortTypeByModifiedDate;

  QWidget* plFilter = nullptr;
  QToolButton* btChartKind = nullptr;
  QToolButton* btDataSource = nullptr;
  QToolButton* btChartType = nullptr;
  QToolButton* btSortType = nullptr;
  QToolButton* btSearch = nullptr;
  QLineEdit* beSearch = nullptr;
  QAction* FSearchRightButton = nullptr;
  QTimer* tiSearch = nullptr;
  TDashboardChartListModel* FModel = nullptr;
  TDashboardChartListFilter* FFilter = nullptr;
  TDashboardChartListView* FView = nullptr;
};
