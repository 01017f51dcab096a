// The workspace window: the object list, its filter, search, sort and selection.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

// --- Object list -----------------------------------------------------------------------------

void TChartsWorkspaceDesignForm::FreeObjectList()
{
  while (!FObjectList.isEmpty())
    delete FObjectList.takeLast();
}

TChartsListViewColumnTypeSet TChartsWorkspaceDesignForm::ObtainWorkspaceViewFilterMask() const
{
  if (FWorkspaceShowAllButton->isChecked())
    return ColumnTypeBit(lctChart) | ColumnTypeBit(lctDashboard) | ColumnTypeBit(lctUnknown) |
           ColumnTypeBit(lctMutliType);
  TChartsListViewColumnTypeSet mask = 0;
  int down = 0;
  const std::pair<QToolButton*, TChartsListViewColumnType> buttons[] = {
    {FWorkspaceShowDataSourceButton, lctDataSource},
    {FWorkspaceShowChartButton, lctChart},
    {FWorkspaceShowDashboardButton, lctDashboard},
    {FWorkspaceShowParameterButton, lctParameter},
  };
  for (const auto& [button, type] : buttons)
    if (button->isChecked()) {
      mask |= ColumnTypeBit(type);
      ++down;
    }
  if (down >= 2)
    mask |= ColumnTypeBit(lctMutliType);
  return mask;
}

void TChartsWorkspaceDesignForm::FilterButtonClick(QToolButton* button)
{
  if (button == FWorkspaceShowAllButton) {
    if (!button->isChecked()) {
      button->setChecked(true);
      return;
    }
    for (QToolButton* other : {FWorkspaceShowDataSourceButton, FWorkspaceShowChartButton, FWorkspaceShowDashboardButton,
                               FWorkspaceShowParameterButton})
      other->setChecked(false);
  } else {
    FWorkspaceShowAllButton->setChecked(false);
    if (!ObtainWorkspaceViewFilterMask())
      FWorkspaceShowAllButton->setChecked(true);
  }
  RebuildListColumns();
  RefreshObjectList();
}

void TChartsWorkspaceDesignForm::RebuildListColumns()
{
  for (TChartsLvMainColumnItem& item : FLvMainColumnItems) {
    const int section = FListModel->SectionOf(item.FLvMainColumn);
    if (section >= 0)
      item.FWidth_100 = int(lvMain->header()->sectionSize(section) / ScalingFactor());
    item.FShow = false;
  }
  const QList<TChartsListViewColumn> columns = ColumnsForMask(FLvMainColumnItems, ObtainWorkspaceViewFilterMask());
  for (TChartsLvMainColumnItem& item : FLvMainColumnItems)
    item.FShow = columns.contains(item.FLvMainColumn);
  FListModel->SetContent(FListModel->Rows(), columns, FLvMainColumnItems);
  for (int section = 0; section < columns.size(); ++section)
    for (const TChartsLvMainColumnItem& item : FLvMainColumnItems)
      if (item.FLvMainColumn == columns[section])
        lvMain->header()->resizeSection(section, GetScaledValue(item.FWidth_100));
}

void TChartsWorkspaceDesignForm::RefreshObjectList()
{
  // The model's rows hold the previous wrappers until it has moved to the new ones.
  const QList<TCMChartsObject*> previous = std::exchange(FObjectList, {});
  const TDeverirHandle service = FCSFormHandle;
  if (service) {
    const bool all = FWorkspaceShowAllButton->isChecked();
    const auto append = [this, service](TCMChartsObject* object, TDeverirHandle handle) {
      object->setCCHandle(handle);
      object->FCompatibleState_Cache = CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(service, handle);
      object->FIncompatibleError_Cache =
        CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(service, handle);
      {
        TCMReadAccess access(*object);
        object->fetchProperties();
      }
      FObjectList.append(object);
    };
    if (all || FWorkspaceShowChartButton->isChecked())
      for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service); ++i)
        append(new TCMChartsChart, CCDeverir->chartsWorkspaceFormObtainChart(service, i));
    if (all || FWorkspaceShowDashboardButton->isChecked())
      for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(service); ++i)
        append(new TCMChartsDashboard, CCDeverir->chartsWorkspaceFormObtainDashboard(service, i));
  }
  // The search compares names with the letters a to z made upper case, nothing else.
  const auto upperAscii = [](QString text) {
    for (QChar& c : text)
      if (c >= u'a' && c <= u'z')
        c = QChar(c.unicode() - u'a' + u'A');
    return text;
  };
  const QString search = upperAscii(beSearch->text());
  if (!search.isEmpty())
    for (qsizetype i = FObjectList.size() - 1; i >= 0; --i)
      if (!upperAscii(FObjectList[i]->FName_Cache).contains(search))
        delete FObjectList.takeAt(i);
  FillViews();
  qDeleteAll(previous);
  if (!FObjectList.isEmpty())
    plGuideline->hide();
  // A list filled anew reports no change of selection, yet the wrappers the pane showed are gone:
  // the pane follows what is selected now (the workspace itself when nothing is).
  ViewSelectItem();
}

void TChartsWorkspaceDesignForm::FillViews() { ViewSort(); }

void TChartsWorkspaceDesignForm::ViewSort()
{
  const TDeverirHandle selected = ObtainSelectedObjectHandle();
  TChartsListViewColumn column = FColumnSort;
  TSortOrder order = FColumnSortOrder;
  const auto item = std::find_if(FLvMainColumnItems.cbegin(), FLvMainColumnItems.cend(),
                                 [column](const TChartsLvMainColumnItem& i) { return i.FLvMainColumn == column; });
  if (item == FLvMainColumnItems.cend() || !item->FShow) {
    column = lcNone;
    order = sortOrderNone;
  }
  std::stable_sort(FObjectList.begin(), FObjectList.end(), [column, order](TCMChartsObject* a, TCMChartsObject* b) {
    return CompareChartsObjects(a, b, column, order) < 0;
  });
  QList<TChartsObjectRow> rows;
  for (TCMChartsObject* object : std::as_const(FObjectList))
    rows.append({object, ObtainChartsObjectImageIndex(object, FCSFormHandle)});
  FListModel->SetRows(rows);
  const int section = FListModel->SectionOf(FColumnSort);
  lvMain->header()->setSortIndicatorShown(section >= 0 && FColumnSortOrder != sortOrderNone);
  if (section >= 0)
    lvMain->header()->setSortIndicator(section, FColumnSortOrder == sortOrderDescending ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder);
  SelectObjectByHandle(selected);
  UpdateStatusBarText();
}

void TChartsWorkspaceDesignForm::ColumnClicked(TChartsListViewColumn column)
{
  const TBusyCursor busy;
  if (column == FColumnSort && FColumnSortOrder == sortOrderAscending) {
    FColumnSortOrder = sortOrderDescending;
  } else if (column == FColumnSort && FColumnSortOrder == sortOrderDescending) {
    FColumnSort = lcNone;
    FColumnSortOrder = sortOrderNone;
  } else {
    FColumnSort = column;
    FColumnSortOrder = sortOrderAscending;
  }
  ViewSort();
  SaveWorkspaceSortSettings();
}

void TChartsWorkspaceDesignForm::SaveWorkspaceSortSettings()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(ChartsWorkspaceKey, true))
    return;
  registry.WriteString(u"SortColumn"_s, SortColumnText(FColumnSort));
  registry.WriteString(u"SortOrder"_s, SortOrderText(FColumnSortOrder));
}

void TChartsWorkspaceDesignForm::SetSearchText(const QString& text) { beSearch->setText(text); }

void TChartsWorkspaceDesignForm::SearchTimer()
{
  tiSearch.stop();
  const TBusyCursor busy;
  RefreshObjectList();
  SelectObjectByHandle(0);
}

QAbstractItemView* TChartsWorkspaceDesignForm::VisibleView() const
{
  return FGridView->isHidden() ? static_cast<QAbstractItemView*>(lvMain) : FGridView;
}

void TChartsWorkspaceDesignForm::ShowListView(bool focus)
{
  const TDeverirHandle selected = ObtainSelectedObjectHandle();
  Action(TWindowAction::acListView)->setChecked(true);
  Action(TWindowAction::acGridView)->setChecked(false);
  FGridView->hide();
  lvMain->show();
  RefreshObjectList();
  SelectObjectByHandle(selected);
  if (focus)
    lvMain->setFocus();
}

void TChartsWorkspaceDesignForm::ShowGridView(bool focus)
{
  const TDeverirHandle selected = ObtainSelectedObjectHandle();
  Action(TWindowAction::acListView)->setChecked(false);
  Action(TWindowAction::acGridView)->setChecked(true);
  lvMain->hide();
  FGridView->show();
  RefreshObjectList();
  SelectObjectByHandle(selected);
  if (focus)
    FGridView->setFocus();
}

TDeverirHandle TChartsWorkspaceDesignForm::ObtainSelectedObjectHandle() const
{
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  if (rows.isEmpty())
    return 0;
  return rows.first().data(TChartsObjectListModel::HandleRole).value<quint64>();
}

void TChartsWorkspaceDesignForm::SelectObjectByHandle(TDeverirHandle handle)
{
  QItemSelectionModel* selection = lvMain->selectionModel();
  selection->clear();
  if (!handle)
    return;
  const QList<TChartsObjectRow>& rows = FListModel->Rows();
  for (int row = 0; row < rows.size(); ++row)
    if (rows[row].Object->CCHandle() == handle) {
      const QModelIndex index = FListModel->index(row, 0);
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      VisibleView()->scrollTo(index);
      return;
    }
}

void TChartsWorkspaceDesignForm::RemoveObjectFromList(TDeverirHandle handle)
{
  if (!handle)
    return;
  for (qsizetype i = 0; i < FObjectList.size(); ++i)
    if (FObjectList[i]->CCHandle() == handle) {
      const std::unique_ptr<TCMChartsObject> object(FObjectList.takeAt(i));
      // Relays the removal of its row while the wrapper still lives.
      ViewSort();
      return;
    }
}

void TChartsWorkspaceDesignForm::UpdateStatusBarText()
{
  const qsizetype selected = lvMain->selectionModel()->selectedRows().size();
  // Written also while the start page still shows: the list is filled before the view appears.
  laStatus->setText(
    ObjectListStatusText(int(selected), CountObjectsByKind(FObjectList),
                         {FWorkspaceShowAllButton->isChecked(), FWorkspaceShowDataSourceButton->isChecked(),
                          FWorkspaceShowChartButton->isChecked(), FWorkspaceShowDashboardButton->isChecked(),
                          FWorkspaceShowParameterButton->isChecked()}));
}

void TChartsWorkspaceDesignForm::OpenSelectedObject()
{
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  if (rows.size() != 1)
    return;
  TCMChartsObject* object = FListModel->Rows().value(rows.first().row()).Object;
  if (dynamic_cast<TCMChartsChart*>(object))
    OpenChartObject(object->CCHandle());
  else if (dynamic_cast<TCMChartsDashboard*>(object))
    OpenDashboardObject(object->CCHandle());
}
