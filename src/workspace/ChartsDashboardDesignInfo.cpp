// The dashboard designer's information pane: the header that names the dashboard, the Using tree
// of the objects the dashboard uses and the list that switches to another dashboard of the
// workspace (both kept out of sight), and the older general pane with its "Refresh Data" link (kept
// hidden as well).
#include "workspace/ChartsDashboardDesign.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsDashboard.h"
#include "model/CMObjectType.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/InfoPageControlFrame.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

void TChartsDashboardDesignForm::CreateUsingTree()
{
  // No page shows the tree: its panel is never laid out nor shown.
  plUsing = new QWidget(plRight);
  plUsing->setObjectName(u"plUsing"_s);
  plUsing->hide();
  FVTUsingModel = new TChartsRelationTreeModel(this);
  FVTUsing = new QTreeView(plUsing);
  FVTUsing->setObjectName(u"FVTUsing"_s);
  FVTUsing->setModel(FVTUsingModel);
  FVTUsing->setHeaderHidden(true);
  FVTUsing->setFrameShape(QFrame::NoFrame);
  FVTUsing->setSelectionBehavior(QAbstractItemView::SelectRows);
  FVTUsing->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FVTUsing->setContextMenuPolicy(Qt::CustomContextMenu);
  FVTUsing->installEventFilter(this);
  FDependencyTreeRightClickMenu = new QMenu(FVTUsing);
  FDependencyTreeRightClickMenu->setObjectName(u"FDependencyTreeRightClickMenu"_s);
  connect(FVTUsing, &QAbstractItemView::doubleClicked, this, [this] { DesignSelectedUsingObject(); });
  // Qt gives the point in viewport coordinates, which both indexAt and the mapping to the screen
  // need. A click beside the rows keeps the current row, and the menu opens all the same.
  connect(FVTUsing, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A right click selects the row under it first.
    if (const QModelIndex row = FVTUsing->indexAt(at); row.isValid())
      FVTUsing->setCurrentIndex(row);
    UsingTreeMenu()->popup(FVTUsing->viewport()->mapToGlobal(at));
  });
}

void TChartsDashboardDesignForm::CreateSwitchDashboardPanel(QVBoxLayout* left)
{
  plSwitchDashboard = new QWidget(plLeft);
  plSwitchDashboard->setObjectName(u"plSwitchDashboard"_s);
  plSwitchDashboard->setFixedHeight(55);
  auto* layout = new QVBoxLayout(plSwitchDashboard);
  layout->setContentsMargins(8, 4, 8, 4);
  auto* caption = new QLabel(Translate(u"Dashboard"_s), plSwitchDashboard);
  caption->setObjectName(u"laSwitchDashboard"_s);
  cbSwitchDashboard = new QComboBox(plSwitchDashboard);
  cbSwitchDashboard->setObjectName(u"cbSwitchDashboard"_s);
  layout->addWidget(caption);
  layout->addWidget(cbSwitchDashboard);
  // The signal also fires for index changes made by code, so RefreshSwitchDashboardList and
  // SwitchDashboardChanged block the combo box while they set the index themselves.
  connect(cbSwitchDashboard, &QComboBox::currentIndexChanged, this,
          [this](int index) { SwitchDashboardChanged(index); });
  plSwitchDashboard->hide();
  left->addWidget(plSwitchDashboard);
}

void TChartsDashboardDesignForm::CreateDashboardGeneralPane(QVBoxLayout* right)
{
  plDashboardGeneral = NewNamedPanel(plRight, u"plDashboardGeneral"_s);
  plDashboardGeneral->hide();
  auto* column = NewColumnLayout(plDashboardGeneral);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QWidget* top = NewNamedPanel(plDashboardGeneral, u"plDashboardGeneralTop"_s);
  top->setFixedHeight(GetScaledValue(46));
  QWidget* border = NewNamedPanel(plDashboardGeneral, u"plDashboardGeneralBorder"_s);
  border->setFixedHeight(GetScaledValue(2));
  plDashboardGeneralTitle = NewNamedPanel(plDashboardGeneral, u"plDashboardGeneralTitle"_s);
  plDashboardGeneralClient = NewNamedPanel(plDashboardGeneral, u"plDashboardGeneralClient"_s);
  for (QWidget* panel : {top, border, plDashboardGeneralTitle})
    column->addWidget(panel);
  // The three panels above have fixed heights; the stretch gives all remaining room to the client
  // panel.
  column->addWidget(plDashboardGeneralClient, 1);
  const auto label = [this](const QString& name) {
    auto* made = new QLabel(plDashboardGeneralTitle);
    made->setObjectName(name);
    return made;
  };
  laDashboardGeneralTitle = label(u"laDashboardGeneralTitle"_s);
  QFont titleFont = font();
  // A font set in points reports a pixel size of -1. QFontInfo gives the size really used, so a
  // 12-pixel font leads to a 13-pixel title.
  titleFont.setPixelSize(QFontInfo(titleFont).pixelSize() + 1);
  titleFont.setBold(true);
  laDashboardGeneralTitle->setFont(titleFont);
  laDashboardGeneralRefreshData = label(u"laDashboardGeneralRefreshData"_s);
  laDashboardGeneralRefreshData->setText(Translate(u"Refresh Data"_s));
  laDashboardGeneralRefreshData->setCursor(Qt::PointingHandCursor);
  // A label has no clicked signal, so the form watches its events to make it act as a link.
  laDashboardGeneralRefreshData->installEventFilter(this);
  laDashboardGeneralArchivedData = label(u"laDashboardGeneralArchivedData"_s);
  laDashboardGeneralArchivedData->setText(Translate(u"Archived Data"_s));
  laDashboardGeneralArchivedData->hide();
  for (QWidget* panel : {top, border, plDashboardGeneralTitle, plDashboardGeneralClient})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  BindThemeColor(laDashboardGeneralTitle, QPalette::WindowText, TThemeColor::InfoTitleText);
  // The link keeps its blue in both themes.
  QPalette link = laDashboardGeneralRefreshData->palette();
  link.setColor(QPalette::WindowText, ColorRefToQColor(RGB(0x3A, 0xAD, 0xDA)));
  laDashboardGeneralRefreshData->setPalette(link);
  BindThemeColor(laDashboardGeneralArchivedData, QPalette::WindowText, TThemeColor::InfoDetailText);
  plDashboardGeneralTitle->installEventFilter(this);
  // No layout manages the labels in this panel. They are placed by hand from its width, so this
  // has to run again when the width changes.
  LayoutDashboardGeneralTitle();
  right->addWidget(plDashboardGeneral, 1);
}

// The title above the link, both as wide as the pane leaves them; the panel ends under the link.
void TChartsDashboardDesignForm::LayoutDashboardGeneralTitle()
{
  // At a scale of 1 and a panel width of 300, the labels are 300 - 16 - 8 = 276 wide. The title
  // spans 8 to 27, the link starts at 27 + 1 + 2 = 30 and ends at 47, and the panel becomes 47 + 1
  // + 8 = 56 high. The added 1 is there because QRect::bottom gives the last row inside the
  // rectangle.
  const int left = GetScaledValue(16);
  const int width = std::max(0, plDashboardGeneralTitle->width() - left - GetScaledValue(8));
  laDashboardGeneralTitle->setGeometry(left, GetScaledValue(8), width, GetScaledValue(20));
  laDashboardGeneralRefreshData->setGeometry(left, laDashboardGeneralTitle->geometry().bottom() + 1 + GetScaledValue(2),
                                             width, GetScaledValue(18));
  // Shares the link's rectangle, so only one of the two labels can sensibly be shown at a time.
  laDashboardGeneralArchivedData->setGeometry(laDashboardGeneralRefreshData->geometry());
  plDashboardGeneralTitle->setFixedHeight(laDashboardGeneralRefreshData->geometry().bottom() + 1 + GetScaledValue(8));
}

void TChartsDashboardDesignForm::laDashboardGeneralRefreshDataClick() { RefreshData(); }

void TChartsDashboardDesignForm::laDashboardGeneralRefreshDataMouseEnter()
{
  // The font is copied, changed and set back, so that only the underline differs and size and
  // weight stay.
  QFont underlined = laDashboardGeneralRefreshData->font();
  underlined.setUnderline(true);
  laDashboardGeneralRefreshData->setFont(underlined);
}

void TChartsDashboardDesignForm::laDashboardGeneralRefreshDataMouseLeave()
{
  QFont plain = laDashboardGeneralRefreshData->font();
  plain.setUnderline(false);
  laDashboardGeneralRefreshData->setFont(plain);
}

// The header's name row shows only while another page than the general one is active.
void TChartsDashboardDesignForm::InfoPageChanged(TInfoPage* page)
{
  // Painting is held back so that the three row changes appear in one step. Updates must be turned
  // on again at the end, or the panel would stay frozen.
  plInfoPageControl->setUpdatesEnabled(false);
  FHeaderInfoPane->showInfo(0, page != FGeneralInfoPane);
  FHeaderInfoPane->showInfo(1, false);
  FHeaderInfoPane->showInfo(2, false);
  plInfoPageControl->setUpdatesEnabled(true);
}

void TChartsDashboardDesignForm::RefreshHeaderInfo()
{
  // A short-lived model object bound to the dashboard's handle, used only to read the name and
  // choose the image.
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  QString name;
  {
    // The name is copied out while the read access is held; the block ends before the header is
    // updated, so the access is not kept during the update.
    const TCMReadAccess access(dashboard);
    dashboard.fetchProperties();
    name = dashboard.GetName();
  }
  if (FHeaderInfoPane)
    FHeaderInfoPane->updateInfo(0, name, Translate(u"Dashboard"_s),
                                ObtainChartsObjectImageIndex(&dashboard, FWorkspaceDesignFormHandle));
}

QString TChartsDashboardDesignForm::HeaderInfoText() const
{
  // The test for an empty list comes before first(), which must not be called on one.
  if (!FHeaderInfoPane || FHeaderInfoPane->InfoPanes().isEmpty())
    return QString();
  const TChartsObjectHeaderInfoPanel* slot = FHeaderInfoPane->InfoPanes().first();
  return slot->Name() + u"\n"_s + slot->Hint();
}

void TChartsDashboardDesignForm::RefreshUsingTree()
{
  if (!FVTUsing)
    return;
  // Clearing the model and the remembered flatten choice together makes the next fill run even if
  // the choice is the same. A tree without relations is hidden, and a tree out of sight stays
  // empty until FillUsingTreeInSight finds it visible.
  FVTUsingModel->Clear();
  FUsingTreeFlat.reset();
  FVTUsing->setHidden(!FObjectRelationUsingNode || FObjectRelationUsingNode->usingList.empty());
  FillUsingTreeInSight();
}

// The rows' names and images come from the core library: they are fetched only for a tree in
// sight, and again only when the relations or the host's flatten choice changed since.
void TChartsDashboardDesignForm::FillUsingTreeInSight()
{
  const bool flat = FHost->IsFlattenTree();
  // FUsingTreeFlat holds the choice the rows were built with and is empty while there are none. An
  // empty value equals neither true nor false, so a cleared tree is always filled; a filled one is
  // rebuilt only when the choice differs.
  if (!FVTUsing->isVisible() || !FObjectRelationUsingNode || FUsingTreeFlat == flat)
    return;
  FVTUsingModel->SetRoot(*FObjectRelationUsingNode, true, FWorkspaceDesignFormHandle, flat);
  // A flat list has no levels to open, so the root's expand marks are dropped.
  FVTUsing->setRootIsDecorated(!flat);
  FUsingTreeFlat = flat;
}

QMenu* TChartsDashboardDesignForm::UsingTreeMenu()
{
  // The same menu object is filled for each opening, so it reflects the host's flatten choice at
  // that moment. The open command ignores the handle it is given and works on the current row,
  // which the right click has already set.
  FillRelationTreeMenu(
    FDependencyTreeRightClickMenu, FVTUsing, FHost->IsFlattenTree(),
    [this](TDeverirHandle, int32_t) { DesignSelectedUsingObject(); },
    [this] {
      // The choice lives in the host, not in this form; the tree is cleared and refilled after it
      // flips.
      FHost->SetIsFlattenTree(!FHost->IsFlattenTree());
      RefreshUsingTree();
    },
    {TCMObjectType::ChartsDataSource, TCMObjectType::ChartsChart});
  return FDependencyTreeRightClickMenu;
}

void TChartsDashboardDesignForm::DesignSelectedUsingObject()
{
  // Null when no row is current. Of the object types, only data sources and charts have a designer
  // to open from here; other rows do nothing.
  const TChartsObjectRelationInfo* info = FVTUsingModel->Info(FVTUsing->currentIndex());
  if (!info)
    return;
  if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDataSource)
    FHost->OpenObjectDesigner(TChartsDesignKind::DataSource, info->FCMBase);
  else if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsChart)
    FHost->OpenObjectDesigner(TChartsDesignKind::Chart, info->FCMBase);
}

void TChartsDashboardDesignForm::RefreshSwitchDashboardList()
{
  // Clearing and filling the box change its current index. Unblocked, that would run
  // SwitchDashboardChanged and could open another dashboard merely because the list was refreshed.
  const QSignalBlocker quiet(cbSwitchDashboard);
  cbSwitchDashboard->clear();
  for (const auto& [name, handle] : FHost->ObtainDashboardList())
    cbSwitchDashboard->addItem(name, QVariant::fromValue(handle));
  // A dashboard that is not in the list gives index -1, which leaves the box without a selection.
  cbSwitchDashboard->setCurrentIndex(cbSwitchDashboard->findData(QVariant::fromValue(FDashboardHandle)));
}

void TChartsDashboardDesignForm::SwitchDashboardChanged(int index)
{
  // An index of -1 means no selection and counts as handle 0, which is put back below but opens
  // nothing.
  const TDeverirHandle chosen = index < 0 ? 0 : cbSwitchDashboard->itemData(index).value<TDeverirHandle>();
  if (chosen == FDashboardHandle)
    return;
  // The list names the dashboard of this tab; the chosen one opens in its own.
  {
    // The box is set back before the other designer opens, with signals blocked so that this
    // method is not entered again.
    const QSignalBlocker quiet(cbSwitchDashboard);
    cbSwitchDashboard->setCurrentIndex(cbSwitchDashboard->findData(QVariant::fromValue(FDashboardHandle)));
  }
  if (chosen)
    FHost->OpenObjectDesigner(TChartsDesignKind::Dashboard, chosen);
}

void TChartsDashboardDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle,
                                                              void* ccUserInfo, void*)
{
  // The user pointer carries the handle of the object the relations were fetched for, as a plain
  // number rather than an address to read from.
  const auto root = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!root)
    return;
  // The relations of another object are not this dashboard's, and are not read.
  auto trees = FetchObjectRelationTrees(FWorkspaceDesignFormHandle, root, FDashboardHandle);
  // An empty result means there is nothing for this dashboard, and the tree keeps what it shows.
  if (!trees)
    return;
  // Only the first of the two trees, the used objects, is kept. It is moved into the queued call,
  // which stores it and refreshes the tree after this callback has returned.
  QueueWhileAlive([this, usingNode = std::move(trees->first)] {
    FObjectRelationUsingNode = usingNode;
    RefreshUsingTree();
  });
}
