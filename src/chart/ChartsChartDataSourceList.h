// The chart designer's data source choice in its left pane: a label, the invalid-data-source
// mark, the list of the workspace's data sources (in natural order, the chart's selected) and the
// button that opens the selected one's designer. The controller owns the row and its widgets;
// the tab gives the form service, the chart and its form identity through
// TChartsChartDataSourceListHost. A choice of the user goes to the chart on a worker (Choosing,
// then Chose once the list shows what the chart took); the button asks for DesignRequested. Main
// thread only.
#pragma once

#include "DeverirAbi.h"

#include <QObject>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

class TChartsChartDataSourceListHost {
public:
  virtual ~TChartsChartDataSourceListHost() = default;
  // The workspace's form service and the chart, once the tab has them.
  virtual TDeverirHandle DataSourceListService() const = 0;
  virtual TDeverirHandle DataSourceListChart() const = 0;
  virtual uint32_t DataSourceListFormID() const = 0;
};

class TChartsChartDataSourceList : public QObject {
  Q_OBJECT
public:
  // Makes the row, its design button disabled, in parent.
  TChartsChartDataSourceList(TChartsChartDataSourceListHost& host, QWidget* parent);

  QWidget* Panel() const { return FPanel; }
  // The data source selected, or nil.
  TDeverirHandle Current() const;

  // The list filled again with the chart's data source selected; the design button and the
  // invalid mark follow that data source when the list holds it.
  void Rebuild();
  // The list filled again, marking the data sources with pending changes; leaves the design
  // button and the invalid mark alone.
  void Refresh();
  // The chart took dataSource elsewhere: it is selected and its validity shown.
  void Select(TDeverirHandle dataSource);
  // The invalid mark shows whether the data source is valid, with the reason as its tip.
  void ShowValidity(TDeverirHandle dataSource);
  // The list and the design button between edits (the button only with a data source selected).
  void SetEnabled(bool enabled);
  // The design button enabled exactly while a data source is selected.
  void UpdateDesignButton();
  void SetLocalization();

signals:
  // The user chose dataSource; the chart takes it on a worker.
  void Choosing(TDeverirHandle dataSource);
  // The chart's answer to the choice of chosen: shown is the data source the list now selects
  // (another one when the core library refused the choice).
  void Chose(TDeverirHandle chosen, TDeverirHandle shown);
  void DesignRequested(TDeverirHandle dataSource);

private:
  // Fills the list and selects the chart's data source; that data source when the list holds it,
  // else nil.
  TDeverirHandle Fill(bool markPending);
  void Choose();

  TChartsChartDataSourceListHost& FHost;
  QWidget* FPanel = nullptr;
  QLabel* FLabel = nullptr;
  QLabel* FInvalidMark = nullptr;
  QComboBox* FList = nullptr;
  QToolButton* FDesignButton = nullptr;
};
