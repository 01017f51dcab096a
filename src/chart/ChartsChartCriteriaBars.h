// The chart designer's data filter, display filter and sort bars in the filter panel: their field
// and value lists, the chart's lists they edit, and the validity and pending state of each. The
// controller owns the bars, their filter hosts and the lists' validity; the tab gives the form
// service, the chart, its data source and its hint popovers through TChartsChartCriteriaBarsHost,
// and reads the chart's pending state again when told PendingChanged. Main thread only, but for
// ObtainCriteriaValidity.
#pragma once

#include "DeverirAbi.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TFilterBuilderHost;
class TFilterNestedListFrame;
class THintPopoverManager;
class TSortNestedListFrame;

class TChartsChartCriteriaBarsHost {
public:
  virtual ~TChartsChartCriteriaBarsHost() = default;
  // The workspace's form service and the chart, once the tab has them.
  virtual TDeverirHandle CriteriaService() const = 0;
  virtual TDeverirHandle CriteriaChart() const = 0;
  // The chart's data source, or nil.
  virtual TDeverirHandle CriteriaDataSource() const = 0;
  virtual uint32_t CriteriaFormID() const = 0;
  // The popovers of the one-time hints, or nil.
  virtual THintPopoverManager* CriteriaHintPopovers() = 0;
};

class TChartsChartCriteriaBars : public QObject {
  Q_OBJECT
public:
  enum TCriteria { ccDataFilter, ccDisplayFilter, ccSort, ccCount };
  using TFlags = std::array<bool, ccCount>;
  // What the core library tells of a criteria list's validity: the list's own, and per affected
  // object its field, its message and whether it is to be marked.
  struct TValidity {
    bool Valid = true;
    QList<TDeverirHandle> Objects;
    QStringList FieldNames;
    QStringList Messages;
    QList<bool> Warnings;
  };

  // Makes the three bars, hidden, in panel.
  TChartsChartCriteriaBars(TChartsChartCriteriaBarsHost& host, QWidget* panel);
  ~TChartsChartCriteriaBars() override;

  TFilterNestedListFrame* DataFilter() const { return FDataFilter; }
  TFilterNestedListFrame* DisplayFilter() const { return FDisplayFilter; }
  TSortNestedListFrame* Sort() const { return FSort; }

  // Once the chart and its form service are known: the filter bars' hosts and set-up.
  void Prepare();
  // The data filter bar outlives its host otherwise; before the tab closes.
  void ForgetHosts();
  // The criteria choices (with the dynamic date-time ones) read on a worker.
  void FetchFilterChoices();
  // The bars' field lists read on a worker; with no data source the bars keep theirs.
  void RefreshFieldLists();
  // The field lists read again and the bars bound to the chart's lists, then validated.
  void RefreshAndValidate();
  // The validity and pending state of the flagged criteria, asked on a worker; done runs after.
  // Nothing at all, done neither, when none is flagged.
  void UpdateStatus(TFlags flags, std::function<void()> done = {});
  // The bar of the criteria marks the rows of the affected fields at once.
  void ShowValidity(TCriteria criteria, const TValidity& validity);
  // The info strip's toolbar states: invalid wins over edited, edited over applied.
  TChartsInfoToolBarStates ToolBarStates(bool hasToApply) const;
  // Shows the panel with one bar, focused, or hides it.
  void ShowBar(TCriteria criteria, bool show);
  void ApplyTheme();

  // The chart's criteria list of a validity kind, if it names one.
  static std::optional<TCriteria> CriteriaOfValidityKind(int32_t kind);
  // Read on the posting thread, from the chart's list of the criteria and the notification's vectors.
  static TValidity ObtainCriteriaValidity(TDeverirHandle service, TDeverirHandle chart, TCriteria criteria,
                                          const QList<TDeverirHandle>& objects, TDeverirHandle fieldNames);

signals:
  // A list's validity or pending state changed: the chart's pending state is to be read again.
  void PendingChanged();

private:
  void BarChanged(TCriteria criteria);
  QWidget* BarOf(TCriteria criteria) const;

  TChartsChartCriteriaBarsHost& FHost;
  QWidget* FPanel;
  TFilterNestedListFrame* FDataFilter = nullptr;
  TFilterNestedListFrame* FDisplayFilter = nullptr;
  TSortNestedListFrame* FSort = nullptr;
  std::unique_ptr<TFilterBuilderHost> FDataFilterHost;
  std::unique_ptr<TFilterBuilderHost> FDisplayFilterHost;
  TFlags FValid{true, true, true};
};
