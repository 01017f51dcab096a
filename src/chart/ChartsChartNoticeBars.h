// The bars below the chart of the chart designer: the core library's error bar (with its link and
// actions), the bar telling that the chart is partly incompatible with its data source, and the
// bar telling that the chart has no data. A bar that shows takes the first place below the chart;
// the compatibility and no-data bars can be dismissed. The controller owns the bars and their
// panels and what they show; the tab tells it what the core library posted. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QWidget;
class TNotificationBar;
class TUIResponseErrorBar;

class TChartsChartNoticeBars : public QObject {
  Q_OBJECT
public:
  using TErrorBarAction = QPair<QString, TDeverirHandle>;

  // The bars go below chart, in bottom (whose layout is a column), hidden; service: the form
  // service whose actions the error bar runs.
  TChartsChartNoticeBars(QWidget* bottom, QWidget* chart, std::function<TDeverirHandle()> service);

  void SetLocalization();
  void ApplyTheme(bool dark);
  // The message the compatibility bar shows when it shows.
  void SetCompatibleMessage(const QString& message);
  // The chart's read fetched rows (or none), or its compatibility with its data source changed.
  void ShowNoData(bool show);
  void ShowIncompatible(bool show);
  // An empty message closes the error bar. A read that failed fetched no rows, but the chart is
  // not empty: the error says why nothing shows, and "no data" would tell the same failure a
  // second time, wrongly.
  void UpdateError(const QString& message, const QString& url, const QString& urlCaption,
                   const QList<TErrorBarAction>& actions);
  void CloseError();

  TNotificationBar* ErrorBar() const;
  QWidget* ErrorBarPanel() const;
  TNotificationBar* NoDataBar() const { return FNoData; }
  TNotificationBar* CompatibleBar() const { return FCompatible; }
  QWidget* NoDataBarPanel() const { return FNoDataPanel; }
  QWidget* CompatibleBarPanel() const { return FCompatiblePanel; }

private:
  void ShowBelowChart(QWidget* panel, bool show);

  QWidget* FBottom;
  QWidget* FChart;
  TUIResponseErrorBar* FError = nullptr;
  QWidget* FCompatiblePanel = nullptr;
  QWidget* FNoDataPanel = nullptr;
  TNotificationBar* FNoData = nullptr;
  TNotificationBar* FCompatible = nullptr;
};
