/*
 * Lists a workspace's data sources in a combo box, keeps the chart's one selected and hands the
 * user's pick to the core library. Fill reads the sources and the chart's current one afresh;
 * Rebuild and Refresh build on it. A pick goes through Choose to a worker thread and back to the
 * main thread, where the list is filled again from what the chart then holds. No field keeps the
 * selection: whoever needs it asks Current for the selected item's handle.
 */
#include "chart/ChartsChartDataSourceList.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "theme/NotificationBar.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

TChartsChartDataSourceList::TChartsChartDataSourceList(TChartsChartDataSourceListHost& host, QWidget* parent)
    : QObject(parent), FHost(host)
{
  FPanel = NewNamedPanel(parent, u"plDataSource"_s);
  FPanel->setFixedHeight(58);
  auto* row = new QHBoxLayout(FPanel);
  FLabel = new QLabel(FPanel);
  QFont bold = FLabel->font();
  bold.setBold(true);
  FLabel->setFont(bold);
  FInvalidMark = new QLabel(FPanel);
  FInvalidMark->setFixedSize(20, 20);
  FInvalidMark->setPixmap(TNotificationBar::CollectionImage(TNotificationBar::iiError, FPanel));
  FInvalidMark->hide();
  FList = new QComboBox(FPanel);
  FList->setObjectName(u"cbDataSource"_s);
  // Only the user's choice changes the chart: the lists refilled here select without a signal.
  connect(FList, &QComboBox::activated, this, [this] { Choose(); });
  FDesignButton = new QToolButton(FPanel);
  FDesignButton->setObjectName(u"btDesignDataSource"_s);
  FDesignButton->setFixedSize(24, 24);
  FDesignButton->setAutoRaise(true);
  FDesignButton->setEnabled(false);
  connect(FDesignButton, &QToolButton::clicked, this, [this] {
    if (const TDeverirHandle dataSource = Current())
      emit DesignRequested(dataSource);
  });
  row->addWidget(FLabel);
  row->addWidget(FInvalidMark);
  row->addWidget(FList, 1);
  row->addWidget(FDesignButton);
}

TDeverirHandle TChartsChartDataSourceList::Current() const
{
  const int index = FList->currentIndex();
  // Zero stands for no selection: the combo box then has index -1 and no item data to read.
  return index < 0 ? 0 : FList->itemData(index).value<TDeverirHandle>();
}

TDeverirHandle TChartsChartDataSourceList::Fill(bool markPending)
{
  const TDeverirHandle service = FHost.DataSourceListService();
  const QSignalBlocker blocker(FList);
  FList->clear();
  QList<QPair<QString, TDeverirHandle>> entries;
  const int32_t count = CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, false);
  // A source that comes back as zero is skipped, so the list can hold fewer entries than count.
  for (int32_t index = 0; index < count; ++index)
    if (const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(service, index, false)) {
      QString name = CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, source);
      // "Orders (Sales)" becomes "Orders (Sales, Pending)"; a name without a closing bracket
      // gets one of its own.
      if (markPending && CCDeverir->chartsWorkspaceFormHasPendingChangesToApply(service, source))
        name = name.endsWith(u')') ? name.chopped(1) + u", "_s + Translate(u"Pending"_s) + u")"_s
                                   : name + u" ("_s + Translate(u"Pending"_s) + u")"_s;
      entries.append({name, source});
    }
  // Numeric mode compares runs of digits as numbers, so "Sales 2" comes before "Sales 10". Names
  // that compare equal keep the order the core library gave them, and a pending mark is already
  // part of the name compared.
  QCollator natural;
  natural.setNumericMode(true);
  std::stable_sort(entries.begin(), entries.end(),
                   [&natural](const auto& a, const auto& b) { return natural.compare(a.first, b.first) < 0; });
  for (const auto& [name, source] : entries)
    FList->addItem(name, QVariant::fromValue<TDeverirHandle>(source));
  // Adding the first item to an empty combo box selects it, so the selection is cleared here;
  // otherwise a chart without a data source would appear to use the first one listed.
  FList->setCurrentIndex(-1);
  const TDeverirHandle current = CCDeverir->chartsWorkspaceFormObtainChartDataSource(service, FHost.DataSourceListChart());
  const int index = current ? FList->findData(QVariant::fromValue<TDeverirHandle>(current)) : -1;
  if (index < 0)
    return 0;
  FList->setCurrentIndex(index);
  return current;
}

void TChartsChartDataSourceList::Rebuild()
{
  const TDeverirHandle current = Fill(false);
  if (!current)
    return;
  FDesignButton->setEnabled(true);
  ShowValidity(current);
}

void TChartsChartDataSourceList::Refresh() { Fill(true); }

void TChartsChartDataSourceList::Select(TDeverirHandle dataSource)
{
  // A handle the list does not hold gives index -1 and so clears the selection. Setting the index
  // in code does not emit activated, so this does not lead back into Choose.
  FList->setCurrentIndex(FList->findData(QVariant::fromValue<TDeverirHandle>(dataSource)));
  ShowValidity(dataSource);
}

void TChartsChartDataSourceList::Choose()
{
  const TDeverirHandle dataSource = Current();
  if (!dataSource)
    return;
  emit Choosing(dataSource);
  // The core library reads the new source's fields and tells "ChartsChartDataSourceChanged",
  // whose handler selects it; the list shows what the chart has then.
  const TDeverirHandle service = FHost.DataSourceListService();
  // Service, chart and form identity are read on the main thread and copied into the worker's
  // closure, which then needs neither the host nor the widgets.
  const TDeverirHandle chart = FHost.DataSourceListChart();
  const uint32_t formID = FHost.DataSourceListFormID();
  DeverirThreadCenter->StartThread([list = this, formID, service, chart, dataSource] {
    CCDeverir->chartsWorkspaceFormSetChartDataSource(service, chart, dataSource);
    DeverirThreadCenter->Queue([list, formID, dataSource] {
      // The form may have closed while the worker ran, and the raw list pointer cannot tell, so
      // the identity is checked before list is touched.
      if (!IsFormIDAlive(formID))
        return;
      list->Refresh();
      // Current is read after the refill. If B was chosen but the chart stays on A, this emits
      // Chose(B, A); if the list does not hold the chart's source, the second value is zero.
      emit list->Chose(dataSource, list->Current());
    });
  });
}

void TChartsChartDataSourceList::ShowValidity(TDeverirHandle dataSource)
{
  if (!dataSource)
    return;
  const TDeverirHandle service = FHost.DataSourceListService();
  const bool valid = CCDeverir->chartsWorkspaceFormObtainIsValid(service, dataSource);
  FInvalidMark->setVisible(!valid);
  FInvalidMark->setToolTip(valid ? QString()
                                 : CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(service, dataSource));
}

void TChartsChartDataSourceList::SetEnabled(bool enabled)
{
  FList->setEnabled(enabled);
  FDesignButton->setEnabled(enabled && Current() != 0);
}

void TChartsChartDataSourceList::UpdateDesignButton() { FDesignButton->setEnabled(Current() != 0); }

void TChartsChartDataSourceList::SetLocalization() { FLabel->setText(Translate(u"Data Source"_s)); }
