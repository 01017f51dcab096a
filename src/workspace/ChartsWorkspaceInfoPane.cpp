// The workspace window: the information pane that describes what is selected in the object list.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"
#include "model/ChartTypeNames.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "shell/URIShareDialog.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QToolTip>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

// The 64-pixel title image of an object and the overlay of its display status.
struct TTitleImages {
  QString Title;
  QString Overlap;
};

TTitleImages ObtainObjectTitleImages(TCMChartsObject* object, TDeverirHandle service)
{
  TTitleImages images;
  if (object->FCompatibleState_Cache == JsonForwardCompatibleStateFullyIncompatible ||
      dynamic_cast<TCMChartsUnknownObject*>(object))
    images.Title = u"UNKNOWN_64"_s;
  else if (dynamic_cast<TCMChartsDataSource*>(object))
    images.Title = u"DATASOURCE_64"_s;
  else if (auto* chart = dynamic_cast<TCMChartsChart*>(object))
    images.Title = GetChartTypeImageName(chart->FChartType_Cache);
  else if (dynamic_cast<TCMChartsDashboard*>(object))
    images.Title = u"DASHBOARD_64"_s;
  else if (dynamic_cast<TCMChartsParameter*>(object))
    images.Title = u"PARAMETERS_64"_s;
  else
    images.Title = u"CHARTS_64"_s;
  switch (service ? CCDeverir->chartsWorkspaceFormObtainObjectDisplayStatus(service, object->CCHandle()) : 0) {
  case 1:
    images.Overlap = u"ERROR_OVERLAY_64"_s;
    break;
  case 2:
    images.Overlap = u"PENDING_64"_s;
    break;
  default:
    break;
  }
  return images;
}

QTreeView* NewDependencyTree()
{
  auto* tree = new QTreeView;
  tree->setFrameShape(QFrame::NoFrame);
  tree->setHeaderHidden(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setModel(new TChartsRelationTreeModel(tree));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  return tree;
}

// The icon view's items tell their info tip, not the text of a column.
class TGridInfoTips : public QObject {
public:
  explicit TGridInfoTips(QAbstractItemView* view) : QObject(view), FView(view)
  {
    view->viewport()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::ToolTip)
      return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = FView->indexAt(help->pos()).data(TChartsObjectListModel::InfoTipRole).toString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, FView->viewport());
    return true;
  }

private:
  QAbstractItemView* FView;
};

} // namespace

void TChartsWorkspaceDesignForm::CreateInfoPane()
{
  new TGridInfoTips(FGridView);
  auto* layout = new QVBoxLayout(plRight);
  layout->setContentsMargins(0, 0, 0, 0);
  plInfoPageControl = new TInfoPageControlFrame(plRight);
  plInfoPageControl->setObjectName(u"plInfoPageControl"_s);
  layout->addWidget(plInfoPageControl);
  FObjectInfoFrame = new TChartsObjectInfoFrame;
  FObjectInfoFrame->SetParentFormID(FormID());
  FVTUsing = NewDependencyTree();
  FVTUsedBy = NewDependencyTree();
  FDependencyTreeRightClickMenu = new QMenu(this);
  for (QTreeView* tree : {FVTUsing, FVTUsedBy}) {
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
      DependencyTreePopup(tree);
      FDependencyTreeRightClickMenu->popup(tree->viewport()->mapToGlobal(at));
    });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this, tree](const QModelIndex& index) {
      if (const TChartsObjectRelationInfo* info = static_cast<TChartsRelationTreeModel*>(tree->model())->Info(index))
        OpenDependencyRowObject(info->FCMBase);
    });
  }
  FObjectInfoGeneralPane = plInfoPageControl->addPage(FObjectInfoFrame, Translate(u"General"_s), u"INFO_GENERAL"_s,
                                                      u"INFO_GENERAL_SELECTED"_s, true, false);
  FVTUsingInfoPane =
    plInfoPageControl->addPage(FVTUsing, Translate(u"Using"_s), u"INFO_USING"_s, u"INFO_USING_SELECTED"_s, true, true);
  FVTUsedByInfoPane = plInfoPageControl->addPage(FVTUsedBy, Translate(u"Used By"_s), u"INFO_USEDBY"_s,
                                                 u"INFO_USEDBY_SELECTED"_s, true, true);
  FObjectInfoFrame->PrepareShow();
  plInfoPageControl->setActivePage(FObjectInfoGeneralPane);
  FOldActiveInfoPane = FObjectInfoGeneralPane;
  plInfoPageControl->OnPageChanged = [this](TInfoPage* page) { FOldActiveInfoPane = page; };
}

void TChartsWorkspaceDesignForm::ViewSelectItem()
{
  UpdateStatusBarText();
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  // Hiding a page reports the first page as chosen; the user's choice is kept across it.
  TInfoPage* chosen = FOldActiveInfoPane;
  const auto hideRelations = [this] {
    plInfoPageControl->SetPageHidden(FVTUsingInfoPane, true);
    plInfoPageControl->SetPageHidden(FVTUsedByInfoPane, true);
  };
  plInfoPageControl->OnShare = nullptr;
  if (rows.size() > 1) {
    plInfoPageControl->setTitlePanelDetails(
      Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(rows.size())), QString(), u"CHARTS_64"_s,
      QString(), QString(), -1);
    hideRelations();
    FOldActiveInfoPane = chosen;
    FObjectInfoFrame->Clear();
    return;
  }
  TCMChartsObject* object = rows.isEmpty() ? nullptr : FListModel->Rows().value(rows.first().row()).Object;
  if (object) {
    const TTitleImages images = ObtainObjectTitleImages(object, FCSFormHandle);
    plInfoPageControl->setTitlePanelDetails(object->FName_Cache, object->GetObjectTypeString(), images.Title,
                                            images.Overlap, QString(), -1);
    if (FCSFormHandle) {
      object->FPending_Cache =
        CCDeverir->chartsWorkspaceFormObtainPendingObjectWarningMessage(FCSFormHandle, object->CCHandle());
      object->FError_Cache =
        CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(FCSFormHandle, object->CCHandle());
    }
    plInfoPageControl->SetPageHidden(FVTUsingInfoPane, true);
    plInfoPageControl->SetPageHidden(FVTUsedByInfoPane, dynamic_cast<TCMChartsDashboard*>(object) != nullptr);
    FOldActiveInfoPane = chosen;
    plInfoPageControl->setActivePage(FOldActiveInfoPane);
    const QString loading = Translate(u"Loading"_s) + u"..."_s;
    for (TInfoPage* page : {FVTUsingInfoPane, FVTUsedByInfoPane}) {
      page->SetText(loading);
      page->SetControlVisible(false);
    }
    const TDeverirHandle service = FCSFormHandle;
    const TDeverirHandle handle = object->CCHandle();
    if (service)
      DeverirThreadCenter->StartThread(
        [service, handle] { CCDeverir->chartsWorkspaceFormFetchObjectRelation(service, handle, false); });
    FObjectInfoFrame->SetObject(object);
    return;
  }
  // Nothing selected: the workspace itself.
  const QString name = FTitleCap.isEmpty() ? Translate(u"Workspace"_s) : FTitleCap.section(u" - "_s, 0, 0);
  // A workspace that is kept somewhere can be shared by its URI.
  if (FCSFormHandle && FDirtyObject && !CCDeverir->designFormIsNew(FCSFormHandle) &&
      CCDeverir->isSupportDeverirURI(FDirtyObject->CCHandle()))
    plInfoPageControl->OnShare = [this] { ShowURIShareDialog(this, FDirtyObject.get()); };
  plInfoPageControl->setTitlePanelDetails(name, Translate(u"BI Workspace"_s), u"CHARTS_64"_s, QString(), QString(), -1);
  hideRelations();
  FOldActiveInfoPane = chosen;
  if (FDirtyObject && FDirtyObjectAccessOpen)
    FObjectInfoFrame->SetObject(FDirtyObject.get());
  else
    FObjectInfoFrame->Clear();
}
