// The dashboard designer: creation, layout, preparation, keys, status bar, information pane and
// view settings.
#include "workspace/ChartsDashboardDesign.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "controls/ControlFrame.h"
#include "controls/PropertyPaneFrames.h"
#include "widgets/UIResponseErrorBar.h"
#include "widgets/HintPopover.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "model/CMChartsDashboard.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsSmoothScroll.h"
#include "widgets/ChartsWorkspaceUtilities.h"
#include "workspace/DVRightClickMenu.h"
#include "workspace/DVWorkspace.h"
#include "workspace/DashboardChartList.h"
#include "workspace/DashboardChartListPane.h"
#include "workspace/InputValuesDialog.h"
#include "widgets/ToolStripOverflow.h"
#include "widgets/ChartsNarrowSplitter.h"
#include "forms/FormPlacement.h"
#include "forms/LibccBaseForm.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// PrepareShow registers its observers by handler name, as a string made of "On" and the
// notification's name, so the compiler can't check the match. Each name registered there has its
// entry in this table; a new notification needs both, and a renamed handler must be renamed here
// too.
DEVERIR_NOTIFICATION_TABLE(
  TChartsDashboardDesignForm, TNotificationTarget,
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsChartDataFetched),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectCopied),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectPasted),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectNameChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectAdded),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectDeleted),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectPropertyChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardObjectListChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardSwitchPageRequired),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectValidityChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectRelationFetched),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardCompatibleStateChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardEditSourceChart),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardPaperSizeChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardPageDiagramListChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDataSourceEndOperation),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardRefreshChartListRequired),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectSnapshotted),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardObjectListPropertyChanged),
  DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsDashboardObjectListSpotlightChanged))

namespace {

// The view's use cases of a designer's page.
constexpr int32_t PageViewUseCases[] = {34, 33, 35};

// The designer's settings, under the charts settings of the current user.
const QString SettingsKey = u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;

// The side panes' widths at first, their least widths and the page pane's greatest.
constexpr int LeftPaneWidth = 180;
constexpr int RightPaneWidth = 260;
constexpr int LeftPaneMinWidth = 160;
constexpr int LeftPaneMaxWidth = 500;
constexpr int RightPaneMinWidth = 240;
constexpr int RightPaneMaxWidth = 2000;

// The question that ConfirmDeletePages asks unless it is set to something else. Only Yes counts as
// consent, so dismissing the box keeps the pages.
bool AskDeletePages(QWidget* parent, int count)
{
  return QMessageBox::question(parent, Translate(u"Delete Page"_s),
                               count == 1
                                 ? Translate(u"Delete the selected page?"_s)
                                 : Translate(u"Delete the %1 selected pages?"_s).arg(count)) == QMessageBox::Yes;
}

// The page list's items: the selected thumbnail already marks the page shown, so the keyboard
// focus draws no frame over it, which would dim its number below 4.5:1 on the selection.
class TPageItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  // QStyledItemDelegate::paint fills its own copy of the option through this method, so the flag
  // cleared here reaches the painting while the option handed in by the view stays as it was.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
  }

  // The selected page's thumbnail covers most of the selection's fill, which in the dark theme
  // hardly stands out from the list: a line in the theme's focus colour along the item marks it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The base class paints first, or the thumbnail would cover the frame drawn below.
    QStyledItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_Selected))
      return;
    // The view uses one painter for all its items, so the pen and brush set here must not leak
    // into the next item.
    painter->save();
    painter->setPen(QPen(ThemeQColor(TThemeColor::BorderFocused), 2));
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide covers 1 on either side of its line. Moved in by 1, the frame covers 0 to 2 at
    // the left edge of the item and stays within its rectangle, where it would otherwise be cut in
    // half.
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

// Makes a flat text button without a caption: SetupCaptions fills in the texts of the insertion
// tools and of both Present buttons, and the two pane buttons take theirs from their default
// action.
QToolButton* ToolButton(QWidget* parent, const QString& name, bool checkable)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

} // namespace

// A page takes every file that an image reader of this installation reads, so "All Images" lists each of
// their suffixes; the common formats follow one by one.
QString DashboardImageFileFilter()
{
  QStringList suffixes;
  // Each format name becomes a pattern: "PNG" gives "*.png". Duplicates are removed after the
  // change to lower case, so that names differing only in case fall together, and sorting makes
  // the list independent of the order in which the readers report their formats.
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    suffixes << u"*."_s + QString::fromLatin1(format).toLower();
  suffixes.removeDuplicates();
  suffixes.sort();
  // QFileDialog splits the string at each ";;" into one filter per entry and offers the first one
  // at the start, so "All Images" has to stay in front.
  return u"All Images ("_s + suffixes.join(u' ') +
         u");;BMP - Windows Bitmap (*.bmp);;JPG/JPEG - JPG Files (*.jpg *.jpeg);;"
         "PNG - Portable Network Graphics (*.png);;SVG - Scalable Vector Graphics (*.svg);;"_s +
         Translate(u"All files (*)"_s);
}

// Makes only what needs no dashboard: the two questions to the user and the actions of the view
// settings. The panes, the page view and the status bar come with PrepareShow, so whatever can run
// earlier, such as ApplyTheme after a theme switch, has to cope with their absence.
TChartsDashboardDesignForm::TChartsDashboardDesignForm(QWidget* owner, TChartsDesignerHost& host)
    : TDockableBaseForm(owner), FHost(&host)
{
  setObjectName(u"ChartsDashboardDesignForm"_s);
  ConfirmDeletePages = AskDeletePages;
  // Cancelling the file dialog answers an empty list, so the caller then has no picture to add.
  AskImageFiles = [](QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), DashboardImageFileFilter());
  };
  CreateViewSettingActions();
  // A theme switch while the tab is open: its panes take the new theme's colours.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, &TChartsDashboardDesignForm::ApplyTheme);
}

// The order counts. The observers go first, so no notification reaches a form that is half taken
// down; then the scroll helpers, while the lists they were made for still exist; then the
// thumbnails and the view. Left to QWidget's destructor, the child widgets would go only after
// this class's members.
TChartsDashboardDesignForm::~TChartsDashboardDesignForm()
{
  *FAlive = false;
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  FPageListFrameSmoothScroll.reset();
  FChartListFrameSmoothScroll.reset();
  // The thumbnails and the page view leave the context before it goes.
  if (FPageListFrame)
    FPageListFrame->clear();
  // Deleted by hand to fix the moment; its parent then no longer lists it as a child, so it isn't
  // deleted twice. The pointer is cleared because eventFilter tests it before asking for the
  // viewport.
  delete FVFView;
  FVFView = nullptr;
}

// Called once the handles are known, and built in steps that lean on each other: the handles are
// stored first, since the observers, the page view and the panels read them; CreateControls makes
// the widgets the later steps fill; the stored pane widths and the zoom follow; and the
// preparation starts last, with the title already showing its status and the design controls
// disabled.
void TChartsDashboardDesignForm::PrepareShow(TDVWorkspace* DVWorkspace, TDeverirHandle WorkspaceDesignFormHandle,
                                             TDeverirHandle DashboardHandle)
{
  FDVWorkspace = DVWorkspace;
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FDashboardHandle = DashboardHandle;
  // Asking for the current page lays the dashboard out in the library.
  CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  {
    // The inner braces end the read access as soon as the handle is copied, so it isn't held while
    // the observers are registered and the controls are built. The other short blocks around a
    // TCMReadAccess in this file serve the same end.
    const TCMReadAccess access(dashboard);
    FDVDashboardHandle = TDeverirHandle(dashboard.DVDashboard());
  }
  if (CONotificationCenter) {
    // Subject 0 takes the notification for every chart, as in the second group below. This is the
    // one registration whose observer ID is kept.
    FObserverID = CONotificationCenter->addObserver(this, this, u"OnChartsChartDataFetched"_s,
                                                    u"ChartsChartDataFetched"_s, 0, nullptr);
    // These concern this dashboard alone: its handle is the subject, so another open dashboard's
    // notifications don't arrive here. The handler's name is derived from the notification's, as
    // "ChartsObjectValidityChanged" gives "OnChartsObjectValidityChanged", and has to match an
    // entry of the notification table.
    for (const QString& name : {u"ChartsObjectValidityChanged"_s, u"ChartsObjectPropertyChanged"_s,
                                u"ChartsDashboardCompatibleStateChanged"_s, u"ChartsDashboardEditSourceChart"_s,
                                u"ChartsDashboardPageDiagramListChanged"_s,
                                u"ChartsDashboardRefreshChartListRequired"_s, u"ChartsDashboardSwitchPageRequired"_s})
      CONotificationCenter->addObserver(this, this, u"On"_s + name, name, FDashboardHandle, nullptr);
    // Of every subject: the handlers pick what concerns this dashboard.
    for (const QString& name :
         {u"ChartsObjectNameChanged"_s, u"ChartsObjectAdded"_s, u"ChartsObjectCopied"_s, u"ChartsObjectDeleted"_s,
          u"ChartsObjectPasted"_s, u"ChartsObjectSnapshotted"_s, u"ChartsDashboardPaperSizeChanged"_s,
          u"ChartsDashboardObjectListChanged"_s, u"ChartsDashboardObjectListPropertyChanged"_s,
          u"ChartsDashboardObjectListSpotlightChanged"_s, u"ChartsDataSourceEndOperation"_s})
      CONotificationCenter->addObserver(this, this, u"On"_s + name, name, 0, nullptr);
  }
  // Needs FDVWorkspace, which the page view is made with. The lines below already use the header
  // panel, the auto-refresh menu, the chart list pane and the notification bar made in here.
  CreateControls();
  // The page is viewed here, not built: no tool strip above it. Refresh Data and Present are
  // offered by the properties pane and the status bar, and the chart list stays closed.
  plHeaderView->hide();
  // The auto-refresh choices open from the properties pane's Refresh Data.
  FGeneralInfoFrame->GeneralRefreshDataButton()->setMenu(PopupMenuAutoRefresh);
  FChartListPane->SetDashboard(FWorkspaceDesignFormHandle, FDashboardHandle);
  // The bar stays hidden until the library reports the dashboard partly incompatible.
  FNotificationBarCompatible->SetMessage(
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FWorkspaceDesignFormHandle, FDashboardHandle));
  PreparePropertyPanel();
  {
    // The answer is kept in FRefreshOffered because it rules more than this button: keyPressEvent
    // takes Ctrl+R only when it is set, and RefreshGeneralInfo passes it on to the information
    // pane.
    TCMReading<TCMChartsDashboard> shown(FDashboardHandle);
    // Nothing to read again: no refresh offered.
    FRefreshOffered = shown.HasLiveDataSources();
    btRefresh->setVisible(FRefreshOffered);
  }
  LoadPaneSizes();
  // A pane whose setting was never written counts as shown.
  SetShowLeftPanel(ReadSettingBool(u"ShowLeftPanel"_s).value_or(true));
  SetShowRightPanel(ReadSettingBool(u"ShowRightPanel"_s).value_or(true));
  // The page opens fitted to the view (and that choice is kept) unless the user turned fitting off
  // last time, in which case it opens at the view's zoom; the library, which keeps the dashboard's
  // fitting between designers, is told either way.
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  // With nothing stored, value_or(true) chooses fitting. A zero diagram takes the other branch
  // whatever the setting says, as there is no page to fit.
  if (ReadSettingBool(u"DashboardZoomFit"_s).value_or(true) && diagram) {
    SetZoomFit(true, diagram);
  } else {
    acZoomFit->setChecked(false);
    LibDV::dv_enableAutoPageFit(FDVDashboardHandle, 0, 0);
  }
  // The list gets its items before page 0 is made current. The page texts below are built from
  // FCurrentPageIndex, so they follow the choice of the page.
  RebuildPageList();
  SetCurrentPage(0);
  // The refresh button names the interval in force at once; its menu follows the lists.
  LoadIntervalRefreshConfig();
  UpdateRefreshButtonCaption();
  RefreshHeaderInfo();
  RefreshUsingTree();
  // Set before BuildTitleCaption, which puts this status in front of the dashboard's name.
  FStatusCap = PreparingStatusCap();
  BuildTitleCaption();
  DisableDesignControls();
  StartPreparation();
}

void TChartsDashboardDesignForm::BuildTitleCaption()
{
  // The name is asked for on each call instead of being kept from the first, so calling this again
  // is enough after a rename or a change of FStatusCap.
  FTitleCap = CCDeverir->chartsWorkspaceFormObtainDashboardName(FWorkspaceDesignFormHandle, FDashboardHandle);
  setWindowTitle(FStatusCap + FTitleCap);
}

// The dashboard's property panel, over the pane the core library describes for it.
void TChartsDashboardDesignForm::PreparePropertyPanel()
{
  // Runs after CreateControls, which makes plChartProperties, the parent of the new frame. When
  // the core library names no root for the pane, nothing is built and ControlFrame() stays nil.
  TDeverirHandle root = 0;
  {
    TCMReading<TCMChartsDashboard> dashboard(FDashboardHandle);
    root = dashboard.PropertiesScrollBox();
  }
  if (!root)
    return;
  // One manager serves the form however often the panel is prepared. The form becomes its parent
  // and so deletes it.
  if (!FHintPopoverManager)
    FHintPopoverManager = new THintPopoverManager();
  FHintPopoverManager->setParent(this);
  FControlFrame = CreatePropertyPaneFrame(plChartProperties, root, FormID(),
                                          {FHintPopoverManager, &TChartsDashboardDesignForm::ObtainTourHintInfo});
}

// Handed to the property pane as a member pointer together with the popover manager. Just one hint
// ID is known here; every other one gets nil, which means no hint.
std::unique_ptr<THintPopoverInfo> TChartsDashboardDesignForm::ObtainTourHintInfo(const QString& tourHintID)
{
  if (tourHintID != QStringLiteral("parameter_property_pane"))
    return nullptr;
  auto info = std::make_unique<THintPopoverInfo>();
  // The same key as SettingsKey, written without the leading backslash, so the hint's value lies
  // beside the designer's own settings.
  info->RegistryKey = QStringLiteral("Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace");
  info->RegistryValueName = QStringLiteral("ParameterPropertyPaneTourHint");
  info->Caption = Translate(QStringLiteral("Parameters can be used here"));
  info->ImageIndex = 669;
  info->Position = popoLeft;
  return info;
}

TControlFrame* TChartsDashboardDesignForm::ControlFrame() const { return FControlFrame.data(); }

// Builds the window from left to right as three parts of one splitter, page list, page and
// properties, with the status bar below. The tool strip, the panes and the status bar have to
// exist before SetupCaptions runs at the end, since it sets texts on their buttons and actions
// without checking for nil.
void TChartsDashboardDesignForm::CreateControls()
{
  auto* form = NewColumnLayout(this);
  // The side panes take the widths the user dragged them to; the page takes the rest.
  FPaneSplitter = new TChartsNarrowSplitter(Qt::Horizontal, this);
  FPaneSplitter->setObjectName(u"PaneSplitter"_s);
  // A drag stops at a pane's least width instead of folding the pane away, so hiding a pane is
  // left to its button in the status bar.
  FPaneSplitter->setChildrenCollapsible(false);
  FPaneSplitter->setHandleWidth(3);
  form->addWidget(FPaneSplitter, 1);
  QSplitter* body = FPaneSplitter;

  plLeft = NewNamedPanel(this, u"plLeft"_s);
  plLeft->setMinimumWidth(LeftPaneMinWidth);
  plLeft->setMaximumWidth(LeftPaneMaxWidth);
  auto* left = NewColumnLayout(plLeft);
  CreateSwitchDashboardPanel(left);
  auto* pagesTitle = new QLabel(Translate(u"Pages"_s), plLeft);
  pagesTitle->setObjectName(u"laPages"_s);
  pagesTitle->setContentsMargins(8, 4, 8, 4);
  left->addWidget(pagesTitle);
  FPageListFrame = new QListWidget(plLeft);
  FPageListFrame->setObjectName(u"PageList"_s);
  // Several pages can be selected for deleting, while the one page on view follows the current
  // row. Selection and current row are therefore handled apart throughout this class.
  FPageListFrame->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FPageListFrame->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  FPageListFrame->setSpacing(4);
  FPageListFrame->setItemDelegate(new TPageItemDelegate(FPageListFrame));
  left->addWidget(FPageListFrame, 1);
  body->addWidget(plLeft);

  plClient = NewNamedPanel(this, u"plClient"_s);
  auto* client = NewColumnLayout(plClient);
  plHeaderView = NewNamedPanel(plClient, u"plHeaderView"_s);
  CreateToolStrip(plHeaderView);
  client->addWidget(plHeaderView);
  plChartList = NewNamedPanel(plClient, u"plChartList"_s);
  auto* chartList = NewColumnLayout(plChartList);
  FChartListPane = new TDashboardChartListPane(plChartList);
  FChartListFrame = FChartListPane->View();
  // With this policy Qt builds the context menu from the view's own actions, in the order they
  // were added; that is why the separator is an action too.
  FChartListFrame->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* addToDashboard = new QAction(Translate(u"Add To Dashboard"_s), FChartListFrame);
  connect(addToDashboard, &QAction::triggered, this, [this] { AddSelectedChartsToDashboard(); });
  auto* editChart = new QAction(Translate(u"Edit Chart"_s), FChartListFrame);
  connect(editChart, &QAction::triggered, this, [this] { EditSelectedChart(); });
  auto* separator = new QAction(FChartListFrame);
  separator->setSeparator(true);
  FChartListFrame->addActions({addToDashboard, separator, editChart});
  // A double click does the same as the menu's first command. The selection says which charts are
  // added, not the index that the signal carries.
  connect(FChartListFrame, &QAbstractItemView::doubleClicked, this, [this] { AddSelectedChartsToDashboard(); });
  connect(FChartListPane, &TDashboardChartListPane::UsedToggled, this, &TChartsDashboardDesignForm::ChartTickChanged);
  chartList->addWidget(FChartListPane);
  plChartList->hide();
  client->addWidget(plChartList);
  plDiagram = NewNamedPanel(plClient, u"plDiagram"_s);
  plDiagram->setMinimumSize(320, 200);
  client->addWidget(plDiagram, 1);
  plNotificationBarCompatible = NewNamedPanel(plClient, u"plNotificationBarCompatible"_s);
  // The bar's close button hides the whole panel around it, so the page gets the room back, not
  // just an empty strip.
  FNotificationBarCompatible =
    CreateDismissibleNotificationBar(plNotificationBarCompatible, [this] { plNotificationBarCompatible->hide(); });
  FNotificationBarCompatible->SetStyle(nbsInfo);
  NewColumnLayout(plNotificationBarCompatible)->addWidget(FNotificationBarCompatible);
  plNotificationBarCompatible->hide();
  client->addWidget(plNotificationBarCompatible);
  // The bar gets a function instead of the handle itself, so it reads the workspace's handle at
  // the moment it needs one.
  FErrorBar = new TUIResponseErrorBar(plClient, [this] { return FWorkspaceDesignFormHandle; });
  client->addWidget(FErrorBar);
  body->addWidget(plClient);

  plRight = NewNamedPanel(this, u"plRight"_s);
  plRight->setMinimumWidth(RightPaneMinWidth);
  plRight->setMaximumWidth(RightPaneMaxWidth);
  body->addWidget(plRight);
  // When the window is resized, the page alone takes up the difference; the side panes keep their
  // widths.
  FPaneSplitter->setStretchFactor(0, 0);
  FPaneSplitter->setStretchFactor(1, 1);
  FPaneSplitter->setStretchFactor(2, 0);
  // First widths only: LoadPaneSizes sets the stored ones later. They stay in force when the
  // settings key can't be opened.
  FPaneSplitter->setSizes({LeftPaneWidth, 1, RightPaneWidth});
  FPaneSplitter->TargetControl = plLeft;
  // TargetControl is the left pane, so the scroll bar reported to the splitter is the page list's.
  // It is looked up on each call, as the bar comes and goes with the number of pages.
  FPaneSplitter->ObtainScrollBarStatesProc = [this](TChartsNarrowSplitter*, bool& vertical, bool& horizontal) {
    vertical = FPageListFrame->verticalScrollBar()->isVisible();
    horizontal = false;
  };
  // QSplitter sends this for a moved handle and not for setSizes, so loading the stored widths
  // doesn't write them straight back.
  connect(FPaneSplitter, &QSplitter::splitterMoved, this, [this] { SavePaneSizes(); });
  CreatePanes();
  CreateStatusBar();
  form->addWidget(TntStatusBar1);

  FVFView = new TVFView(plDiagram, FDVWorkspace);
  // A page larger than the view (zoomed in, or at its own size) is scrolled by its bars as well.
  FVFView->SetScrollBarsShown(true);
  NewColumnLayout(plDiagram)->addWidget(FVFView);
  // The view does nothing with the mouse or the keys until a use case is active, so these are
  // switched on before the user can reach it.
  for (const int32_t useCase : PageViewUseCases)
    FVFView->ActivateUseCase(useCase);
  FVFView->OnZoomRatioChanged = [this](TVFView*) { ZoomRatioChanged(); };
  FVFView->OnVFCursorToCursor = DVViewCursor;
  FVFView->OnInputValue = [this](const QString& title, const QString& message, const QStringList& labels,
                                 const QStringList& defaults, int32_t focusIndex) {
    return InputValue(window(), title, message, labels, defaults, focusIndex);
  };
  FVFView->setAcceptDrops(true);
  // Drags land on the viewport, the part of the view the page is drawn in.
  FVFView->viewport()->installEventFilter(this);
  PopupMenuObject = new QMenu(this);
  FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
    // The context arrives as a pointer but carries a core library handle; going through uintptr_t
    // keeps its full width. A right click without such a context leaves the menu unfilled by this
    // call.
    if (param.clientContextType == 0 && param.clientContext)
      FillRightClickMenu(PopupMenuObject, TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext)));
    PopupMenuObject->popup(FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y)));
  };

  // The text editor laid over the page while a text object is edited.
  FMemo = new QPlainTextEdit(plDiagram);
  FMemo->setObjectName(u"FMemo"_s);
  FMemo->setFrameShape(QFrame::NoFrame);
  FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMemo->hide();
  // The filter sees the keys before the editor does, which lets eventFilter end the editing on
  // Ctrl+Enter or Escape, and it also notices when the focus leaves.
  FMemo->installEventFilter(this);
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { EditorTextChanged(); });

  // FIsSettingCurrentPage breaks the circle: SetCurrentPage may move the list's current row, which
  // would come back here and set the page again. The row is -1 when the list loses its last item
  // or is cleared, and then there is no page to show.
  connect(FPageListFrame, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FIsSettingCurrentPage && row >= 0)
      SetCurrentPage(row);
  });
  FPageListFrame->installEventFilter(this);
  // A thumbnail dragged to another place moves its page; the list is rebuilt after the move.
  FPageListFrame->setDragDropMode(QAbstractItemView::InternalMove);
  // Qt gives the target as the row before which the item goes, counted before the move: page 0
  // dropped behind page 2 arrives as start 0 and row 3. The call is queued because MovePage
  // rebuilds the list, which must not happen while the list is still in the middle of its own
  // drop; a queued call to a form deleted meanwhile is dropped.
  connect(FPageListFrame->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            if (!FIsSettingCurrentPage)
              QMetaObject::invokeMethod(
                this, [this, start, row] { MovePage(start, row); }, Qt::QueuedConnection);
          });
  FPageListFrame->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenuPageList = new QMenu(this);
  connect(FPageListFrame, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A click beside the thumbnails has no valid index and becomes row -1, for which PageListMenu
    // offers only the new page.
    const QModelIndex index = FPageListFrame->indexAt(at);
    PageListMenu(index.isValid() ? index.row() : -1)->popup(FPageListFrame->viewport()->mapToGlobal(at));
  });
  FPageListFrameSmoothScroll = std::make_unique<TChartsVTreeSmoothScroll>(FPageListFrame);
  FChartListFrameSmoothScroll = std::make_unique<TChartsVTreeSmoothScroll>(FChartListFrame);

  // The ten arrange commands differ only in the library function they call. All of these take the
  // dashboard and the page and act on the objects selected there, so one helper can make them.
  acBringToFront = ArrangeAction(Translate(u"Bring to Front"_s), LibDV::dv_bringSelectedDashboardObjectsToFront);
  acBringToBack = ArrangeAction(Translate(u"Send to Back"_s), LibDV::dv_bringSelectedDashboardObjectsToBack);
  acAlignLeft = ArrangeAction(Translate(u"Align Left"_s), LibDV::dv_alignSelectedDashboardObjectsToLeft);
  acAlignRight = ArrangeAction(Translate(u"Align Right"_s), LibDV::dv_alignSelectedDashboardObjectsToRight);
  acAlignTop = ArrangeAction(Translate(u"Align Top"_s), LibDV::dv_alignSelectedDashboardObjectsToTop);
  acAlignBottom = ArrangeAction(Translate(u"Align Bottom"_s), LibDV::dv_alignSelectedDashboardObjectsToBottom);
  acAlignCenter = ArrangeAction(Translate(u"Align Center"_s), LibDV::dv_alignSelectedDashboardObjectsToVerticalCenter);
  acAlignMiddle =
    ArrangeAction(Translate(u"Align Middle"_s), LibDV::dv_alignSelectedDashboardObjectsToHorizontalCenter);
  acDistributeHorizontally = ArrangeAction(Translate(u"Distribute Horizontally"_s), LibDV::dv_distributeHorizontally);
  acDistributeVertically = ArrangeAction(Translate(u"Distribute Vertically"_s), LibDV::dv_distributeVertically);
  // Made by hand and not by ArrangeAction, so unlike the arrange commands it isn't added to the
  // form's own actions.
  acDeleteObjects = new QAction(Translate(u"Delete Selected"_s), this);
  connect(acDeleteObjects, &QAction::triggered, this,
          [this] { LibDV::dv_removeSelectedDashboardObjectsFromDiagram(FDVDashboardHandle, CurrentPage()); });
  SetupCaptions();
  UpdateZoomCaption();
}

// Makes the insertion tools at the left and Refresh and Present at the right. PrepareShow hides
// the strip's panel, yet the strip has to be built: its auto-refresh menu is also opened from the
// information pane, and SetupCaptions writes to its buttons.
void TChartsDashboardDesignForm::CreateToolStrip(QWidget* parent)
{
  auto* strip = new QHBoxLayout(parent);
  strip->setContentsMargins(8, 4, 8, 4);
  ToggleAddChartButton = ToolButton(parent, u"ToggleAddChartButton"_s, true);
  connect(ToggleAddChartButton, &QToolButton::clicked, this, [this] { ToggleAddChart(); });
  ToggleAddLabelButton = ToolButton(parent, u"ToggleAddLabelButton"_s, true);
  // The text and tile layer tools pass on the new state of the button, so a second click ends the
  // insertion that the first one began.
  connect(ToggleAddLabelButton, &QToolButton::clicked, this, [this](bool down) { ToggleAddLabel(down); });
  // Adding an image is a command that asks for the pictures at once; the other tools stay down
  // while their insertion runs.
  ToggleAddImageButton = ToolButton(parent, u"ToggleAddImageButton"_s, false);
  connect(ToggleAddImageButton, &QToolButton::clicked, this, [this] { AddImage(); });
  ToggleAddShapeButton = ToolButton(parent, u"ToggleAddShapeButton"_s, true);
  connect(ToggleAddShapeButton, &QToolButton::clicked, this, [this] { ShowShapePicker(); });
  ToggleAddTileLayerButton = ToolButton(parent, u"ToggleAddTileLayerButton"_s, true);
  connect(ToggleAddTileLayerButton, &QToolButton::clicked, this, [this](bool down) { ToggleAddTileLayer(down); });
  for (QToolButton* button : {ToggleAddChartButton, ToggleAddLabelButton, ToggleAddImageButton, ToggleAddShapeButton,
                              ToggleAddTileLayerButton})
    strip->addWidget(button);
  strip->addStretch(1);
  btRefresh = ToolButton(parent, u"RefreshButton"_s, false);
  // A click on the button refreshes at once; the arrow beside it opens the menu of intervals.
  btRefresh->setPopupMode(QToolButton::MenuButtonPopup);
  PopupMenuAutoRefresh = new QMenu(btRefresh);
  PopupMenuAutoRefresh->setObjectName(u"PopupMenuAutoRefresh"_s);
  btRefresh->setMenu(PopupMenuAutoRefresh);
  connect(btRefresh, &QToolButton::clicked, this, [this] { RefreshData(); });
  // For the tooltip: eventFilter works its text out each time it is asked for, since it tells the
  // age of the data.
  btRefresh->installEventFilter(this);
  strip->addWidget(btRefresh);
  btPresent = ToolButton(parent, u"btPresent"_s, false);
  connect(btPresent, &QToolButton::clicked, this, [this] { PresentFromCurrentPage(); });
  strip->addWidget(btPresent);
  // A narrow tab (a small window, a large scale) moves the least used tools into a menu first.
  FToolStripOverflow =
    new TToolStripOverflow(parent, strip, -1,
                           {ToggleAddTileLayerButton, ToggleAddShapeButton, ToggleAddImageButton, ToggleAddLabelButton,
                            btPresent, btRefresh, ToggleAddChartButton});
}

void TChartsDashboardDesignForm::CreateStatusBar()
{
  TntStatusBar1 = new QStatusBar(this);
  TntStatusBar1->setObjectName(u"TntStatusBar1"_s);
  TntStatusBar1->setSizeGripEnabled(false);
  // The read-only note goes in while the bar is empty, ahead of the tab's own items.
  SetStatusBar(TntStatusBar1);
  FPageInfo = new QLabel(TntStatusBar1);
  TntStatusBar1->addWidget(FPageInfo);
  FRefreshTime = new QLabel(TntStatusBar1);
  // The stretch of 1 gives this label the spare width, so the page text before it stays at its
  // natural size.
  TntStatusBar1->addWidget(FRefreshTime, 1);
  btStatusBarPresent = ToolButton(TntStatusBar1, u"btStatusBarPresent"_s, false);
  connect(btStatusBarPresent, &QToolButton::clicked, this, [this] { PresentFromCurrentPage(); });
  TntStatusBar1->addPermanentWidget(btStatusBarPresent);
  btZoom = ToolButton(TntStatusBar1, u"btZoom"_s, false);
  // The whole button opens the menu; it has no action of its own.
  btZoom->setPopupMode(QToolButton::InstantPopup);
  btZoom->setMinimumWidth(68);
  PopupZoom = new QMenu(btZoom);
  btZoom->setMenu(PopupZoom);
  CreateZoomActions();
  // The zoom may have changed since the menu was last open, so ShowZoomMenu runs each time before
  // it appears.
  connect(PopupZoom, &QMenu::aboutToShow, this, [this] { ShowZoomMenu(); });
  TntStatusBar1->addPermanentWidget(btZoom);

  acShowLeftPanel = new QAction(this);
  acShowLeftPanel->setCheckable(true);
  // Checked before the connection is made, so creating the action neither touches the pane nor
  // writes the setting.
  acShowLeftPanel->setChecked(true);
  // toggled also fires when code changes the check, not only on a click. Any change of this action
  // therefore shows or hides the pane and is stored for the next designer.
  connect(acShowLeftPanel, &QAction::toggled, this, [this](bool on) {
    SetShowLeftPanel(on);
    WriteSettingBool(u"ShowLeftPanel"_s, on);
  });
  acShowRightPanel = new QAction(this);
  acShowRightPanel->setCheckable(true);
  acShowRightPanel->setChecked(true);
  connect(acShowRightPanel, &QAction::toggled, this, [this](bool on) {
    SetShowRightPanel(on);
    WriteSettingBool(u"ShowRightPanel"_s, on);
  });
  // The default action lends the button its text, tooltip and check mark and is triggered by it.
  // The texts that SetupCaptions gives the action later show up on the button by themselves.
  btLeftPanel = ToolButton(TntStatusBar1, u"btLeftPanel"_s, true);
  btLeftPanel->setDefaultAction(acShowLeftPanel);
  btRightPanel = ToolButton(TntStatusBar1, u"btRightPanel"_s, true);
  btRightPanel->setDefaultAction(acShowRightPanel);
  TntStatusBar1->addPermanentWidget(btLeftPanel);
  TntStatusBar1->addPermanentWidget(btRightPanel);
}

// Fills the right side with the information pane, the hidden property panel and the dashboard's
// general pane, all in one column. Runs inside CreateControls, after plRight exists and before the
// status bar is made.
void TChartsDashboardDesignForm::CreatePanes()
{
  auto* right = NewColumnLayout(plRight);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  plInfoPageControl = new TInfoPageControlFrame(plRight);
  plInfoPageControl->setObjectName(u"plInfoPageControl"_s);
  plInfoPageControl->OnPageChanged = [this](TInfoPage* page) { InfoPageChanged(page); };
  // The header names the dashboard in place of the standard title, in the first of its three rows.
  FHeaderInfoPane = new TChartsHeaderInfoPanel(plInfoPageControl);
  FHeaderInfoPane->setObjectName(u"FHeaderInfoPane"_s);
  // Each call adds one row; the loop gives the header its three.
  for (int slot = 0; slot < 3; ++slot)
    FHeaderInfoPane->addInfo(true);
  plInfoPageControl->setCustomizeTitle(true, FHeaderInfoPane);
  FGeneralInfoFrame = new TOrvantaGeneralInfoFrame;
  FGeneralInfoFrame->setObjectName(u"FGeneralInfoFrame"_s);
  // The general page alone: no tab row, and its own title names the dashboard.
  plInfoPageControl->SetHideTabForSinglePage(true);
  FGeneralInfoPane = plInfoPageControl->addPage(FGeneralInfoFrame, QString(), u"INFO_OBJECTS_PROPERTIES"_s,
                                                u"INFO_OBJECTS_PROPERTIES_SELECTED"_s, false, false);
  FGeneralInfoFrame->PrepareShow();
  FGeneralInfoFrame->ApplyTheme();
  // The pane's buttons lead to the same methods as the tool strip and the status bar, so a change
  // of PresentFromCurrentPage or RefreshData reaches every place that offers it.
  FGeneralInfoFrame->PresentButtonOnClickEvent = [this](QObject*) { PresentFromCurrentPage(); };
  FGeneralInfoFrame->RefreshDataOnClickEvent = [this](QObject*) { RefreshData(); };
  plInfoPageControl->setActivePage(FGeneralInfoPane);
  right->addWidget(plInfoPageControl, 1);
  // The dashboard's property panel waits hidden beside the information pane.
  plChartProperties = NewNamedPanel(plRight, u"plChartProperties"_s);
  plChartProperties->hide();
  NewColumnLayout(plChartProperties);
  right->addWidget(plChartProperties, 1);
  CreateDashboardGeneralPane(right);
  CreateUsingTree();
}

void TChartsDashboardDesignForm::SetupCaptions()
{
  ToggleAddChartButton->setText(Translate(u"Chart"_s));
  ToggleAddChartButton->setToolTip(Translate(u"Add Chart"_s));
  ToggleAddLabelButton->setText(Translate(u"Text"_s));
  ToggleAddLabelButton->setToolTip(Translate(u"Add Text"_s));
  ToggleAddImageButton->setText(Translate(u"Image"_s));
  ToggleAddImageButton->setToolTip(Translate(u"Add Image"_s));
  ToggleAddShapeButton->setText(Translate(u"Shape"_s));
  ToggleAddShapeButton->setToolTip(Translate(u"Add Shape"_s));
  ToggleAddTileLayerButton->setText(Translate(u"Tile Layer"_s));
  ToggleAddTileLayerButton->setToolTip(Translate(u"Add Tile Layer"_s));
  btPresent->setText(Translate(u"Present"_s));
  btStatusBarPresent->setText(Translate(u"Present"_s));
  btStatusBarPresent->setToolTip(Translate(u"Present"_s));
  acShowLeftPanel->setText(Translate(u"Pages"_s));
  acShowLeftPanel->setToolTip(Translate(u"Hide or show the Pages"_s));
  acShowRightPanel->setText(Translate(u"Properties"_s));
  acShowRightPanel->setToolTip(Translate(u"Hide or show the Properties"_s));
  // New texts change the widths of the buttons, so which tools fit on the strip has to be worked
  // out again.
  if (FToolStripOverflow)
    FToolStripOverflow->Relayout();
}

QAction* TChartsDashboardDesignForm::ArrangeAction(const QString& caption,
                                                   void (*entry)(TDeverirHandle, TDeverirHandle))
{
  auto* action = new QAction(caption, this);
  // The page is looked up when the command runs and not when the action is made, so the command
  // acts on the page then on view.
  connect(action, &QAction::triggered, this, [this, entry] { entry(FDVDashboardHandle, CurrentPage()); });
  // As one of the form's own actions it can be triggered by a shortcut while the form has the
  // focus, even when no menu shows it.
  addAction(action);
  return action;
}

bool TChartsDashboardDesignForm::CloseQuery()
{
  // A text being edited is committed before the form goes.
  EndTextEdit(true);
  // The form has no reason of its own to stay open, so the answer is true in every case.
  return true;
}

void TChartsDashboardDesignForm::keyPressEvent(QKeyEvent* event)
{
  // While a presentation runs, its window has the keys.
  if (ChartsDashboardPresentForm) {
    event->ignore();
    return;
  }
  // Other flags, such as the one Qt sets for keypad keys, are masked out; the exact comparisons
  // below would fail because of them.
  const Qt::KeyboardModifiers modifiers =
    event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  switch (event->key()) {
  case Qt::Key_Escape:
    // Never closes the tab: it ends an insertion mode.
    if (!FMemo || !FMemo->isVisible())
      SetDiagramMode(0);
    // Escape ends here in either case, also while the text editor is open and the mode is left
    // alone, so the base class never gets to see it.
    return;
  case Qt::Key_R:
    // The match is exact: Ctrl+Shift+R, or Ctrl+R on a dashboard without live data, goes on to the
    // base class.
    if (modifiers == Qt::ControlModifier && FRefreshOffered) {
      RefreshData();
      return;
    }
    break;
  // Shift+F5 starts at the page on view and F5 alone at the first one. With Ctrl or Alt nothing
  // starts, but the key is still used up here.
  case Qt::Key_F5:
    if (modifiers == Qt::ShiftModifier)
      PresentFromCurrentPage();
    else if (modifiers == Qt::NoModifier)
      PresentFromFirstPage();
    // The presenter reacts to F5 only once the key that opened it is released.
    if (ChartsDashboardPresentForm)
      ChartsDashboardPresentForm->FShouldHandleKeyF5 = false;
    return;
  default:
    break;
  }
  TDockableBaseForm::keyPressEvent(event);
}

void TChartsDashboardDesignForm::keyReleaseEvent(QKeyEvent* event)
{
  // The other half of the F5 rule in keyPressEvent: when the release arrives at this form and not
  // at the presenter, the presenter is told here that F5 counts again.
  if (event->key() == Qt::Key_F5 && ChartsDashboardPresentForm)
    ChartsDashboardPresentForm->FShouldHandleKeyF5 = true;
  TDockableBaseForm::keyReleaseEvent(event);
}

// One filter for all the watched widgets, told apart by the watched object. Answering true uses
// the event up, so the widget never sees it; branches that only react, such as the refresh label
// and the title at the top, fall through to the base class and let the widget handle the event as
// usual.
bool TChartsDashboardDesignForm::eventFilter(QObject* watched, QEvent* event)
{
  // A label has no clicked signal, so click and hover are put together from its mouse events. A
  // click counts when the left button is released.
  if (watched == laDashboardGeneralRefreshData) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      laDashboardGeneralRefreshDataClick();
    else if (event->type() == QEvent::Enter)
      laDashboardGeneralRefreshDataMouseEnter();
    else if (event->type() == QEvent::Leave)
      laDashboardGeneralRefreshDataMouseLeave();
  } else if (watched == plDashboardGeneralTitle && event->type() == QEvent::Resize) {
    LayoutDashboardGeneralTitle();
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == FMemo) {
      // Ctrl+Enter commits, Escape discards; plain Enter is a line break.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        // Using up the key keeps the editor from adding a line break to the text it has just
        // committed.
        EndTextEdit(true);
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        EndTextEdit(false);
        return true;
      }
    } else if (watched == FPageListFrame && !ChartsDashboardPresentForm) {
      // These keys would otherwise move the list's own current row or the focus. SelectPageByKey
      // decides instead and also says whether the key was used. While a presentation runs the list
      // is left to its usual behaviour.
      switch (key->key()) {
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return SelectPageByKey(key->key(), key->modifiers());
      default:
        break;
      }
    }
  } else if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && FVFView &&
             watched == FVFView->viewport()) {
    // Only the designer's own chart list drops charts here.
    auto* drag = static_cast<QDropEvent*>(event);
    // source() is nil for a drag from another application, so such a drag never matches. Moves
    // have to be accepted as well as the entry, or Qt would refuse the drop; both event types
    // derive from QDropEvent, which makes the cast above valid.
    if (drag->source() == FChartListFrame) {
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
  } else if (event->type() == QEvent::Drop && FVFView && watched == FVFView->viewport()) {
    auto* drop = static_cast<QDropEvent*>(event);
    // A drop that adds no chart is not accepted here and goes on to the base class like any other
    // event.
    if (drop->source() == FChartListFrame && DropChartsOnDiagram(drop->position().toPoint())) {
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
  } else if (event->type() == QEvent::ToolTip && watched == btRefresh) {
    TCMChartsDashboard dashboard;
    dashboard.setCCHandle(FDashboardHandle);
    int64_t updateTime = 0;
    {
      // The time is copied inside the block, so the read access has ended before the tooltip is
      // put on screen.
      const TCMReadAccess access(dashboard);
      updateTime = dashboard.DataSourcesEarliestUpdateTime();
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       RefreshTimeHint(updateTime, QDateTime::currentDateTimeUtc()), btRefresh);
    // Used up, or the button would go on to show its own tooltip over this one.
    return true;
  } else if (event->type() == QEvent::Show && watched == FVTUsing) {
    // The tree's contents wait until the tree is actually shown, so a hidden one costs nothing.
    FillUsingTreeInSight();
  } else if (event->type() == QEvent::FocusOut && watched == FMemo && FMemo->isVisible()) {
    // Leaving the editor for another control commits; another window or a menu taking the focus
    // for a while does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      EndTextEdit(true);
  }
  return TDockableBaseForm::eventFilter(watched, event);
}

// --- Status bar and information pane ---------------------------------------------------------

QString TChartsDashboardDesignForm::PageInfoText() const
{
  // The count comes from the library on each call and not from the page list, so the text is right
  // even before the list is rebuilt.
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  if (count <= 0)
    return Translate(u"No pages"_s);
  QString text = Translate(u"Page %s of %s"_s);
  // Each replacement takes the first "%s" still in the text: with index 1 and 5 pages, the first
  // becomes 2 and the next 5, giving "Page 2 of 5". A translation therefore has to name the page
  // before the count.
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(FCurrentPageIndex + 1));
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(count));
  return text;
}

QString TChartsDashboardDesignForm::RefreshTimeText() const { return FRefreshTime ? FRefreshTime->text() : QString(); }

void TChartsDashboardDesignForm::UpdateStatusBarTexts()
{
  // Nothing to fill before CreateStatusBar has run.
  if (!FPageInfo)
    return;
  FPageInfo->setText(PageInfoText());
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  QString time;
  {
    const TCMReadAccess access(dashboard);
    time = dashboard.DataSourcesEarliestUpdateTimeStr();
  }
  // Without a refresh time the panel keeps what it showed.
  if (!time.isEmpty())
    FRefreshTime->setText(Translate(u"Data Refresh Time"_s) + u": "_s + time);
}

void TChartsDashboardDesignForm::RefreshPageInfo()
{
  // For use after a change of page: the information pane shows the note of the page on view, and
  // the status bar its number.
  RefreshGeneralInfo();
  UpdateStatusBarTexts();
}

// Reads everything under one read access into local strings and FGeneralInfoLines, and touches the
// frame only after the access has ended. The lines are thus up to date even when there is no frame
// to show them.
void TChartsDashboardDesignForm::RefreshGeneralInfo()
{
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  QString note, name;
  {
    const TCMReadAccess access(dashboard);
    dashboard.fetchProperties();
    name = dashboard.GetName();
    const QStringList notes = dashboard.DiagramNotes();
    // Before a page is chosen the index is negative; the first page's note stands in then.
    const int index = FCurrentPageIndex < 0 ? 0 : FCurrentPageIndex;
    // A dashboard with fewer notes than pages has no note for the others.
    note = index < notes.size() ? notes.at(index) : QString();
    // Each line is a caption and a value joined by "=", and is passed to the frame in that form.
    FGeneralInfoLines = {Translate(u"Page Size"_s) + u"="_s + dashboard.PaperSize(),
                         Translate(u"Created Date"_s) + u"="_s + dashboard.GetCreateTime(),
                         Translate(u"Modified Date"_s) + u"="_s + dashboard.GetModifyTime(),
                         Translate(u"Remarks"_s) + u"="_s + dashboard.GetRemarks(),
                         Translate(u"Page Note"_s) + u"="_s + note};
  }
  if (!FGeneralInfoFrame)
    return;
  TCMInfoLines lines;
  for (const QString& line : FGeneralInfoLines)
    lines.append(TCMInfoLine{line, 0, std::nullopt});
  FGeneralInfoFrame->UpdateInfo(name, FRefreshOffered, true, lines);
}

// Words the age of the data, taking updateTime as seconds since 1970 in UTC. An age of 3 seconds
// gives "Now", 45 gives "<1m", 150 gives "2m" by whole division, and from 3600 on the local date
// and time appear. The current time is a parameter, so the caller decides what the age is measured
// against.
QString TChartsDashboardDesignForm::RefreshTimeHint(int64_t updateTime, const QDateTime& now)
{
  QString when;
  // Zero or less means that no refresh time is known.
  if (updateTime < 1) {
    when = u"--"_s;
  } else {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(updateTime, Qt::UTC);
    const int64_t elapsed = time.secsTo(now);
    // This also catches a negative age, as when the data's clock runs ahead of this one.
    if (elapsed <= 4)
      when = Translate(u"Now"_s);
    else if (elapsed <= 59)
      when = u"<1m"_s;
    else if (elapsed <= 3599)
      when = QString::number(elapsed / 60) + u"m"_s;
    else {
      const QDateTime local = time.toLocalTime();
      when = local.toString(u"yyyy-MM-dd"_s);
      // The time is left out at exactly midnight.
      if (local.time() != QTime(0, 0))
        when += u" "_s + local.toString(u"HH:mm:ss"_s);
    }
  }
  return Translate(u"Data Refresh Time"_s) + u": "_s + when;
}

TDeverirHandle TChartsDashboardDesignForm::GetShortCutVariant()
{
  TCMReading<TCMChartsDashboard> dashboard(FDashboardHandle);
  return dashboard.ShortCutVariant();
}

void TChartsDashboardDesignForm::ApplyTheme()
{
  TDockableBaseForm::ApplyTheme();
  // The constructor connects this method to the theme notifier, so it can run before PrepareShow.
  // No left pane means that CreateControls has not run and none of the widgets below exist.
  if (!plLeft)
    return;
  // The panes and the header take the theme's roles, which the style keeps up with each switch.
  for (QWidget* panel : {plLeft, plClient, plRight, plChartList, plChartProperties})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  plInfoPageControl->applyTheme(IsDarkTheme());
  FGeneralInfoFrame->ApplyTheme();
}

void TChartsDashboardDesignForm::UpdateNotificationBarError(const QString& AMessage, const QString& AUrl,
                                                            const QString& AUrlCaption,
                                                            const QList<TErrorBarAction>* AActionList)
{
  // A nil action list becomes an empty one, since the bar takes a list by value or reference and
  // never a pointer. The bar is made by CreateControls, so PrepareShow has to come first.
  FErrorBar->UpdateError(AMessage, AUrl, AUrlCaption, AActionList ? *AActionList : QList<TErrorBarAction>());
}

void TChartsDashboardDesignForm::CloseNotificationBarError() { FErrorBar->CloseError(); }

TNotificationBar* TChartsDashboardDesignForm::NotificationBarError() const { return FErrorBar->Bar(); }

QWidget* TChartsDashboardDesignForm::ErrorBarPanel() const { return FErrorBar; }

// Fills the one menu anew for the given row and hands it back; the next call replaces the
// contents, so the result is for immediate use. Row -1 stands for the empty part of the list.
QMenu* TChartsDashboardDesignForm::PageListMenu(int row)
{
  PopupMenuPageList->clear();
  PopupMenuPageList->addAction(Translate(u"New Page"_s), this, [this] { NewPage(); });
  if (row >= 0) {
    // A page outside the selection becomes the only one selected, so the commands act on what was
    // clicked. A page inside the selection leaves it alone, which lets one command act on several
    // pages.
    if (!FPageListFrame->item(row)->isSelected()) {
      FPageListFrame->clearSelection();
      FPageListFrame->item(row)->setSelected(true);
    }
    PopupMenuPageList->addAction(Translate(u"Duplicate Page"_s), this, [this] { DuplicatePage(); });
    QAction* remove = PopupMenuPageList->addAction(Translate(u"Delete Page"_s), this, [this] { DeletePage(); });
    // Never every page: a dashboard keeps at least one.
    const qsizetype selected = FPageListFrame->selectedItems().size();
    // With 3 pages, 2 selected can be deleted and all 3 can't.
    remove->setEnabled(selected > 0 && selected < LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle));
  }
  return PopupMenuPageList;
}

// --- Pane sizes ------------------------------------------------------------------------------

// Each pane's width in pixels and in milli-points, which a screen of another density reads back.
void TChartsDashboardDesignForm::SavePaneSizes()
{
  // The scale of the screen the form is on now. LoadPaneSizes asks again for its own screen, which
  // may be another one by then.
  const float scale = GeometryScale(screen());
  TDeverirRegistry registry;
  if (!registry.OpenKey(SettingsKey, true))
    return;
  const std::pair<QString, int> sizes[] = {{u"DashboardLeftPaneSize"_s, plLeft->width()},
                                           {u"DashboardRightPaneSize"_s, plRight->width()}};
  // Each width makes two values, "DashboardLeftPaneSize" and the same name with "MilliPt" added.
  // LoadPaneSizes builds the names the same way, so both methods have to change together.
  for (const auto& [name, size] : sizes) {
    registry.WriteDword(name, uint32_t(size));
    registry.WriteDword(name + u"MilliPt"_s, uint32_t(PixelToMilliPtByScale(size, scale)));
  }
  registry.CloseKey();
}

// The milli-point width wins over the pixel width when both are kept; each within the pane's
// least and greatest width.
void TChartsDashboardDesignForm::LoadPaneSizes()
{
  const float scale = GeometryScale(screen());
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(SettingsKey))
    return;
  // Starts from the given width, lets the stored pixels replace it and then the stored
  // milli-points. Each value is limited while still unsigned, since a huge one could turn negative
  // as an int. For the left pane, 4000000000 pixels become 500, a stored 90 ends as 160, and
  // nothing stored leaves 180.
  const auto stored = [&](const QString& name, int size, int least, int most) {
    if (const std::optional<uint32_t> pixels = registry.ReadDword(name))
      size = int(std::min<uint32_t>(*pixels, uint32_t(most)));
    // The limit in milli-points is only a rough bound against overflow: at most 2000 * 1000, which
    // fits an int. The clamp after the conversion sets the real range.
    if (const std::optional<uint32_t> points = registry.ReadDword(name + u"MilliPt"_s))
      size = MilliPtToPixelByScale(int(std::min<uint32_t>(*points, uint32_t(most) * 1000)), scale);
    return std::clamp(size, least, most);
  };
  const int left = stored(u"DashboardLeftPaneSize"_s, LeftPaneWidth, LeftPaneMinWidth, LeftPaneMaxWidth);
  const int right = stored(u"DashboardRightPaneSize"_s, RightPaneWidth, RightPaneMinWidth, RightPaneMaxWidth);
  registry.CloseKey();
  // The page takes the rest.
  const QList<int> widths = {left, std::max(1, FPaneSplitter->width() - left - right), right};
  FPaneSplitter->setSizes(widths);
}

// --- View settings ---------------------------------------------------------------------------

void TChartsDashboardDesignForm::WriteSettingBool(const QString& name, bool value)
{
  // When the key can't be opened the value is simply not kept, and the next read finds whatever
  // was there before.
  TDeverirRegistry registry;
  if (registry.OpenKey(SettingsKey, true))
    registry.WriteDword(name, value ? 1 : 0);
}

std::optional<bool> TChartsDashboardDesignForm::ReadSettingBool(const QString& name)
{
  // There are three answers, and callers rely on the difference: nullopt means that the user never
  // chose, which is not the same as off. ApplyViewSettings leaves the library's grid alone in that
  // case. Any value other than 0 reads as on.
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(SettingsKey))
    return std::nullopt;
  const auto value = registry.ReadDword(name);
  return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

const QStringList& TChartsDashboardDesignForm::ViewSettingNames()
{
  // The order is a contract. The captions in CreateViewSettingActions, the setters in
  // ApplyViewSettings and FViewSettingActions are matched with it by index, and the guide kinds
  // have to follow "ShowAlignmentGuide" at the end. The strings are also the names of the stored
  // values, so renaming one loses the user's choice.
  static const QStringList names = {
    u"ShowGrid"_s,           u"SnapToGrid"_s,        u"ShowAlignmentGuide"_s,     u"ShowAlignmentCenter"_s,
    u"ShowAlignmentEdges"_s, u"ShowAlignmentSize"_s, u"ShowAlignmentDistribute"_s};
  return names;
}

bool TChartsDashboardDesignForm::ViewSetting(const QString& name) const
{
  // Until the user chooses, the grid is shown and snapped to, and the alignment guides show at
  // object centres and for relative sizes and spacing, but not at object edges.
  return ReadSettingBool(name).value_or(name != u"ShowAlignmentEdges"_s);
}

QAction* TChartsDashboardDesignForm::ViewSettingAction(const QString& name) const
{
  const qsizetype index = ViewSettingNames().indexOf(name);
  // A name that isn't in the list answers nil, as does one whose action hasn't been made.
  return index < 0 ? nullptr : FViewSettingActions.value(index);
}

void TChartsDashboardDesignForm::SetViewSetting(const QString& name, bool on)
{
  // Written first, because ApplyViewSettings reads the settings back instead of taking the new
  // value from here. If the write fails, the check mark returns to the stored state.
  WriteSettingBool(name, on);
  ApplyViewSettings();
}

void TChartsDashboardDesignForm::CreateViewSettingActions()
{
  const QString captions[] = {Translate(u"Show Grid"_s),
                              Translate(u"Snap to Grid"_s),
                              Translate(u"Show Alignment Guide"_s),
                              Translate(u"Show Guides at Object Center"_s),
                              Translate(u"Show Guides at Object Edges"_s),
                              Translate(u"Show Guides for Relative Sizing"_s),
                              Translate(u"Show Guides for Relative Spacing"_s)};
  // Walks the names and the captions side by side, so both need the same length and order.
  for (qsizetype index = 0; index < ViewSettingNames().size(); ++index) {
    const QString name = ViewSettingNames().at(index);
    auto* action = new QAction(captions[index], this);
    action->setCheckable(true);
    // No menu offers these commands: the settings are kept and applied all the same.
    action->setVisible(false);
    // triggered comes from a user's action and not from setChecked, so ApplyViewSettings can set
    // the check marks without ending up here again.
    connect(action, &QAction::triggered, this, [this, name](bool checked) { SetViewSetting(name, checked); });
    FViewSettingActions.append(action);
  }
  // By TDVDashboardObjectListSortBy; no menu offers them either.
  const QString sortCaptions[] = {Translate(u"Sort by Z-Order"_s), Translate(u"Sort by Name"_s),
                                  Translate(u"Sort by Type"_s)};
  // The enum's value serves as the index of the caption and, in UpdateObjectListSortBy, of the
  // action, so its values have to run from 0 without gaps in the order of the captions.
  for (int sortBy = dvDashboardObjectListSortByZOrder; sortBy <= dvDashboardObjectListSortByType; ++sortBy) {
    auto* action = new QAction(sortCaptions[sortBy], this);
    action->setCheckable(true);
    action->setVisible(false);
    connect(action, &QAction::triggered, this,
            [this, sortBy] { SetObjectListSortBy(TDVDashboardObjectListSortBy(sortBy)); });
    FSortByActions.append(action);
  }
  // Only marks the starting order; the host isn't told, as it would be by SetObjectListSortBy.
  UpdateObjectListSortBy(dvDashboardObjectListSortByZOrder);
}

void TChartsDashboardDesignForm::UpdateObjectListSortBy(TDVDashboardObjectListSortBy sortBy)
{
  // Leaves exactly the chosen action checked. Triggering a checkable action that is already
  // checked turns it off, and this puts the mark back.
  for (qsizetype index = 0; index < FSortByActions.size(); ++index)
    FSortByActions[index]->setChecked(index == sortBy);
}

// The user's way to change the order: the marks follow at once and the host is told to sort. To
// bring only the marks in line, UpdateObjectListSortBy is enough.
void TChartsDashboardDesignForm::SetObjectListSortBy(TDVDashboardObjectListSortBy sortBy)
{
  UpdateObjectListSortBy(sortBy);
  FHost->SetDashboardObjectListSortBy(sortBy);
}

void TChartsDashboardDesignForm::ApplyViewSettings()
{
  using TSetter = void (*)(TDeverirHandle, uint8_t);
  // Matched by index with ViewSettingNames().
  const TSetter setters[] = {LibDV::dv_workspaceSetShowGridLine,           LibDV::dv_workspaceSetSnapToGrid,
                             LibDV::dv_workspaceSetShowAlignmentGuide,     LibDV::dv_workspaceSetShowAlignmentCenter,
                             LibDV::dv_workspaceSetShowAlignmentEdges,     LibDV::dv_workspaceSetShowAlignmentSize,
                             LibDV::dv_workspaceSetShowAlignmentDistribute};
  // Without a workspace the handle is 0: the check marks are still brought up to date and the
  // library is left alone.
  const TDeverirHandle workspace = FDVWorkspace ? FDVWorkspace->VFContextHandle() : 0;
  for (qsizetype index = 0; index < ViewSettingNames().size(); ++index) {
    const QString& name = ViewSettingNames().at(index);
    const bool on = ViewSetting(name);
    FViewSettingActions[index]->setChecked(on);
    // The grid and its snapping reach the library only once the user chose them: until then the
    // library's own setting holds. The guides always follow their check marks.
    const bool userChoiceOnly = name == u"ShowGrid"_s || name == u"SnapToGrid"_s;
    if (workspace && (!userChoiceOnly || ReadSettingBool(name)))
      setters[index](workspace, on ? 1 : 0);
  }
  // The guide kinds apply only while the guide is shown; turned off, they keep their checks.
  const qsizetype guide = ViewSettingNames().indexOf(u"ShowAlignmentGuide"_s);
  // The guide sits at index 2, so this covers 3 to 6: centre, edges, sizing and spacing. Only
  // whether they can be used changes here; their checks and stored values stay.
  for (qsizetype index = guide + 1; index < FViewSettingActions.size(); ++index)
    FViewSettingActions[index]->setEnabled(FViewSettingActions[guide]->isChecked());
}
