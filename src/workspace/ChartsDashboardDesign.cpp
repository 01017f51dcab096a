#include "workspace/ChartsDashboardDesign.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsIntervalRefreshConfig.h"
#include "model/CONotificationCenter.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/DVRightClickMenu.h"
#include "workspace/DVWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TChartsDashboardDesignForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsChartDataFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardDesignForm, OnChartsObjectCopied))

namespace {

// The view's use cases of a designer's page.
constexpr int32_t PageViewUseCases[] = {34, 33, 35};

// The clipboard format of copied dashboard objects, and the most the library takes of it.
const QString DashboardClipboardFormat = u"deverir_dashboard"_s;
constexpr qsizetype MaxDashboardClipboardSize = 4 * 1024 * 1024;

// The record of "ChartsObjectCopied".
struct TChartsObjectCopiedInfo {
  int32_t Size = 0;
  const char* Data = nullptr;
  const char* Text = nullptr;
};
static_assert(sizeof(TChartsObjectCopiedInfo) == 24);

bool AskDeletePages(QWidget* parent, int count)
{
  return QMessageBox::question(parent, u"Delete Page"_s,
                               count == 1 ? u"Delete the selected page?"_s
                                          : u"Delete the %1 selected pages?"_s.arg(count)) == QMessageBox::Yes;
}

// A new core-library pointer vector of pages, or nil when none is given.
TDeverirHandle PageVector(const std::vector<TDeverirHandle>& pages)
{
  if (pages.empty())
    return 0;
  const TDeverirHandle vector = LibCC::ptrVectorCreate();
  for (const TDeverirHandle page : pages)
    LibCC::ptrVectorAppend(vector, page);
  return vector;
}

} // namespace

TChartsDashboardDesignForm::TChartsDashboardDesignForm(QWidget* owner) : QWidget(owner)
{
  setObjectName(u"ChartsDashboardDesignForm"_s);
  ConfirmDeletePages = AskDeletePages;
}

TChartsDashboardDesignForm::~TChartsDashboardDesignForm()
{
  *FAlive = false;
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  delete FVFView;
  FVFView = nullptr;
}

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
    const TCMReadAccess access(dashboard);
    FDVDashboardHandle = TDeverirHandle(dashboard.DVDashboard());
  }
  if (CONotificationCenter)
  {
    FObserverID = CONotificationCenter->addObserver(this, this, u"OnChartsChartDataFetched"_s,
                                                    u"ChartsChartDataFetched"_s, 0, nullptr);
    CONotificationCenter->addObserver(this, this, u"OnChartsObjectCopied"_s, u"ChartsObjectCopied"_s,
                                      FDashboardHandle, nullptr);
  }
  CreateControls();
  RebuildPageList();
  SetCurrentPage(0);
  FillAutoRefreshMenu();
  CCDeverir->chartsWorkspaceFormRefreshData(FWorkspaceDesignFormHandle, FDashboardHandle);
}

void TChartsDashboardDesignForm::CreateControls()
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pages = new QWidget(this);
  auto* pagesLayout = new QVBoxLayout(pages);
  pagesLayout->addWidget(new QLabel(u"Pages"_s, pages));
  FPageListFrame = new QListWidget(pages);
  FPageListFrame->setObjectName(u"PageList"_s);
  FPageListFrame->setSelectionMode(QAbstractItemView::ExtendedSelection);
  pagesLayout->addWidget(FPageListFrame);
  pages->setFixedWidth(160);
  layout->addWidget(pages);

  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* client = new QWidget(right);
  client->setMinimumSize(320, 200);
  rightLayout->addWidget(client, 1);
  auto* status = new QHBoxLayout();
  FPageInfo = new QLabel(right);
  btRefresh = new QToolButton(right);
  btRefresh->setPopupMode(QToolButton::MenuButtonPopup);
  PopupMenuAutoRefresh = new QMenu(btRefresh);
  btRefresh->setMenu(PopupMenuAutoRefresh);
  connect(btRefresh, &QToolButton::clicked, this, [this] { RefreshData(); });
  btZoom = new QToolButton(right);
  btZoom->setPopupMode(QToolButton::InstantPopup);
  PopupZoom = new QMenu(btZoom);
  btZoom->setMenu(PopupZoom);
  connect(PopupZoom, &QMenu::aboutToShow, this, [this] { FillZoomMenu(); });
  status->addWidget(FPageInfo, 1);
  status->addWidget(btRefresh);
  status->addWidget(btZoom);
  rightLayout->addLayout(status);
  layout->addWidget(right, 1);

  FVFView = new TVFView(client, FDVWorkspace);
  for (const int32_t useCase : PageViewUseCases)
    FVFView->ActivateUseCase(useCase);
  FVFView->OnZoomRatioChanged = [this](TVFView*) { ZoomRatioChanged(); };
  PopupMenuObject = new QMenu(this);
  FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
    if (param.clientContextType == 0 && param.clientContext)
      FillRightClickMenu(PopupMenuObject, TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext)));
    PopupMenuObject->popup(FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y)));
  };

  connect(FPageListFrame, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FIsSettingCurrentPage && row >= 0)
      SetCurrentPage(row);
  });
  FPageListFrame->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto addPageAction = [this](const QString& caption, void (TChartsDashboardDesignForm::*command)()) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, command);
    FPageListFrame->addAction(action);
  };
  addPageAction(u"New Page"_s, &TChartsDashboardDesignForm::NewPage);
  addPageAction(u"Duplicate Page"_s, &TChartsDashboardDesignForm::DuplicatePage);
  addPageAction(u"Delete Page"_s, &TChartsDashboardDesignForm::DeletePage);

  acBringToFront = ArrangeAction(u"Bring to Front"_s, LibDV::dv_bringSelectedDashboardObjectsToFront);
  acBringToBack = ArrangeAction(u"Send to Back"_s, LibDV::dv_bringSelectedDashboardObjectsToBack);
  acAlignLeft = ArrangeAction(u"Align Left"_s, LibDV::dv_alignSelectedDashboardObjectsToLeft);
  acAlignRight = ArrangeAction(u"Align Right"_s, LibDV::dv_alignSelectedDashboardObjectsToRight);
  acAlignTop = ArrangeAction(u"Align Top"_s, LibDV::dv_alignSelectedDashboardObjectsToTop);
  acAlignBottom = ArrangeAction(u"Align Bottom"_s, LibDV::dv_alignSelectedDashboardObjectsToBottom);
  acAlignCenter = ArrangeAction(u"Align Center"_s, LibDV::dv_alignSelectedDashboardObjectsToVerticalCenter);
  acAlignMiddle = ArrangeAction(u"Align Middle"_s, LibDV::dv_alignSelectedDashboardObjectsToHorizontalCenter);
  acDistributeHorizontally = ArrangeAction(u"Distribute Horizontally"_s, LibDV::dv_distributeHorizontally);
  acDistributeVertically = ArrangeAction(u"Distribute Vertically"_s, LibDV::dv_distributeVertically);
  acDeleteObjects = new QAction(u"Delete Selected"_s, this);
  connect(acDeleteObjects, &QAction::triggered, this,
          [this] { LibDV::dv_removeSelectedDashboardObjectsFromDiagram(FDVDashboardHandle, CurrentPage()); });
  UpdateZoomCaption();
}

QAction* TChartsDashboardDesignForm::ArrangeAction(const QString& caption,
                                                   void (*entry)(TDeverirHandle, TDeverirHandle))
{
  auto* action = new QAction(caption, this);
  connect(action, &QAction::triggered, this, [this, entry] { entry(FDVDashboardHandle, CurrentPage()); });
  addAction(action);
  return action;
}

TDeverirHandle TChartsDashboardDesignForm::CurrentPage() const
{
  return LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, FCurrentPageIndex);
}

void TChartsDashboardDesignForm::RebuildPageList()
{
  FIsSettingCurrentPage = true;
  FPageListFrame->clear();
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  for (int32_t index = 0; index < count; ++index)
    FPageListFrame->addItem(QString::number(index + 1));
  FIsSettingCurrentPage = false;
}

void TChartsDashboardDesignForm::SetCurrentPage(int index)
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  if (count <= 0)
    return;
  FIsSettingCurrentPage = true;
  FCurrentPageIndex = std::clamp(index, 0, count - 1);
  FPageListFrame->setCurrentRow(FCurrentPageIndex);
  const TDeverirHandle page = CurrentPage();
  LibDV::dv_switchPageUpdateControlAndDiagram(FDVDashboardHandle, FVFView->VFControlHandle(), page);
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  {
    const TCMReadWriteAccess access(dashboard);
    dashboard.SetCurrentDiagram(int64_t(page));
  }
  FIsSettingCurrentPage = false;
  RefreshPageInfo();
}

QString TChartsDashboardDesignForm::PageInfoText() const
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  if (count <= 0)
    return u"No pages"_s;
  QString text = u"Page %s of %s"_s;
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(FCurrentPageIndex + 1));
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(count));
  return text;
}

void TChartsDashboardDesignForm::RefreshPageInfo()
{
  if (FPageInfo)
    FPageInfo->setText(PageInfoText());
}

bool TChartsDashboardDesignForm::SelectPageByKey(int key, Qt::KeyboardModifiers shift)
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  int index = FCurrentPageIndex;
  switch (key) {
  case Qt::Key_Home:
    index = 0;
    break;
  case Qt::Key_End:
    index = count - 1;
    break;
  case Qt::Key_PageUp:
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Backtab:
    index = std::max(0, FCurrentPageIndex - 1);
    break;
  case Qt::Key_Tab:
    index = shift == Qt::ShiftModifier ? std::max(0, FCurrentPageIndex - 1)
                                       : std::min(count - 1, FCurrentPageIndex + 1);
    break;
  case Qt::Key_PageDown:
  case Qt::Key_Right:
  case Qt::Key_Down:
    index = std::min(count - 1, FCurrentPageIndex + 1);
    break;
  default:
    break;
  }
  SetCurrentPage(index);
  return true;
}

void TChartsDashboardDesignForm::MovePage(int sourceItemIndex, int targetItemIndex)
{
  const int to = sourceItemIndex < targetItemIndex ? targetItemIndex - 1 : targetItemIndex;
  LibDV::dv_movePageDiagram(FDVDashboardHandle, sourceItemIndex, to);
  RebuildPageList();
  SetCurrentPage(to);
}

void TChartsDashboardDesignForm::keyPressEvent(QKeyEvent* event)
{
  // While a presentation runs, its window has the keys.
  if (ChartsDashboardPresentForm) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_F5) {
    StartPresentation();
    return;
  }
  if (FPageListFrame && FPageListFrame->hasFocus() && SelectPageByKey(event->key(), event->modifiers()))
    return;
  QWidget::keyPressEvent(event);
}

double TChartsDashboardDesignForm::ObtainZoomPercent() const
{
  return FVFView ? FVFView->GetZoomRatio() * 100 : 100;
}

const std::vector<int>& TChartsDashboardDesignForm::ZoomSteps()
{
  static const std::vector<int> steps = {30, 50, 75, 100, 150, 200, 300, 400};
  return steps;
}

void TChartsDashboardDesignForm::SetZoomPercent(int ZoomPercent)
{
  const TDeverirHandle diagram = CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  if (!diagram)
    return;
  LibDV::dv_enableAutoPageFit(FDVDashboardHandle, 0, diagram);
  FVFView->Zoom(ZoomPercent);
}

void TChartsDashboardDesignForm::ZoomFit()
{
  LibDV::dv_enableAutoPageFit(FDVDashboardHandle, 1, CurrentPage());
  FIsSettingCurrentPage = true;
  FVFView->ZoomReset();
  FIsSettingCurrentPage = false;
}

void TChartsDashboardDesignForm::ZoomReset()
{
  SetZoomPercent(100);
}

void TChartsDashboardDesignForm::ZoomStep(bool in)
{
  const int current = int(std::floor(ObtainZoomPercent() + 1e-9));
  const auto& steps = ZoomSteps();
  if (in) {
    const auto next = std::upper_bound(steps.begin(), steps.end(), current);
    if (next != steps.end())
      SetZoomPercent(*next);
  } else {
    const auto next = std::lower_bound(steps.begin(), steps.end(), current);
    if (next != steps.begin())
      SetZoomPercent(*std::prev(next));
  }
}

QString TChartsDashboardDesignForm::ZoomButtonCaption() const
{
  return btZoom ? btZoom->text() : QString();
}

void TChartsDashboardDesignForm::ZoomRatioChanged()
{
  if (LibDV::dv_getIsFitPage(FDVDashboardHandle) && !LibDV::dv_getIsAutoFitting(FDVDashboardHandle) &&
      !FIsSettingCurrentPage)
    LibDV::dv_enableAutoPageFit(FDVDashboardHandle, 0, 0);
  UpdateZoomCaption();
}

void TChartsDashboardDesignForm::UpdateZoomCaption()
{
  btZoom->setText(QString::number(int(std::floor(ObtainZoomPercent() + 1e-9))) + u"%"_s);
}

void TChartsDashboardDesignForm::FillZoomMenu()
{
  PopupZoom->clear();
  const bool fit = LibDV::dv_getIsFitPage(FDVDashboardHandle) != 0;
  QAction* fitAction = PopupZoom->addAction(u"Fit"_s, this, [this] { ZoomFit(); });
  fitAction->setCheckable(true);
  fitAction->setChecked(fit);
  const int current = int(std::floor(ObtainZoomPercent() + 1e-9));
  for (const int step : ZoomSteps()) {
    QAction* action = PopupZoom->addAction(QString::number(step) + u"%"_s, this, [this, step] { SetZoomPercent(step); });
    action->setCheckable(true);
    action->setChecked(!fit && step == current);
  }
}

void TChartsDashboardDesignForm::NewPage()
{
  const int index = FCurrentPageIndex + 1;
  if (!LibDV::dv_addNewDashboardPageDiagram(FDVDashboardHandle, CurrentPage(), index))
    return;
  RebuildPageList();
  SetCurrentPage(index);
}

void TChartsDashboardDesignForm::DuplicatePage()
{
  std::vector<TDeverirHandle> pages;
  for (const QModelIndex& selected : FPageListFrame->selectionModel()->selectedRows())
    if (const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, selected.row()))
      pages.push_back(page);
  const TDeverirHandle vector = PageVector(pages);
  if (!vector)
    return;
  LibDV::dv_duplicateDashboardPageDiagrams(FDVDashboardHandle, vector);
  LibCC::ptrVectorFree(vector);
  RebuildPageList();
  SetCurrentPage(FCurrentPageIndex);
}

void TChartsDashboardDesignForm::DeletePage()
{
  std::vector<TDeverirHandle> pages;
  for (const QModelIndex& selected : FPageListFrame->selectionModel()->selectedRows())
    if (const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, selected.row()))
      pages.push_back(page);
  if (pages.empty() || !ConfirmDeletePages || !ConfirmDeletePages(this, int(pages.size())))
    return;
  const TDeverirHandle vector = PageVector(pages);
  const bool removed = LibDV::dv_removeDashboardPageDiagrams(FDVDashboardHandle, vector) != 0;
  LibCC::ptrVectorFree(vector);
  if (!removed)
    return;
  RebuildPageList();
  SetCurrentPage(FCurrentPageIndex);
}

void TChartsDashboardDesignForm::RefreshData()
{
  CCDeverir->chartsWorkspaceFormRefreshData(FWorkspaceDesignFormHandle, FDashboardHandle);
}

void TChartsDashboardDesignForm::RefreshCurrentPage()
{
  if (const TDeverirHandle page = CurrentPage())
    LibDV::dv_dashboardPageDiagramRefresh(page);
}

void TChartsDashboardDesignForm::OnChartsChartDataFetched(void*, const QString&, TDeverirHandle, void*, void*)
{
  // On the posting thread: only the form's liveness is captured.
  std::weak_ptr<bool> alive = FAlive;
  QMetaObject::invokeMethod(
    qApp,
    [this, alive] {
      if (const auto live = alive.lock(); live && *live)
        RefreshCurrentPage();
    },
    Qt::QueuedConnection);
}

void TChartsDashboardDesignForm::StartPresentation()
{
  if (ChartsDashboardPresentForm) {
    ChartsDashboardPresentForm->raise();
    ChartsDashboardPresentForm->activateWindow();
    return;
  }
  auto* present = new TChartsDashboardPresentForm(window());
  present->PrepareShow(FDVWorkspace, CurrentPage(), FDVDashboardHandle, FWorkspaceDesignFormHandle, 0,
                       FDashboardHandle, this);
  present->showFullScreen();
}

void TChartsDashboardDesignForm::FillAutoRefreshMenu()
{
  LoadIntervalRefreshConfig();
  PopupMenuAutoRefresh->clear();
  const std::pair<TCMChartsIntervalRefreshType, QString> types[] = {
    {ChartsIntervalRefreshTypeNone, u"None"_s},
    {ChartsIntervalRefreshTypeMin1, IntervalRefreshText(ChartsIntervalRefreshTypeMin1, 0, {})},
    {ChartsIntervalRefreshTypeMins5, IntervalRefreshText(ChartsIntervalRefreshTypeMins5, 0, {})},
    {ChartsIntervalRefreshTypeMins15, IntervalRefreshText(ChartsIntervalRefreshTypeMins15, 0, {})},
    {ChartsIntervalRefreshTypeMins30, IntervalRefreshText(ChartsIntervalRefreshTypeMins30, 0, {})},
    {ChartsIntervalRefreshTypeHour1, IntervalRefreshText(ChartsIntervalRefreshTypeHour1, 0, {})}};
  for (const auto& [type, caption] : types) {
    QAction* action = PopupMenuAutoRefresh->addAction(caption, this, [this, type = type] {
      ApplyIntervalRefreshChoice(type);
    });
    action->setData(int(type));
    action->setCheckable(true);
  }
  UpdateRefreshButtonCaption();
}

void TChartsDashboardDesignForm::LoadIntervalRefreshConfig()
{
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  const TCMReadAccess access(dashboard);
  TCMChartsIntervalRefreshConfig config;
  config.setCCHandle(dashboard.IntervalRefreshConfig());
  if (config.CCHandle() == 0)
    return;
  const TCMReadAccess configAccess(config);
  FIntervalType = config.IntervalType();
  FCustomIntervalValue = config.CustomIntervalValue();
  FCustomIntervalUnitType = config.CustomIntervalUnitType();
}

void TChartsDashboardDesignForm::ApplyIntervalRefreshChoice(TCMChartsIntervalRefreshType type)
{
  if (type == FIntervalType)
    return;
  if (CCDeverir->chartsWorkspaceFormUpdateIntervalRefreshTimer(FWorkspaceDesignFormHandle, FDashboardHandle, type,
                                                               FCustomIntervalValue, FCustomIntervalUnitType)) {
    LoadIntervalRefreshConfig();
    UpdateRefreshButtonCaption();
  }
}

QString TChartsDashboardDesignForm::IntervalRefreshText(TCMChartsIntervalRefreshType type, int64_t value,
                                                        TCMChartsIntervalRefreshTimeUnit unit)
{
  const auto many = [](const QString& pattern, int64_t count) {
    return QString(pattern).replace(u"%s"_s, QString::number(count));
  };
  switch (type) {
  case ChartsIntervalRefreshTypeMin1:
    return u"Every 1 Minute"_s;
  case ChartsIntervalRefreshTypeMins5:
    return many(u"Every %s Minutes"_s, 5);
  case ChartsIntervalRefreshTypeMins15:
    return many(u"Every %s Minutes"_s, 15);
  case ChartsIntervalRefreshTypeMins30:
    return many(u"Every %s Minutes"_s, 30);
  case ChartsIntervalRefreshTypeHour1:
    return u"Every 1 Hour"_s;
  case ChartsIntervalRefreshTypeCustom:
    switch (unit) {
    case ChartsIntervalRefreshTimeUnitHour:
      return value <= 1 ? u"Every 1 Hour"_s : many(u"Every %s Hours"_s, value);
    case ChartsIntervalRefreshTimeUnitMinute:
      return value <= 1 ? u"Every 1 Minute"_s : many(u"Every %s Minutes"_s, value);
    case ChartsIntervalRefreshTimeUnitSecond:
      return value <= 1 ? u"Every 1 Second"_s : many(u"Every %s Seconds"_s, value);
    }
    return {};
  default:
    return {};
  }
}

void TChartsDashboardDesignForm::UpdateRefreshButtonCaption()
{
  for (QAction* action : PopupMenuAutoRefresh->actions())
    action->setChecked(action->data().toInt() == int(FIntervalType));
  QString caption = u"Refresh Data"_s;
  const QString interval = IntervalRefreshText(FIntervalType, FCustomIntervalValue, FCustomIntervalUnitType);
  if (!interval.isEmpty())
    caption += u" ("_s + interval + u")"_s;
  btRefresh->setText(caption);
}

QString TChartsDashboardDesignForm::RefreshButtonCaption() const
{
  return btRefresh ? btRefresh->text() : QString();
}

void TChartsDashboardDesignForm::OnChartsObjectCopied(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                      void*)
{
  const auto* info = static_cast<const TChartsObjectCopiedInfo*>(ccUserInfo);
  if (subject != FDashboardHandle || !info || !info->Data || info->Size <= 0)
    return;
  const QByteArray data(info->Data, info->Size);
  const QString text = info->Text ? QString::fromUtf8(info->Text) : QString();
  std::weak_ptr<bool> alive = FAlive;
  QMetaObject::invokeMethod(
    qApp,
    [alive, data, text] {
      if (const auto live = alive.lock(); !live || !*live)
        return;
      auto* mime = new QMimeData();
      mime->setData(DashboardClipboardFormat, data);
      mime->setText(text);
      QGuiApplication::clipboard()->setMimeData(mime);
    },
    Qt::QueuedConnection);
}

bool TChartsDashboardDesignForm::IsPasteableImageFile(const QString& fileName)
{
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return QFileInfo(fileName).isFile() &&
         (suffix == u"png"_s || suffix == u"bmp"_s || suffix == u"jpg"_s || suffix == u"jpeg"_s);
}

void TChartsDashboardDesignForm::PasteFromClipboard(bool flag)
{
  const TDeverirHandle diagram = CurrentPage();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!diagram || !mime)
    return;
  if (mime->hasFormat(DashboardClipboardFormat)) {
    // Another program may have put anything under this name: only a block the library can take
    // is handed over.
    const QByteArray data = mime->data(DashboardClipboardFormat);
    if (!data.isEmpty() && data.size() <= MaxDashboardClipboardSize)
      LibDV::dv_pasteDashboardObjectsToDiagram(FDVDashboardHandle, diagram, data.constData(), data.size(), flag);
    return;
  }
  if (mime->hasUrls()) {
    std::vector<QByteArray> paths;
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile() && IsPasteableImageFile(url.toLocalFile()))
        paths.push_back(url.toLocalFile().toUtf8());
    std::vector<const char*> texts;
    for (const QByteArray& path : paths)
      texts.push_back(path.constData());
    if (!texts.empty())
      LibDV::dv_pasteImagesToDiagram(FDVDashboardHandle, diagram, texts.data(), int64_t(texts.size()), flag);
    // A file list is what the clipboard holds, even when none of its files is an image.
    return;
  }
  if (mime->hasImage()) {
    char* path = nullptr;
    if (LibDV::dv_obtainPasteImagePath(FDVDashboardHandle, diagram, "bmp", &path) && path) {
      const QString file = QString::fromUtf8(path);
      if (qvariant_cast<QImage>(mime->imageData()).save(file, "BMP")) {
        const char* paths[] = {path};
        LibDV::dv_pasteImagesToDiagram(FDVDashboardHandle, diagram, paths, 1, flag);
      }
      LibDV::dv_freeString(path);
    }
    return;
  }
  const QString text = mime->text();
  if (!text.isEmpty())
    LibDV::dv_pasteTextToDiagram(FDVDashboardHandle, diagram, text.toUtf8().constData(), flag);
}
