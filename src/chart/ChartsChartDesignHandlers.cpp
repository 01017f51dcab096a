// The chart designer's notification handlers. Each runs on the posting thread, where it only
// copies what it needs, and queues a body that runs on the main thread while the tab lives.
#include "chart/ChartsChartDesign.h"

#include "chart/ChartsFieldTree.h"
#include "chart/CollectionFrameMetricHost.h"

#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/VFView.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMObjectNotificationInfo.h"
#include "model/CONotificationCenter.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QComboBox>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t CompatibleStatePartiallyIncompatible = 1;
constexpr int32_t ValidityKindDataSource = 0;
constexpr int32_t ValidityKindMetrics = 7;

} // namespace

void TChartsChartDesignForm::OnChartsDataSourceBeginOperation(void*, const QString&, TDeverirHandle, void*, void*) {}

void TChartsChartDesignForm::OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle subject,
                                                            void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  QueueWhileAlive([subject](TChartsChartDesignForm* form) {
    // Only the end of an operation of the data source the tab shows: its fields may have changed.
    if (form->ObtainDataSourceHandle() != subject)
      return;
    form->FDataSourceList->ShowValidity(subject);
    form->vtFields->Fetch(form->FWorkspaceDesignFormHandle, subject);
    form->RefreshAndValidateFilterSortFrame();
  });
}

void TChartsChartDesignForm::OnChartsDataSourceModeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueWhileAlive([](TChartsChartDesignForm* form) {
    form->FDataSourceList->Rebuild();
    form->UpdateRefreshOffer();
    form->RefreshGeneralInfo();
  });
}

void TChartsChartDesignForm::OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const TObjectNotificationInfo info = ReadObjectNotificationInfo(ccUserInfo);
  QueueWhileAlive([info](TChartsChartDesignForm* form) {
    if (info.Kind == ObjectKindDataSource) {
      form->FDataSourceList->Rebuild();
    } else if (info.Kind == ObjectKindChart && info.Object == form->FChartHandle) {
      form->BuildTitleCaption();
      form->FStatusCap.clear();
      form->RefreshCaption();
      form->RefreshHeaderInfo();
    }
  });
}

void TChartsChartDesignForm::OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo || ReadObjectNotificationInfo(ccUserInfo).Kind != ObjectKindDataSource)
    return;
  QueueWhileAlive([](TChartsChartDesignForm* form) { form->FDataSourceList->Rebuild(); });
}

void TChartsChartDesignForm::OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo || ReadObjectNotificationInfo(ccUserInfo).Kind != ObjectKindDataSource)
    return;
  const TDeverirHandle deleted = ReadObjectNotificationInfo(ccUserInfo).Object;
  QueueWhileAlive([deleted](TChartsChartDesignForm* form) {
    const TDeverirHandle shown = form->ObtainDataSourceHandle();
    form->FDataSourceList->Rebuild();
    // The fields of a data source that went are no longer offered.
    if (!shown || shown == deleted)
      form->vtFields->Fetch(form->FWorkspaceDesignFormHandle, 0);
  });
}

void TChartsChartDesignForm::OnChartsFieldSortTypeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  // The field tree lists the data source's fields again in the order now kept.
  QueueWhileAlive([](TChartsChartDesignForm* form) {
    if (const TDeverirHandle dataSource = form->ObtainDataSourceHandle())
      form->vtFields->Fetch(form->FWorkspaceDesignFormHandle, dataSource);
  });
}

void TChartsChartDesignForm::OnChartsChartMetricChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueWhileAlive([](TChartsChartDesignForm* form) {
    form->FMetricHost->RefreshMetricChips();
    // The display filter and sort bars offer the chart's fields.
    form->RefreshFilterSortFieldLists();
  });
}

void TChartsChartDesignForm::OnChartsChartTypeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  int chartType = 0;
  {
    TCMChartsChart chart;
    chart.setCCHandle(FChartHandle);
    const TCMReadAccess access(chart);
    chartType = chart.ChartType();
  }
  QueueWhileAlive([chartType](TChartsChartDesignForm* form) {
    form->plClient->setUpdatesEnabled(false);
    form->FChartTypeStrip->ShowType(chartType);
    form->FMetricHost->RefreshMetricFrame();
    // The bars offer the fields of the new type's metrics and are checked against them.
    form->RefreshAndValidateFilterSortFrame();
    // A treemap has no sort: its toggle is released and disabled.
    if (chartType == ChartTypeTreemap)
      form->FInfoStatusPanel->ShowSort(false);
    form->FInfoStatusPanel->EnableSort(chartType != ChartTypeTreemap);
    form->RefreshHeaderInfo();
    form->RefreshGeneralInfo();
    form->plClient->setUpdatesEnabled(true);
    if (form->FVFView)
      form->FVFView->update();
  });
}

void TChartsChartDesignForm::OnChartsChartDataSourceChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                            void*)
{
  TDeverirHandle dataSource = 0;
  if (ccUserInfo)
    std::memcpy(&dataSource, ccUserInfo, sizeof(dataSource));
  QueueWhileAlive([dataSource](TChartsChartDesignForm* form) {
    const TDeverirHandle previous = form->ObtainDataSourceHandle();
    form->FDataSourceList->Select(dataSource);
    if (previous && CONotificationCenter) {
      CONotificationCenter->removeAllObserver(form, u"ChartsDataSourceBeginOperation"_s, previous);
      CONotificationCenter->removeAllObserver(form, u"ChartsDataSourceEndOperation"_s, previous);
    }
    form->RegisterDataSourceObservers(dataSource);
    form->RefreshFilterSortFieldLists();
    form->vtFields->Fetch(form->FWorkspaceDesignFormHandle, dataSource);
  });
}

void TChartsChartDesignForm::OnChartsChartDataFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  const auto rows = uint32_t(reinterpret_cast<uintptr_t>(ccUserInfo));
  QueueWhileAlive([rows](TChartsChartDesignForm* form) { form->FNoticeBars->ShowNoData(rows == 0); });
}

void TChartsChartDesignForm::OnChartsChartCompatibleStateChanged(void*, const QString&, TDeverirHandle,
                                                                 void* ccUserInfo, void*)
{
  const auto state = int32_t(reinterpret_cast<intptr_t>(ccUserInfo));
  QueueWhileAlive([state](TChartsChartDesignForm* form) {
    form->FNoticeBars->ShowIncompatible(state == CompatibleStatePartiallyIncompatible);
  });
}

void TChartsChartDesignForm::OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  if (!ccUserInfo)
    return;
  // The record: the validity kind, the vector of affected objects, the vector of affected fields.
  const auto* bytes = static_cast<const std::byte*>(ccUserInfo);
  int32_t kind = 0;
  TDeverirHandle objects = 0, fieldNames = 0;
  std::memcpy(&kind, bytes, sizeof(kind));
  std::memcpy(&objects, bytes + 8, sizeof(objects));
  std::memcpy(&fieldNames, bytes + 16, sizeof(fieldNames));
  const std::optional<TChartsChartCriteriaBars::TCriteria> criteria =
    TChartsChartCriteriaBars::CriteriaOfValidityKind(kind);
  TChartsChartCriteriaBars::TValidity validity;
  PourPtrVector(objects, validity.Objects);
  if (criteria) {
    validity = TChartsChartCriteriaBars::ObtainCriteriaValidity(FWorkspaceDesignFormHandle, FChartHandle, *criteria,
                                                                validity.Objects, fieldNames);
  }
  QueueWhileAlive([kind, criteria, validity](TChartsChartDesignForm* form) {
    form->RefreshHeaderInfo();
    if (criteria)
      form->FCriteriaBars->ShowValidity(*criteria, validity);
    else if (kind == ValidityKindDataSource && !validity.Objects.isEmpty())
      form->FDataSourceList->ShowValidity(validity.Objects.first());
    else if (kind == ValidityKindMetrics)
      form->FMetricHost->RefreshMetricChips();
  });
}

void TChartsChartDesignForm::OnChartsObjectDirtyStatusChanged(void*, const QString&, TDeverirHandle subject, void*,
                                                              void*)
{
  QueueWhileAlive([subject](TChartsChartDesignForm* form) {
    if (subject == form->FChartHandle) {
      form->UpdatePendingStatus();
      return;
    }
    const std::unique_ptr<TCMBase> object{CreateCMBaseForHandle(subject)};
    auto* typed = dynamic_cast<TCMObject*>(object.get());
    if (typed && typed->GetObjectType() == TCMObjectType::ChartsDataSource)
      form->FDataSourceList->Refresh();
  });
}

// The criteria are the chart's own data filter, display filter or sort, or any criteria of the
// chart; criteria of other objects reach the tab too and change nothing here. The chart's own
// (an apply, its undo or redo, a discard) binds the bars again; a bar shows when asked (its
// toggle does nothing while it is hidden), and the pending state follows.
void TChartsChartDesignForm::OnChartsSQLCriteriaChanged(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                        void*)
{
  const bool show = ccUserInfo && *static_cast<const uint8_t*>(ccUserInfo) != 0;
  TDeverirHandle filters = 0, havingFilters = 0, sorts = 0;
  {
    TCMChartsChart chart;
    chart.setCCHandle(FChartHandle);
    const TCMReadAccess access(chart);
    filters = chart.Filters();
    havingFilters = chart.HavingFilters();
    sorts = chart.Sorts();
  }
  QueueWhileAlive([subject, show, filters, havingFilters, sorts](TChartsChartDesignForm* form) {
    if (!subject)
      return;
    if (subject == filters && show)
      form->FInfoStatusPanel->ShowDataFilter(true);
    else if (subject == havingFilters && show)
      form->FInfoStatusPanel->ShowDisplayFilter(true);
    else if (subject == sorts && show)
      form->FInfoStatusPanel->ShowSort(true);
    if (subject == form->FChartHandle)
      form->RefreshAndValidateFilterSortFrame();
    else if (subject == filters || subject == havingFilters || subject == sorts)
      form->UpdatePendingStatus();
  });
}
