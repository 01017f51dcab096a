// The chart designer's chart-type strip: one button per chart type the chart supports, the
// chart's type pressed. A click on another type makes it the current one and asks for the change
// (Chosen); a click on the pressed button presses it again. The controller owns the strip and the
// current type; the tab gives the supported types through TChartsChartTypeStripHost. Main thread
// only.
#pragma once

#include <QList>
#include <QObject>

#include <optional>

class QImage;
class QWidget;
class TCollectionPanel;

class TChartsChartTypeStripHost {
public:
  virtual ~TChartsChartTypeStripHost() = default;
  // The chart types the chart supports, in the strip's order; none when the core library has none.
  virtual std::optional<QList<int32_t>> StripChartTypes() const = 0;
};

class TChartsChartTypeStrip : public QObject {
  Q_OBJECT
public:
  // The strip is made in place's layout.
  TChartsChartTypeStrip(TChartsChartTypeStripHost& host, QWidget* place, QObject* parent);

  // The buttons made anew from the supported types, chartType current and pressed.
  void Fill(int chartType);
  // The chart's type changed elsewhere: it becomes current and its button pressed.
  void ShowType(int chartType);
  // The user's choice of a type: a new one becomes current and is asked for (Chosen).
  void Choose(int chartType);
  // The strip laid out over its place.
  void SetupControls();
  // The strip and its pictures follow the theme.
  void ApplyTheme();

  int Current() const { return FCurrent; }
  TCollectionPanel* Panel() const { return FPanel; }

signals:
  // The user chose another chart type; it is the current one already.
  void Chosen(int chartType);

private:
  // A chart type's picture at the strip's picture size in the strip's device pixels.
  QImage Image(int chartType, bool dark) const;

  TChartsChartTypeStripHost& FHost;
  QWidget* FPlace = nullptr;
  TCollectionPanel* FPanel = nullptr;
  int FCurrent = -1;
};
