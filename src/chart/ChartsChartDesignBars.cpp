// The chart designer's data filter, display filter and sort bars under the header strip: their
// field and value lists, the chart's lists they edit, the validity and pending state of each, and
// the chart's Apply and Discard. This program keeps the bars' panel and toggles hidden; the panes
// open through ShowDataFilterPane, ShowDisplayFilterPane and ShowSortPane.
#include "chart/ChartsChartDesign.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "model/CMBase.h"
#include "model/CMChartsChart.h"
#include "model/DeverirRoutinesLibCC.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"
#include "widgets/SortNestedListFrame.h"

#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "ccrecords.h"

using namespace Qt::StringLiterals;

namespace {

// The list of filter criteria, with the dynamic date-time and custom expression ones.

// What both filter bars ask of the chart: whether a typed value suits its field and the value in
// the form the chart's read uses (a date typed in the user's locale as yyyy-MM-dd), sample values
// (for the data filter the distinct values of the chart's data source; the display filter's
// aggregated values have none), followed by the identifiers of the workspace's parameters, which
// a filter value may name, and the hint of a value that names one.
class TChartFilterHost : public TFilterBuilderHost {
public:
  TChartFilterHost(TDeverirHandle service, TDeverirHandle chart, std::function<TDeverirHandle()> dataSource)
      : FService(service), FChart(chart), FDataSource(std::move(dataSource))
  {
  }

  bool ValidateValue(const QString& fieldName, const QString& value, bool isListValue) override
  {
    return CCDeverir->chartsWorkspaceFormIsValidDisplayData(FService, FChart, fieldName, value, isListValue);
  }

  QString ConvertToRawValue(const QString& fieldName, const QString& value) override
  {
    return CCDeverir->chartsWorkspaceFormConvertToRawData(FService, FChart, fieldName, value);
  }

  std::function<QStringList()> SampleValueFetcher(const QString& fieldName) override
  {
    const TDeverirHandle source = FDataSource ? FDataSource() : 0;
    return [service = FService, source, fieldName] {
      QStringList values;
      if (source)
        CCDeverir->obtainFilterSampleValueList(service, source, fieldName, values);
      ObtainParameterIdentifierList(service, values, false, true);
      return values;
    };
  }

  std::function<void()> SampleValueCanceller() override
  {
    return [service = FService] { CCDeverir->cancelFilterSampleValueList(service); };
  }

  QString ObtainHint(const QString& text, bool inValueList) override
  {
    return CCDeverir->chartsWorkspaceFormObtainFilterHint(FService, FDataSource ? FDataSource() : 0, text, inValueList);
  }

private:
  const TDeverirHandle FService;
  const TDeverirHandle FChart;
  const std::function<TDeverirHandle()> FDataSource;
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
  QStringList fields, messages;
  QList<bool> warnings;
  for (const TNestedListRow* row : list->DisplayRows()) {
    const QString field = static_cast<const TNode*>(row->DataNode)->FieldName;
    if (field.isEmpty() || fields.contains(field))
      continue;
    fields << field;
    warnings << !offered.contains(field);
    messages << Translate(u"The field \"%1\" does not exist in the data source \"%2\"."_s).arg(field, sourceName);
  }
  list->UpdateFieldWarnings(fields, messages, warnings);
}

} // namespace

TFilterNestedListFrame* TChartsChartDesignForm::DataFilterFrame() const { return FDataFilterNestedListFrame; }
TFilterNestedListFrame* TChartsChartDesignForm::DisplayFilterFrame() const { return FDisplayFilterNestedListFrame; }
TSortNestedListFrame* TChartsChartDesignForm::SortFrame() const { return FSortNestedListFrame; }

void TChartsChartDesignForm::CreateFilterSortBars()
{
  auto* layout = new QVBoxLayout(plFilter);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const auto makeFilterBar = [&](const QString& name, TFilterMode mode, TChartCriteria criteria) {
    auto* bar = new TFilterNestedListFrame(plFilter);
    bar->setObjectName(name);
    bar->ParentFormID = FormID();
    bar->SetFilterMode(mode);
    connect(bar, &TFilterNestedListFrame::FilterFrameChanged, this, [this, criteria] { BarChanged(criteria); });
    layout->addWidget(bar);
    bar->hide();
    return bar;
  };
  FDataFilterNestedListFrame = makeFilterBar(u"FDataFilterNestedListFrame"_s, fmChartsDataFilter, ccDataFilter);
  FDisplayFilterNestedListFrame =
    makeFilterBar(u"FDisplayFilterNestedListFrame"_s, fmChartsDisplayFilter, ccDisplayFilter);
  FSortNestedListFrame = new TSortNestedListFrame(plFilter);
  FSortNestedListFrame->setObjectName(u"FSortNestedListFrame"_s);
  FSortNestedListFrame->SetParentFormID(FormID());
  FSortNestedListFrame->SetSortMode(smCharts);
  connect(FSortNestedListFrame, &TSortNestedListFrame::SortFrameChanged, this, [this] { BarChanged(ccSort); });
  layout->addWidget(FSortNestedListFrame);
  FSortNestedListFrame->hide();
}

// Once the chart and its form service are known: the filter bars' host and the bars' set-up.
void TChartsChartDesignForm::PrepareFilterSortBars()
{
  FDataFilterHost = std::make_unique<TChartFilterHost>(FWorkspaceDesignFormHandle, FChartHandle,
                                                       [this] { return ObtainDataSourceHandle(); });
  FDisplayFilterHost = std::make_unique<TChartFilterHost>(FWorkspaceDesignFormHandle, FChartHandle, nullptr);
  FDataFilterNestedListFrame->SetHost(FDataFilterHost.get());
  FDisplayFilterNestedListFrame->SetHost(FDisplayFilterHost.get());
  // The value editors offer "Show Parameters Only", with the one-time hint at the box.
  for (TFilterNestedListFrame* bar : {FDataFilterNestedListFrame, FDisplayFilterNestedListFrame})
    SetupParameterValueFilter(*bar, FWorkspaceDesignFormHandle, FHost ? FHost->HintPopoverManager() : nullptr);
  FDataFilterNestedListFrame->SetupControls();
  FDisplayFilterNestedListFrame->SetupControls();
  FInfoStatusPanel->OnApply = [this](QObject*) { ApplyChanges(); };
  FInfoStatusPanel->OnDiscard = [this](QObject*) { DiscardPendingChanges(); };
  FInfoStatusPanel->UpdatePendingApplyStatus(QString(), false, false);
}

void TChartsChartDesignForm::FetchFilterCriteria()
{
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID] {
    ObtainFilterChoiceListsForThread(formID, TFilterChoiceLists::DynamicDates, [this] {
      return QList<TFilterNestedListFrame*>{FDataFilterNestedListFrame, FDisplayFilterNestedListFrame};
    });
  });
}

void TChartsChartDesignForm::RefreshFilterSortFieldLists()
{
  btDesignDataSource->setEnabled(ObtainDataSourceHandle() != 0);
  // With no data source the bars keep the lists they have.
  if (!ObtainDataSourceHandle())
    return;
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const TDeverirHandle dataSource = ObtainDataSourceHandle();
  DeverirThreadCenter->StartThread([this, formID, service, chart, dataSource] {
    const QString sourceName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, dataSource);
    const TStringItems dataFields = CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartFilters(service, chart);
    const TStringItems displayFields =
      CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(service, chart);
    QStringList sortSubInfos, aggregateSubInfos;
    TStringItems sortFields = CCDeverir->chartsWorkspaceFormObtainAllFieldsForChartSorts(service, chart, sortSubInfos);
    sortFields += CCDeverir->chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(service, chart, aggregateSubInfos);
    sortSubInfos += aggregateSubInfos;
    DeverirThreadCenter->Queue([this, formID, sourceName, dataFields, displayFields, sortFields, sortSubInfos] {
      if (!IsFormIDAlive(formID))
        return;
      FDataFilterNestedListFrame->SetFieldNameList(FilterChoicesOf(dataFields), true);
      FDisplayFilterNestedListFrame->SetFieldNameList(FilterChoicesOf(displayFields), true);
      FSortNestedListFrame->SetFieldList(NamesOf(sortFields), true, sortSubInfos);
      // Without the source's fields (they could not be read) the data filter's rows stay unmarked.
      if (!dataFields.isEmpty())
        MarkMissingFields<TFilterNestedListDataNode>(FDataFilterNestedListFrame->FilterList(), NamesOf(dataFields), sourceName);
      MarkMissingFields<TFilterNestedListDataNode>(FDisplayFilterNestedListFrame->FilterList(), NamesOf(displayFields), sourceName);
      MarkMissingFields<TSortNestedListDataNode>(FSortNestedListFrame->SortList(), NamesOf(sortFields), sourceName);
    });
  });
}

void TChartsChartDesignForm::RefreshAndValidateFilterSortFrame()
{
  RefreshFilterSortFieldLists();
  TDeverirHandle filters = 0, havingFilters = 0, sorts = 0;
  {
    const TCMReadAccess access(*FChart);
    filters = FChart->Filters();
    havingFilters = FChart->HavingFilters();
    sorts = FChart->Sorts();
  }
  FDataFilterNestedListFrame->PrepareShow(filters);
  FDisplayFilterNestedListFrame->PrepareShow(havingFilters);
  FSortNestedListFrame->PrepareShow(sorts);
  const QList<QWidget*> bars{FDataFilterNestedListFrame, FDisplayFilterNestedListFrame, FSortNestedListFrame};
  for (QWidget* bar : bars)
    bar->setEnabled(false);
  UpdateCriteriaStatus({true, true, true}, [bars] {
    for (QWidget* bar : bars)
      bar->setEnabled(true);
  });
}

void TChartsChartDesignForm::BarChanged(TChartCriteria criteria)
{
  // The rows go into the chart's list on this thread, before the check reads it.
  switch (criteria) {
  case ccDataFilter:
    FDataFilterNestedListFrame->SaveFilters(false);
    CCDeverir->chartsWorkspaceFormChartSaveFilters(FWorkspaceDesignFormHandle, FChartHandle);
    break;
  case ccDisplayFilter:
    FDisplayFilterNestedListFrame->SaveFilters(false);
    CCDeverir->chartsWorkspaceFormChartSaveHavingFilters(FWorkspaceDesignFormHandle, FChartHandle);
    break;
  default:
    FSortNestedListFrame->SaveSorts(false);
    CCDeverir->chartsWorkspaceFormChartSaveSorts(FWorkspaceDesignFormHandle, FChartHandle);
    break;
  }
  TCriteriaFlags flags{};
  flags[criteria] = true;
  UpdateCriteriaStatus(flags);
}

std::optional<TChartsChartDesignForm::TChartCriteria> TChartsChartDesignForm::CriteriaOfValidityKind(int32_t kind)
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
    return std::nullopt;
  }
}

TChartsChartDesignForm::TCriteriaValidity
TChartsChartDesignForm::ObtainCriteriaValidity(TDeverirHandle service, TDeverirHandle chart, TChartCriteria criteria,
                                               const QList<TDeverirHandle>& objects, TDeverirHandle fieldNames)
{
  TDeverirHandle list = 0;
  {
    TCMChartsChart wrapper;
    wrapper.setCCHandle(chart);
    const TCMReadAccess access(wrapper);
    list = criteria == ccDataFilter      ? wrapper.Filters()
           : criteria == ccDisplayFilter ? wrapper.HavingFilters()
                                         : wrapper.Sorts();
  }
  TCriteriaValidity validity;
  validity.Valid = list && CCDeverir->chartsWorkspaceFormObtainIsValid(service, list);
  validity.Objects = objects;
  PourStrVector(fieldNames, validity.FieldNames, TCCNilText::Empty);
  for (const TDeverirHandle object : objects) {
    validity.Messages << CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(service, object);
    validity.Warnings << !CCDeverir->chartsWorkspaceFormObtainIsValid(service, object);
  }
  return validity;
}

// The bar of the criteria marks the rows of the affected fields at once, and the strip's toggle
// follows the list's validity.
void TChartsChartDesignForm::ShowCriteriaValidity(TChartCriteria criteria, const TCriteriaValidity& validity)
{
  FCriteriaValid[criteria] = validity.Valid;
  UpdatePendingStatus();
  switch (criteria) {
  case ccDataFilter:
    FDataFilterNestedListFrame->FilterList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages,
                                                                  validity.Warnings);
    break;
  case ccDisplayFilter:
    FDisplayFilterNestedListFrame->FilterList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages,
                                                                     validity.Warnings);
    break;
  default:
    FSortNestedListFrame->SortList()->UpdateFieldWarnings(validity.FieldNames, validity.Messages, validity.Warnings);
    break;
  }
}

void TChartsChartDesignForm::UpdateCriteriaStatus(TCriteriaFlags flags, std::function<void()> done)
{
  if (std::none_of(flags.begin(), flags.end(), [](bool flag) { return flag; }))
    return;
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DeverirThreadCenter->StartThread([this, formID, service, chart, flags, done = std::move(done)] {
    TCMChartsChart wrapper;
    wrapper.setCCHandle(chart);
    std::array<TDeverirHandle, ccCount> lists{};
    {
      const TCMReadAccess access(wrapper);
      lists[ccDataFilter] = wrapper.Filters();
      lists[ccDisplayFilter] = wrapper.HavingFilters();
      lists[ccSort] = wrapper.Sorts();
    }
    const TCriteriaListsStatus status = ObtainCriteriaListsStatus(service, chart, lists, flags);
    DeverirThreadCenter->Queue([this, formID, flags, status, done] {
      if (!IsFormIDAlive(formID))
        return;
      for (int i = 0; i < ccCount; ++i)
        if (flags[i])
          FCriteriaValid[i] = status.Valid[i];
      if (flags[ccDataFilter])
        FDataFilterNestedListFrame->SetPendingChanges(status.Pending[ccDataFilter]);
      if (flags[ccDisplayFilter])
        FDisplayFilterNestedListFrame->SetPendingChanges(status.Pending[ccDisplayFilter]);
      if (flags[ccSort])
        FSortNestedListFrame->SetPendingChanges(status.Pending[ccSort]);
      UpdatePendingStatus();
      if (done)
        done();
    });
  });
}

void TChartsChartDesignForm::UpdateInfoStatusToolBarStates(bool hasToApply)
{
  // Invalid wins over edited, edited over applied; an empty bar shows nothing.
  const auto state = [hasToApply](bool valid, bool pending, bool effective, TChartsInfoToolBarState invalid,
                                  TChartsInfoToolBarState edited,
                                  TChartsInfoToolBarState applied) -> TChartsInfoToolBarStates {
    if (!valid)
      return ToolBarState(invalid);
    if (hasToApply && pending)
      return ToolBarState(edited);
    return effective ? ToolBarState(applied) : 0;
  };
  const auto filtered = [](TFilterNestedListFrame* bar) { return !bar->IsEmpty() && bar->Filtered(); };
  FInfoStatusPanel->UpdateToolBarStates(
    state(FCriteriaValid[ccDataFilter], FDataFilterNestedListFrame->PendingChanges(),
          filtered(FDataFilterNestedListFrame), tbsInvalidDataFilter, tbsEditedDataFilter, tbsAppliedDataFilter) |
    state(FCriteriaValid[ccDisplayFilter], FDisplayFilterNestedListFrame->PendingChanges(),
          filtered(FDisplayFilterNestedListFrame), tbsInvalidDisplayFilter, tbsEditedDisplayFilter,
          tbsAppliedDisplayFilter) |
    state(FCriteriaValid[ccSort], FSortNestedListFrame->PendingChanges(), FSortNestedListFrame->Sorted(),
          tbsInvalidSort, tbsEditedSort, tbsAppliedSort));
}

// Apply and discard run on a worker with the controls disabled; the bars, the shelves and the
// chart follow from what the core library posts.
void TChartsChartDesignForm::RunPendingCommand(bool apply)
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DisableControls();
  DeverirThreadCenter->StartThread([this, formID, service, chart, apply] {
    if (apply)
      CCDeverir->chartsWorkspaceFormApplyChanges(service, chart);
    else
      CCDeverir->chartsWorkspaceFormDiscardPendingChanges(service, chart);
    DeverirThreadCenter->Queue([this, formID] {
      if (!IsFormIDAlive(formID))
        return;
      EnableControls();
      UpdateCriteriaStatus({true, true, true});
    });
  });
}

void TChartsChartDesignForm::ApplyChanges() { RunPendingCommand(true); }
void TChartsChartDesignForm::DiscardPendingChanges() { RunPendingCommand(false); }

void TChartsChartDesignForm::ShowFilterBar(QWidget* bar, bool show)
{
  plFilter->setUpdatesEnabled(false);
  plFilter->setVisible(show);
  for (QWidget* each : {static_cast<QWidget*>(FDataFilterNestedListFrame),
                        static_cast<QWidget*>(FDisplayFilterNestedListFrame), static_cast<QWidget*>(FSortNestedListFrame)})
    each->setVisible(show && each == bar);
  plFilter->setUpdatesEnabled(true);
}

void TChartsChartDesignForm::ShowDataFilterPane(bool show)
{
  ShowFilterBar(FDataFilterNestedListFrame, show);
  if (show)
    FDataFilterNestedListFrame->FocusFilterFrame();
}

void TChartsChartDesignForm::ShowDisplayFilterPane(bool show)
{
  ShowFilterBar(FDisplayFilterNestedListFrame, show);
  if (show)
    FDisplayFilterNestedListFrame->FocusFilterFrame();
}

void TChartsChartDesignForm::ShowSortPane(bool show)
{
  ShowFilterBar(FSortNestedListFrame, show);
  if (show)
    FSortNestedListFrame->setFocus();
}
