/*
 * Keeps three criteria bars in step with one chart. An edit in a bar is written to the chart on
 * the main thread, then a worker asks for the validity and pending state, and a queued function
 * brings the answer back to the bars and emits PendingChanged. Field lists take the same route
 * from worker to queue. Values from the host are read before a worker starts, and queued functions
 * check that the form is still alive before they touch the object. Prepare has to run before the
 * filter bars can use their hosts.
 */
#include "chart/ChartsChartCriteriaBars.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "model/CMBase.h"
#include "model/CMChartsChart.h"
#include "model/DeverirRoutinesLibCC.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"
#include "widgets/SortNestedListFrame.h"
#include "widgets/WorkspaceFilterHost.h"

#include <QVBoxLayout>

#include <algorithm>

#include "ccrecords.h"

using namespace Qt::StringLiterals;

namespace {

// What both filter bars ask of the chart: whether a typed value suits its field and the value in
// the form the chart's read uses (a date typed in the user's locale as yyyy-MM-dd), sample values
// (for the data filter the distinct values of the chart's data source; the display filter's
// aggregated values have none), followed by the identifiers of the workspace's parameters, which
// a filter value may name, and the hint of a value that names one.
class TChartFilterHost final : public TWorkspaceFilterHost {
public:
  TChartFilterHost(TDeverirHandle service, TDeverirHandle chart, std::function<TDeverirHandle()> dataSource)
      : TWorkspaceFilterHost(service, std::move(dataSource), {.DataSourceRetrieval = false, .ClientAttribute = true}),
        FChart(chart)
  {}

  bool ValidateValue(const QString& fieldName, const QString& value, bool isListValue) override
  {
    return CCDeverir->chartsWorkspaceFormIsValidDisplayData(Service(), FChart, fieldName, value, isListValue);
  }

  QString ConvertToRawValue(const QString& fieldName, const QString& value) override
  {
    return CCDeverir->chartsWorkspaceFormConvertToRawData(Service(), FChart, fieldName, value);
  }

private:
  // Fixed for the host's life, so another chart needs new hosts, which Prepare makes.
  const TDeverirHandle FChart;
};

QStringList NamesOf(const TStringItems& items)
{
  QStringList names;
  for (const TStringItem& item : items)
    names << item.Text;
  return names;
}

// Marks the bar's rows on a field that is not offered (its data source lacks it since the chart
// took another source; the chart's read leaves such rows out) with a message naming the field;
// the other rows lose their mark.
template <typename TNode, typename TList>
void MarkMissingFields(TList* list, const QStringList& offered, const QString& sourceName)
{
  // Three lists run in parallel, with one entry per distinct field. With rows on Region, Region
  // and Sales, and only Sales offered, the fields are Region and Sales and the warnings true and
  // false. Offered fields get an entry too, because the false is what clears an old mark.
  QStringList fields, messages;
  QList<bool> warnings;
  for (const TNestedListRow* row : list->DisplayRows()) {
    // The cast is unchecked: TNode must be the node type that this list's rows really hold.
    const QString field = static_cast<const TNode*>(row->DataNode)->FieldName;
    // A row with no field chosen yet has nothing to look up, and a field seen before already has
    // its entry.
    if (field.isEmpty() || fields.contains(field))
      continue;
    fields << field;
    warnings << !offered.contains(field);
    messages << Translate(u"The field \"%1\" does not exist in the data source \"%2\"."_s).arg(field, sourceName);
  }
  list->UpdateFieldWarnings(fields, messages, warnings);
}

// The chart's filters, display filters and sorts, read through its wrapper.
std::array<TDeverirHandle, TChartsChartCriteriaBars::ccCount> CriteriaListsOf(TDeverirHandle chart)
{
  TCMReading<TCMChartsChart> wrapper(chart);
  // The order must match TCriteria, since callers index the result with ccDataFilter,
  // ccDisplayFilter and ccSort.
  return {wrapper.Filters(), wrapper.HavingFilters(), wrapper.Sorts()};
}

} // namespace

// The panel is the parent of this object and of the bars, so they go with it. The host must
// already be able to give its form id here, while the service and the chart are first needed in
// Prepare.
TChartsChartCriteriaBars::TChartsChartCriteriaBars(TChartsChartCriteriaBarsHost& host, QWidget* panel)
    : QObject(panel), FHost(host), FPanel(panel)
{
  auto* layout = NewColumnLayout(panel);
  const auto makeFilterBar = [&](const QString& name, TFilterMode mode, TCriteria criteria) {
    auto* bar = new TFilterNestedListFrame(panel);
    bar->setObjectName(name);
    bar->ParentFormID = FHost.CriteriaFormID();
    bar->SetFilterMode(mode);
    // The criteria is captured by value, because the connection lives on after the constructor's
    // locals are gone.
    connect(bar, &TFilterNestedListFrame::FilterFrameChanged, this, [this, criteria] { BarChanged(criteria); });
    layout->addWidget(bar);
    bar->hide();
    return bar;
  };
  FDataFilter = makeFilterBar(u"FDataFilterNestedListFrame"_s, fmChartsDataFilter, ccDataFilter);
  FDisplayFilter = makeFilterBar(u"FDisplayFilterNestedListFrame"_s, fmChartsDisplayFilter, ccDisplayFilter);
  FSort = new TSortNestedListFrame(panel);
  FSort->setObjectName(u"FSortNestedListFrame"_s);
  FSort->SetParentFormID(FHost.CriteriaFormID());
  FSort->SetSortMode(smCharts);
  connect(FSort, &TSortNestedListFrame::SortFrameChanged, this, [this] { BarChanged(ccSort); });
  layout->addWidget(FSort);
  FSort->hide();
}

// Defined here because the header only declares TFilterBuilderHost, and the unique_ptr members
// need the full type to delete it.
TChartsChartCriteriaBars::~TChartsChartCriteriaBars() = default;

void TChartsChartCriteriaBars::Prepare()
{
  const TDeverirHandle service = FHost.CriteriaService();
  // The data source is passed as a function, not as a handle, so a call made after the chart took
  // another source gets the new one.
  FDataFilterHost =
    std::make_unique<TChartFilterHost>(service, FHost.CriteriaChart(), [this] { return FHost.CriteriaDataSource(); });
  FDisplayFilterHost = std::make_unique<TChartFilterHost>(service, FHost.CriteriaChart(), nullptr);
  // The bars get plain pointers while this object keeps ownership, so a host must outlive its
  // bar's use of it.
  FDataFilter->SetHost(FDataFilterHost.get());
  FDisplayFilter->SetHost(FDisplayFilterHost.get());
  // The value editors offer "Show Parameters Only", with the one-time hint at the box.
  for (TFilterNestedListFrame* bar : {FDataFilter, FDisplayFilter})
    SetupParameterValueFilter(*bar, service, FHost.CriteriaHintPopovers());
  FDataFilter->SetupControls();
  FDisplayFilter->SetupControls();
}

void TChartsChartCriteriaBars::ForgetHosts() { FDataFilter->SetHost(nullptr); }

void TChartsChartCriteriaBars::FetchFilterChoices()
{
  // Read on this thread, because the host is asked for nothing from a worker.
  const uint32_t formID = FHost.CriteriaFormID();
  DeverirThreadCenter->StartThread([this, formID] {
    ObtainFilterChoiceListsForThread(formID, TFilterChoiceLists::DynamicDates, [this] {
      return QList<TFilterNestedListFrame*>{FDataFilter, FDisplayFilter};
    });
  });
}

void TChartsChartCriteriaBars::RefreshFieldLists()
{
  const TDeverirHandle dataSource = FHost.CriteriaDataSource();
  if (!dataSource)
    return;
  const uint32_t formID = FHost.CriteriaFormID();
  const TDeverirHandle service = FHost.CriteriaService();
  const TDeverirHandle chart = FHost.CriteriaChart();
  // The handles are captured by value, so the worker reads the service, chart and source that were
  // current when the refresh began, even if the host would answer differently by then.
  DeverirThreadCenter->StartThread([this, formID, service, chart, dataSource] {
    const QString sourceName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, dataSource);
    const TStringItems dataFields = CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartFilters(service, chart);
    const TStringItems displayFields =
      CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(service, chart);
    QStringList sortSubInfos, aggregateSubInfos;
    TStringItems sortFields = CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartSorts(service, chart, sortSubInfos);
    // Aggregate fields follow the plain ones, and their sub-infos are appended in the same order
    // below. Both lists have to grow alike so that a field and its sub-info keep the same
    // position.
    sortFields +=
      CCDeverir->chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(service, chart, aggregateSubInfos);
    sortSubInfos += aggregateSubInfos;
    DeverirThreadCenter->Queue([this, formID, sourceName, dataFields, displayFields, sortFields, sortSubInfos] {
      // The tab may close while the worker reads. The id is a captured copy, so it can be checked
      // without touching this object.
      if (!IsFormIDAlive(formID))
        return;
      // The new lists go in before the rows are marked, so that the choices and the marks come
      // from the same read.
      FDataFilter->SetFieldNameList(FilterChoicesOf(dataFields), true);
      FDisplayFilter->SetFieldNameList(FilterChoicesOf(displayFields), true);
      FSort->SetFieldList(NamesOf(sortFields), true, sortSubInfos);
      // Without the source's fields (they could not be read) the data filter's rows stay unmarked.
      if (!dataFields.isEmpty())
        MarkMissingFields<TFilterNestedListDataNode>(FDataFilter->FilterList(), NamesOf(dataFields), sourceName);
      MarkMissingFields<TFilterNestedListDataNode>(FDisplayFilter->FilterList(), NamesOf(displayFields), sourceName);
      MarkMissingFields<TSortNestedListDataNode>(FSort->SortList(), NamesOf(sortFields), sourceName);
    });
  });
}

void TChartsChartCriteriaBars::RefreshAndValidate()
{
  // This only starts a worker, so the bars are bound below without waiting for the field names.
  RefreshFieldLists();
  const std::array<TDeverirHandle, ccCount> lists = CriteriaListsOf(FHost.CriteriaChart());
  FDataFilter->PrepareShow(lists[ccDataFilter]);
  FDisplayFilter->PrepareShow(lists[ccDisplayFilter]);
  FSort->PrepareShow(lists[ccSort]);
  const QList<QWidget*> bars{FDataFilter, FDisplayFilter, FSort};
  // The bars take no input until the check has answered, so that no edit is made while the state
  // of the freshly bound lists is still unknown.
  for (QWidget* bar : bars)
    bar->setEnabled(false);
  // All three flags are set, so the early return for no flags, which would skip the callback and
  // leave the bars disabled, cannot apply. The callback holds its own copy of the bar list because
  // the local one is gone when it runs.
  UpdateStatus({true, true, true}, [bars] {
    for (QWidget* bar : bars)
      bar->setEnabled(true);
  });
}

void TChartsChartCriteriaBars::BarChanged(TCriteria criteria)
{
  const TDeverirHandle service = FHost.CriteriaService();
  const TDeverirHandle chart = FHost.CriteriaChart();
  // The rows go into the chart's list on this thread, before the check reads it.
  switch (criteria) {
  case ccDataFilter:
    // Two steps in a fixed order: the bar first saves its rows, then the chart is told to save its
    // filters. The other cases follow the same pattern with their own bar and call.
    FDataFilter->SaveFilters(false);
    CCDeverir->chartsWorkspaceFormChartSaveFilters(service, chart);
    break;
  case ccDisplayFilter:
    FDisplayFilter->SaveFilters(false);
    CCDeverir->chartsWorkspaceFormChartSaveHavingFilters(service, chart);
    break;
  default:
    FSort->SaveSorts(false);
    CCDeverir->chartsWorkspaceFormChartSaveSorts(service, chart);
    break;
  }
  // All flags start as false, so an edit of the sorts asks with false, false, true and leaves the
  // state of both filters alone.
  TFlags flags{};
  flags[criteria] = true;
  UpdateStatus(flags);
}

std::optional<TChartsChartCriteriaBars::TCriteria> TChartsChartCriteriaBars::CriteriaOfValidityKind(int32_t kind)
{
  // The numbering the core library gives a chart's data filters, display filters and sorts.
  switch (kind) {
  case 8:
    return ccDataFilter;
  case 9:
    return ccDisplayFilter;
  case 10:
    return ccSort;
  default:
    // Kinds that belong to no criteria list give an empty result, which a caller has to test
    // before using it as an index.
    return std::nullopt;
  }
}

// Touches no member and no widget, which is what lets it run off the main thread. Its result is
// plain data for ShowValidity to put into the bars later.
TChartsChartCriteriaBars::TValidity
TChartsChartCriteriaBars::ObtainCriteriaValidity(TDeverirHandle service, TDeverirHandle chart, TCriteria criteria,
                                                 const QList<TDeverirHandle>& objects, TDeverirHandle fieldNames)
{
  const TDeverirHandle list = CriteriaListsOf(chart)[criteria];
  TValidity validity;
  // A chart without this list counts as invalid, and the null handle is not passed on.
  validity.Valid = list && CCDeverir->chartsWorkspaceFormObtainIsValid(service, list);
  validity.Objects = objects;
  PourStrVector(fieldNames, validity.FieldNames, TCCNilText::Empty);
  // One message and one warning are added per object, in order, so they pair by position with the
  // field names, which must come in the objects' order. The warning is the reverse of validity: an
  // object that has become valid again gets false, which removes its mark.
  for (const TDeverirHandle object : objects) {
    validity.Messages << CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(service, object);
    validity.Warnings << !CCDeverir->chartsWorkspaceFormObtainIsValid(service, object);
  }
  return validity;
}

// The strip's toggle follows the list's validity.
void TChartsChartCriteriaBars::ShowValidity(TCriteria criteria, const TValidity& validity)
{
  // Set before the signal, so that a slot which reads ToolBarStates straight away sees the new
  // validity.
  FValid[criteria] = validity.Valid;
  emit PendingChanged();
  switch (criteria) {
  case ccDataFilter:
    FDataFilter->FilterList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages, validity.Warnings);
    break;
  case ccDisplayFilter:
    FDisplayFilter->FilterList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages, validity.Warnings);
    break;
  default:
    FSort->SortList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages, validity.Warnings);
    break;
  }
}

void TChartsChartCriteriaBars::UpdateStatus(TFlags flags, std::function<void()> done)
{
  if (std::none_of(flags.begin(), flags.end(), [](bool flag) { return flag; }))
    return;
  const uint32_t formID = FHost.CriteriaFormID();
  const TDeverirHandle service = FHost.CriteriaService();
  const TDeverirHandle chart = FHost.CriteriaChart();
  DeverirThreadCenter->StartThread([this, formID, service, chart, flags, done = std::move(done)] {
    // The chart's lists are looked up on the worker too, from the captured chart handle, so the
    // main thread does not wait for any of this.
    const TCriteriaListsStatus status = ObtainCriteriaListsStatus(service, chart, CriteriaListsOf(chart), flags);
    DeverirThreadCenter->Queue([this, formID, flags, status, done] {
      if (!IsFormIDAlive(formID))
        return;
      // Entries that were not flagged keep their earlier value. With only the sort flagged, just
      // FValid[ccSort] is overwritten.
      for (int i = 0; i < ccCount; ++i)
        if (flags[i])
          FValid[i] = status.Valid[i];
      if (flags[ccDataFilter])
        FDataFilter->SetPendingChanges(status.Pending[ccDataFilter]);
      if (flags[ccDisplayFilter])
        FDisplayFilter->SetPendingChanges(status.Pending[ccDisplayFilter]);
      if (flags[ccSort])
        FSort->SetPendingChanges(status.Pending[ccSort]);
      // Sent once, after the flagged values are all in place, so a listener does not see a
      // half-updated state; the callback comes last.
      emit PendingChanged();
      if (done)
        done();
    });
  });
}

TChartsInfoToolBarStates TChartsChartCriteriaBars::ToolBarStates(bool hasToApply) const
{
  // Binds hasToApply, which is the same for the three criteria, so that each call below passes
  // only what differs.
  const auto state = [hasToApply](bool valid, bool pending, bool effective, TChartsInfoToolBarState invalid,
                                  TChartsInfoToolBarState edited, TChartsInfoToolBarState applied) {
    return CriteriaBarState(valid, pending, effective, hasToApply, invalid, edited, applied);
  };
  // A filter counts as effective only when its bar has content and is switched to filter.
  const auto filtered = [](TFilterNestedListFrame* bar) { return !bar->IsEmpty() && bar->Filtered(); };
  // The three results are combined as flags, so the state of one criteria does not hide that of
  // another.
  return state(FValid[ccDataFilter], FDataFilter->PendingChanges(), filtered(FDataFilter), tbsInvalidDataFilter,
               tbsEditedDataFilter, tbsAppliedDataFilter) |
         state(FValid[ccDisplayFilter], FDisplayFilter->PendingChanges(), filtered(FDisplayFilter),
               tbsInvalidDisplayFilter, tbsEditedDisplayFilter, tbsAppliedDisplayFilter) |
         state(FValid[ccSort], FSort->PendingChanges(), FSort->Sorted(), tbsInvalidSort, tbsEditedSort, tbsAppliedSort);
}

QWidget* TChartsChartCriteriaBars::BarOf(TCriteria criteria) const
{
  // The casts give the branches a common type, which the conditional operator needs for two
  // unrelated frame classes. Any value other than the two filters yields the sort bar.
  return criteria == ccDataFilter      ? static_cast<QWidget*>(FDataFilter)
         : criteria == ccDisplayFilter ? static_cast<QWidget*>(FDisplayFilter)
                                       : static_cast<QWidget*>(FSort);
}

void TChartsChartCriteriaBars::ShowBar(TCriteria criteria, bool show)
{
  // Painting is held back while the panel and its bars change visibility, so that a switch from
  // one bar to another shows in one step.
  FPanel->setUpdatesEnabled(false);
  FPanel->setVisible(show);
  for (const TCriteria each : {ccDataFilter, ccDisplayFilter, ccSort})
    BarOf(each)->setVisible(show && each == criteria);
  FPanel->setUpdatesEnabled(true);
  if (!show)
    return;
  // Focus is given only after the bar is visible. The sort is handled apart because the cast in
  // the other branch holds for the two filter bars alone.
  if (criteria == ccSort)
    FSort->setFocus();
  else
    static_cast<TFilterNestedListFrame*>(BarOf(criteria))->FocusFilterFrame();
}

void TChartsChartCriteriaBars::ApplyTheme()
{
  // Hidden bars are themed as well, since ShowBar does not apply the theme when it shows one
  // later.
  FDataFilter->ApplyTheme();
  FDisplayFilter->ApplyTheme();
  FSort->ApplyTheme();
}
