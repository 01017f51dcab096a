/*
 * Shows the title, the general details and the two dependency trees of whatever the window reports
 * as selected. Build makes the controls late, on the container's first show event or on the first
 * call that needs them. ShowObject starts the relation computation on a worker. The answer comes
 * in through RelationFetched, which reads both trees on another worker and queues them back to be
 * stored and drawn. The stored trees are drawn again when the flat or nested display is switched.
 * Results can arrive late, so the form id and the selected handle are compared before one is
 * applied.
 */
#include "workspace/ChartsWorkspaceInfoPane.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"
#include "model/CMObjectType.h"
#include "model/ChartTypeNames.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The 64-pixel title image of an object and the overlay of its display status.
struct TTitleImages {
  QString Title;
  QString Overlap;
};

// The order of the tests decides the image: a chart that is fully incompatible gets UNKNOWN_64,
// because its compatibility state is tested before its class. An object of none of the listed
// classes falls through to CHARTS_64.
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
  // Without a service the status counts as 0 and the core library is not called, so Overlap stays
  // empty and no overlay is named.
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
  // The model is a child of the tree and is destroyed with it. Build and FillDependencyTree cast
  // tree->model() to this class without a check, so a proxy or another model class must not be set
  // here unless those casts change too.
  tree->setModel(new TChartsRelationTreeModel(tree));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  return tree;
}

} // namespace

TChartsWorkspaceInfoPane::TChartsWorkspaceInfoPane(QWidget* container, TBaseForm* window,
                                                   std::function<TDeverirHandle()> service,
                                                   std::function<TDeverirHandle()> selectedObject)
    : QObject(container), FContainer(container), FWindow(window), FService(std::move(service)),
      FSelectedObject(std::move(selectedObject))
{
  // Constructing the layout with the container installs it there; Build later reaches it through
  // FContainer->layout(), so it has to exist before the first show event.
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  container->installEventFilter(this);
}

bool TChartsWorkspaceInfoPane::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FContainer && event->type() == QEvent::Show)
    Build();
  // The base class answers false, so the show event still goes on to the container after the
  // controls are built.
  return QObject::eventFilter(watched, event);
}

// Can be called any number of times, since plInfoPageControl marks the work as done. Methods that
// need the controls call it first, while ApplyTheme and Clear do without it, so that neither
// forces the controls into being.
void TChartsWorkspaceInfoPane::Build()
{
  if (plInfoPageControl)
    return;
  // The filter only waits for the first show. Build can also be reached before that, through an
  // accessor or ShowObject, and then the show event has nothing left to do.
  FContainer->removeEventFilter(this);
  plInfoPageControl = new TInfoPageControlFrame(FContainer);
  plInfoPageControl->setObjectName(u"plInfoPageControl"_s);
  FContainer->layout()->addWidget(plInfoPageControl);
  FObjectInfoFrame = new TChartsObjectInfoFrame;
  FObjectInfoFrame->SetParentFormID(FWindow->FormID());
  FVTUsing = NewDependencyTree();
  FVTUsedBy = NewDependencyTree();
  FDependencyTreeRightClickMenu = new QMenu(FContainer);
  for (QTreeView* tree : {FVTUsing, FVTUsedBy}) {
    // Both trees share one menu, so it is filled for the clicked tree just before it pops up. The
    // position arrives in viewport coordinates, hence the mapping through the viewport and not the
    // tree.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
      DependencyTreePopup(tree);
      FDependencyTreeRightClickMenu->popup(tree->viewport()->mapToGlobal(at));
    });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this, tree](const QModelIndex& index) {
      // A row without relation info yields null, and the double click is then ignored.
      if (const TChartsObjectRelationInfo* info = static_cast<TChartsRelationTreeModel*>(tree->model())->Info(index))
        emit OpenObjectRequested(info->FCMBase);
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
  // The callback is set only on the next line, after the first activation, so the starting page is
  // recorded here by hand.
  FOldActiveInfoPane = FObjectInfoGeneralPane;
  plInfoPageControl->OnPageChanged = [this](TInfoPage* page) { FOldActiveInfoPane = page; };
  // A theme applied before the controls existed was only remembered in FDark; it reaches them now.
  if (FDark)
    ApplyTheme(*FDark);
  // A child made under a shown container stays hidden until shown itself.
  if (FContainer->isVisible())
    plInfoPageControl->show();
}

void TChartsWorkspaceInfoPane::ApplyTheme(bool dark)
{
  FDark = dark;
  if (!plInfoPageControl)
    return;
  plInfoPageControl->applyTheme(dark);
  FObjectInfoFrame->ApplyTheme();
}

void TChartsWorkspaceInfoPane::Clear()
{
  if (FObjectInfoFrame)
    FObjectInfoFrame->Clear();
  // Dropping both roots makes RebuildObjectRelationTrees return early, so switching the flat
  // display after a close cannot bring back the old object's relations.
  FObjectRelationUsingNode.reset();
  FObjectRelationUsedByNode.reset();
}

// Hiding a page reports the first page as chosen; the user's choice is kept across it.
void TChartsWorkspaceInfoPane::HideRelationPages()
{
  TInfoPage* chosen = FOldActiveInfoPane;
  plInfoPageControl->SetPageHidden(FVTUsingInfoPane, true);
  plInfoPageControl->SetPageHidden(FVTUsedByInfoPane, true);
  FOldActiveInfoPane = chosen;
}

void TChartsWorkspaceInfoPane::ShowSelectedCount(int count)
{
  Build();
  // Only ShowWorkspace offers sharing. The callback of an earlier workspace display must not stay
  // attached while objects are selected.
  plInfoPageControl->OnShare = nullptr;
  plInfoPageControl->setTitlePanelDetails(Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(count)),
                                          QString(), u"CHARTS_64"_s, QString(), QString(), -1);
  HideRelationPages();
  FObjectInfoFrame->Clear();
}

void TChartsWorkspaceInfoPane::ShowObject(TCMChartsObject* object)
{
  Build();
  plInfoPageControl->OnShare = nullptr;
  const TDeverirHandle service = FService();
  const TTitleImages images = ObtainObjectTitleImages(object, service);
  plInfoPageControl->setTitlePanelDetails(object->FName_Cache, object->GetObjectTypeString(), images.Title,
                                          images.Overlap, QString(), -1);
  if (service) {
    // Both messages are refreshed before SetObject at the end, so the object already carries its
    // current state when the General page receives it.
    object->FPending_Cache =
      CCDeverir->chartsWorkspaceFormObtainPendingObjectWarningMessage(service, object->CCHandle());
    object->FError_Cache = CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(service, object->CCHandle());
  }
  // Hiding pages overwrites FOldActiveInfoPane through OnPageChanged, so the choice is saved, put
  // back and then activated again. A user who was on one page stays with that choice from object
  // to object.
  TInfoPage* chosen = FOldActiveInfoPane;
  plInfoPageControl->SetPageHidden(FVTUsingInfoPane, true);
  plInfoPageControl->SetPageHidden(FVTUsedByInfoPane, dynamic_cast<TCMChartsDashboard*>(object) != nullptr);
  FOldActiveInfoPane = chosen;
  plInfoPageControl->setActivePage(FOldActiveInfoPane);
  const QString loading = Translate(u"Loading"_s) + u"..."_s;
  // Until the new relations arrive, the pages show the loading text with their controls hidden, so
  // the rows of the previously selected object are not taken for this one's.
  for (TInfoPage* page : {FVTUsingInfoPane, FVTUsedByInfoPane}) {
    page->SetText(loading);
    page->SetControlVisible(false);
  }
  const TDeverirHandle handle = object->CCHandle();
  // The worker captures two handles by value and neither the pane nor the object, so it does not
  // depend on their lifetime. Nothing is returned here; the trees wait for RelationFetched.
  if (service)
    DeverirThreadCenter->StartThread(
      [service, handle] { CCDeverir->chartsWorkspaceFormFetchObjectRelation(service, handle, false); });
  FObjectInfoFrame->SetObject(object);
}

void TChartsWorkspaceInfoPane::ShowWorkspace(const QString& name, std::function<void()> share, TCMBase* object)
{
  Build();
  plInfoPageControl->OnShare = std::move(share);
  plInfoPageControl->setTitlePanelDetails(name, Translate(u"BI Workspace"_s), u"CHARTS_64"_s, QString(), QString(), -1);
  HideRelationPages();
  if (object)
    FObjectInfoFrame->SetObject(object);
  else
    FObjectInfoFrame->Clear();
}

void TChartsWorkspaceInfoPane::RelationFetched(TDeverirHandle relation, TDeverirHandle object)
{
  // The test for zero is needed because FSelectedObject also answers 0 when none or several
  // objects are selected, and 0 would then match 0.
  if (!object || FSelectedObject() != object)
    return;
  const TDeverirHandle service = FService();
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->StartThread([this, formID, service, relation, object] {
    auto trees = FetchObjectRelationTrees(service, relation, object);
    if (!trees)
      return;
    DeverirThreadCenter->Queue([this, formID, object, usingNode = std::move(trees->first),
                                usedByNode = std::move(trees->second)] {
      // The form id has to be tested first: when the window is gone the short circuit keeps this
      // from being used. The selection is compared again because it may have changed while the
      // worker was reading.
      if (!IsFormIDAlive(formID) || FSelectedObject() != object)
        return;
      FObjectRelationUsingNode = usingNode;
      FObjectRelationUsedByNode = usedByNode;
      RebuildObjectRelationTrees();
    });
  });
}

// Redraws from the stored roots, so switching the display needs no new fetch from the core
// library.
void TChartsWorkspaceInfoPane::SetIsFlattenTree(bool value)
{
  if (FIsFlattenTree == value)
    return;
  FIsFlattenTree = value;
  RebuildObjectRelationTrees();
}

void TChartsWorkspaceInfoPane::RebuildObjectRelationTrees()
{
  // RelationFetched sets the two roots together and Clear drops them together; without them there
  // is nothing to draw and the controls are not built.
  if (!FObjectRelationUsingNode || !FObjectRelationUsedByNode)
    return;
  Build();
  FillDependencyTree(FVTUsing, FVTUsingInfoPane, *FObjectRelationUsingNode, true, Translate(u"No Using available."_s));
  FillDependencyTree(FVTUsedBy, FVTUsedByInfoPane, *FObjectRelationUsedByNode, false,
                     Translate(u"No Used By available."_s));
}

void TChartsWorkspaceInfoPane::FillDependencyTree(QTreeView* tree, TInfoPage* page,
                                                  const TChartsObjectRelationNode& root, bool usingSide,
                                                  const QString& emptyText)
{
  auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  model->Clear();
  // Each side looks at its own list of the root. An object that uses two others but is used by
  // none gets a filled Using tree, while its Used By page loses its header and shows emptyText.
  if ((usingSide ? root.usingList : root.usedByList).empty()) {
    plInfoPageControl->SetPageHeaderHidden(page, true);
    page->SetText(emptyText);
    page->SetControlVisible(false);
    return;
  }
  plInfoPageControl->SetPageHeaderHidden(page, false);
  model->SetRoot(root, usingSide, FService(), FIsFlattenTree);
  // A flat list has no nested rows, so the expanders at the root are left out.
  tree->setRootIsDecorated(!FIsFlattenTree);
  page->SetControlVisible(true);
}

void TChartsWorkspaceInfoPane::DependencyTreePopup(QTreeView* tree)
{
  // The switch goes through SetIsFlattenTree, which redraws both trees, so a choice made in the
  // menu of one tree applies to the other as well.
  FillRelationTreeMenu(
    FDependencyTreeRightClickMenu, tree, FIsFlattenTree,
    [this](TDeverirHandle object, int32_t) { emit OpenObjectRequested(object); },
    [this] { SetIsFlattenTree(!FIsFlattenTree); });
}
