// The chart designer's panes beside and above the chart: the Show Data Source, Show Metric and
// Show Properties toggles (hidden in the menus), their buttons in the status bar, and the widths
// of the left and right panes, kept in the registry when a splitter moves and read back when the
// tab is prepared. The controller owns the toggles, the buttons and the widths; the tab hands it
// its panes. Main thread only.
#pragma once

#include <QList>
#include <QObject>

class QAction;
class QSplitter;
class QStatusBar;
class QToolButton;
class QWidget;
class TBaseForm;

class TChartsChartPaneToggles : public QObject {
  Q_OBJECT
public:
  // The tab's panes: left, middle and right in the body splitter; Top: the panels the metric
  // toggle shows and hides.
  struct TPanes {
    QSplitter* Body = nullptr;
    QWidget* Left = nullptr;
    QList<QWidget*> Top;
    QWidget* Right = nullptr;
  };

  // The toggles belong to the form; their buttons go into its status bar.
  TChartsChartPaneToggles(TBaseForm& form, const TPanes& panes, QStatusBar* statusBar);

  // The toggles in the order the View menu lists them.
  QList<QAction*> Toggles() const { return {FShowLeft, FShowTop, FShowRight}; }
  QAction* ShowRightPanelAction() const { return FShowRight; }
  // Only the properties pane's button is offered.
  void HideDataSourceAndMetricButtons();
  void SetPaneWidths(int left, int right);
  void SavePaneSizes();
  void LoadPaneSizes();

signals:
  // The metric panels were hidden: the bars they open close with them.
  void TopPanesHidden();

private:
  QAction* MakeToggle(const QString& name, const QString& caption);
  QToolButton* MakeButton(QWidget* strip, const QString& name, QAction* toggle, int icon, const QString& hint);
  void ShowLeft();
  void ShowTop();
  void ShowRight();

  TBaseForm& FForm;
  TPanes FPanes;
  QAction* FShowLeft = nullptr;
  QAction* FShowTop = nullptr;
  QAction* FShowRight = nullptr;
  QToolButton* FLeftButton = nullptr;
  QToolButton* FTopButton = nullptr;
  QToolButton* FRightButton = nullptr;
};
