#include "pipeline/PipelineDesignFrame.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "engine/LibVF.h"
#include "engine/QAPContext.h"
#include "engine/VFView.h"
#include "forms/ShownPageStack.h"
#include "forms/WDialogs.h"
#include "model/CMAggregationPipeline.h"
#include "model/CMObjectType.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "pipeline/PipelinePreviewPane.h"
#include "pipeline/PipelineStagePanes.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SortNestedListFrame.h"

#include "PipelineChoiceLists.h"
#include "ccrecords.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The least height of the diagram above the scroll bar a long pipeline shows, down to which a low
// window gives its room to the panes below: its nodes still show whole.
constexpr int DiagramLeastHeight = 64;
// The characters the operator box shows at least ("$project").
constexpr int OperatorLeastCharacters = 8;
// The least width of the stage's editor between the previews, in logical pixels: a condition of
// the builder shows its field, operator, value and type whole beside its icons.
constexpr int StageEditorLeastWidth = 272;
// The width the snippet pane opens at, in logical pixels.
constexpr int SnippetPanelWidth = 250;

// The core library's object types of the stages that have a builder.
constexpr int32_t MatchStageType = 8;
constexpr int32_t ProjectStageType = 9;
constexpr int32_t SortStageType = 10;

bool HasBuilder(int32_t type) { return type == MatchStageType || type == ProjectStageType || type == SortStageType; }

bool HasValueEdit(const QString& op) { return op == u"$limit"_s || op == u"$skip"_s; }

QString StageCaption(int index) { return Translate(u"Stage"_s) + u' ' + QString::number(index + 1); }

// Holds the stage's panes and scrolls them sideways where the place is narrower than the widths
// they keep; it asks for the panes' height, and the scroll bar's when it shows, so that the
// diagram above gives the room for them. As the place or the panes change size, the pane kept in
// view (the stage's editor) is scrolled whole into view: the user edits there.
class TSidewaysScrollArea : public QScrollArea {
public:
  explicit TSidewaysScrollArea(QWidget* parent) : QScrollArea(parent)
  {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  void KeepInView(QWidget* pane)
  {
    FKept = pane;
    pane->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == FKept && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
      ensureWidgetVisible(FKept, 0, 0);
    return QScrollArea::eventFilter(watched, event);
  }
  QSize minimumSizeHint() const override
  {
    const QWidget* panes = widget();
    if (!panes)
      return QScrollArea::minimumSizeHint();
    const QSize least = panes->minimumSizeHint();
    const int bar = least.width() > viewport()->width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {QScrollArea::minimumSizeHint().width(), least.height() + bar};
  }

protected:
  void resizeEvent(QResizeEvent* event) override
  {
    QScrollArea::resizeEvent(event);
    if (FKept)
      ensureWidgetVisible(FKept, 0, 0);
  }

private:
  QWidget* FKept = nullptr;
};

// A guide's step picture, drawn whole at its own size or, where the room is lower, scaled down to
// that height keeping its proportions.
class TGuidePicture : public QLabel {
public:
  using QLabel::QLabel;
  void SetRoom(int height)
  {
    if (height == FRoom)
      return;
    FRoom = height;
    updateGeometry();
    update();
  }
  QSize NaturalSize() const { return pixmap().deviceIndependentSize().toSize(); }
  QSize sizeHint() const override
  {
    const QSize natural = NaturalSize();
    if (FRoom <= 0 || natural.height() <= FRoom)
      return natural;
    return natural.scaled(natural.width(), FRoom, Qt::KeepAspectRatio);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override
  {
    const QPixmap& picture = pixmap();
    if (picture.isNull())
      return;
    QRect place(QPoint(), sizeHint());
    place.moveCenter(rect().center());
    place.moveTop(0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(place, picture);
  }

private:
  int FRoom = 0;
};

// Holds the guide and gives its pictures the height its area leaves beside the title and the step
// texts, down to a quarter of their own: the guide shows whole instead of cut at the bottom; only
// a lower area scrolls.
class TGuideScrollArea : public QScrollArea {
public:
  explicit TGuideScrollArea(QWidget* parent) : QScrollArea(parent) {}
  void AddPicture(TGuidePicture* picture) { FPictures.append(picture); }

protected:
  void resizeEvent(QResizeEvent* event) override
  {
    QScrollArea::resizeEvent(event);
    FitPictures();
  }

private:
  void FitPictures()
  {
    QWidget* page = widget();
    int natural = 0;
    for (TGuidePicture* picture : FPictures) {
      picture->SetRoom(0);
      natural = std::max(natural, picture->NaturalSize().height());
    }
    if (!page || natural <= 0)
      return;
    page->layout()->activate();
    const int width = viewport()->width();
    const int needed = page->layout()->hasHeightForWidth() ? page->layout()->totalHeightForWidth(width)
                                                           : page->layout()->totalSizeHint().height();
    const int over = needed - maximumViewportSize().height();
    if (over <= 0)
      return;
    const int room = std::max(natural - over, natural / 4);
    for (TGuidePicture* picture : FPictures)
      picture->SetRoom(room);
  }

  // The pictures are the page's children.
  QList<TGuidePicture*> FPictures;
};


// The guide's title and step texts, in points, and the widest and narrowest a step's text stands.
constexpr qreal GuideTitlePointSize = 14;
constexpr qreal GuideStepPointSize = 11;
constexpr int GuideStepWidth = 180;
constexpr int GuideStepLeastWidth = 90;

// A word-wrapped text, in the points given (0: the interface font's).
QLabel* GuideLabel(const QString& text, QWidget* parent, qreal pointSize = 0)
{
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (pointSize > 0) {
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
  }
  return label;
}

// The notifications the frame follows, each handled by "On" and its name.
const char* const FollowedNotifications[] = {
  "CMAggregationPipelineFormStageSelectionChanged", "CMAggregationPipelineFormStageInserted",
  "CMAggregationPipelineFormStageOrderChanged",     "CMAggregationPipelineFormDeleteKeyPressed",
  "CMAggregationPipelineFormStageControlUpdated",   "CMAggregationPipelineFormStageMQLUpdated",
  "CMAggregationPipelineFormModified",              "CMAggregationPipelineFormStagePreviewClicked",
  "CMAggregationPipelineFormPreviewStarted",        "CMAggregationPipelineFormPreviewStageCompleted",
  "CMAggregationPipelineFormPreviewCompleted"};

// Why the builder cannot show the stage's text (it does not read, or holds what the builder has
// no rows for); empty when it can. Called under the stage's read access.
QString BuilderRefusal(TCMAggregationPipelineStage_MONGODB& stage, int32_t type)
{
  const QString unreadable = stage.GetParseMQLErrMsg();
  return unreadable.isEmpty() && HasBuilder(type) ? stage.GetBuilderMessage() : unreadable;
}

// The rows of a builder stage (its filters, projections or sorts), read through its wrapper.
template <class TStage>
TDeverirHandle BuilderRows(TDeverirHandle stageHandle, TDeverirHandle (TStage::*rows)())
{
  TCMReading<TStage> stage(stageHandle);
  return (stage.*rows)();
}

} // namespace

DEVERIR_NOTIFICATION_TABLE(
  TAggregationPipelineDesignFrame, TNotificationTarget,
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStageSelectionChanged),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStageInserted),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStageOrderChanged),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormDeleteKeyPressed),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStageControlUpdated),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStageMQLUpdated),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormModified),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormStagePreviewClicked),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormPreviewStarted),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormPreviewStageCompleted),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnCMAggregationPipelineFormPreviewCompleted),
  DEVERIR_NOTIFICATION_HANDLER(TAggregationPipelineDesignFrame, OnProjectObjectListCached))

TAggregationPipelineDesignFrame::TAggregationPipelineDesignFrame(uint32_t parentFormID, QWidget* parent,
                                                                 const TQueryTextEditorFactory& editorFactory)
  : QWidget(parent), FParentFormID(parentFormID), FEditorFactory(editorFactory)
{
  setObjectName(u"AggregationPipelineDesignFrame"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The design area, and on its right the snippet pane, hidden until the window shows it.
  auto* main = new QSplitter(Qt::Horizontal, this);
  main->setObjectName(u"plPipelineMain"_s);
  main->setChildrenCollapsible(false);
  auto* splitter = new QSplitter(Qt::Vertical, main);
  splitter->setObjectName(u"SplitterMain"_s);
  FMainSplitter = splitter;
  splitter->addWidget(CreateDiagram());

  auto* bottom = NewNamedPanel(splitter, u"plBottom"_s);
  FBottom = bottom;
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(6, 6, 6, 6);
  auto* titleBar = new QHBoxLayout;
  FTitle = new QLabel(Translate(u"Source"_s), bottom);
  FTitle->setObjectName(u"laStageValue"_s);
  FPreviewButton = new QPushButton(Translate(u"Preview"_s), bottom);
  FPreviewButton->setObjectName(u"btPreview"_s);
  connect(FPreviewButton, &QPushButton::clicked, this, [this] { PreviewIndex(FCurrentSelectedStage); });
  titleBar->addWidget(FTitle, 1);
  titleBar->addWidget(FPreviewButton);
  bottomLayout->addLayout(titleBar);
  FLowerArea = new QStackedWidget(bottom);
  FGuidePage = CreateGuidePage();
  FSourcePage = CreateSourcePage();
  FStagePage = CreateStagePage();
  FOutputPage = CreateOutputPage();
  for (QWidget* page : {FGuidePage, FSourcePage, FStagePage, FOutputPage})
    FLowerArea->addWidget(page);
  bottomLayout->addWidget(FLowerArea, 1);
  titleBar->addWidget(FPanes->ButtonBar());
  splitter->addWidget(bottom);
  splitter->setStretchFactor(1, 3);
  main->addWidget(splitter);
  FSnippetPanel = NewNamedPanel(main, u"PanelSnippet"_s);
  (new QVBoxLayout(FSnippetPanel))->setContentsMargins(0, 0, 0, 0);
  FSnippetPanel->hide();
  main->addWidget(FSnippetPanel);
  main->setStretchFactor(0, 1);
  main->setStretchFactor(1, 0);
  layout->addWidget(main);
  CreateZoomActions();
  ShowSelectedStage();
}

bool TAggregationPipelineDesignFrame::event(QEvent* event)
{
  const bool handled = QWidget::event(event);
  // After the layouts have placed the panes for a new size or a new least height of a pane.
  if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
    GiveLowerAreaItsRoom();
  // A switch of theme reaches the core library's diagram too.
  if (event->type() == QEvent::StyleChange && FVFView)
    CCDeverir->aggregationPipelineFormSetDiagramDarkMode(FCSFormHandle, IsDarkTheme());
  return handled;
}

void TAggregationPipelineDesignFrame::GiveLowerAreaItsRoom()
{
  QList<int> sizes = FMainSplitter->sizes();
  if (sizes.size() != 2)
    return;
  const int missing = FMainSplitter->widget(1)->minimumSizeHint().height() - sizes[1];
  const int spare = sizes[0] - FDiagramPanel->minimumHeight();
  if (missing <= 0 || spare <= 0)
    return;
  const int moved = std::min(missing, spare);
  sizes[0] -= moved;
  sizes[1] += moved;
  FMainSplitter->setSizes(sizes);
}

void TAggregationPipelineDesignFrame::CreateZoomActions()
{
  struct TZoom {
    const char* Name;
    const char* Caption;
    TQueryEditorCommand Command;
  };
  static constexpr TZoom zooms[] = {{"acZoomIn", "Zoom In", TQueryEditorCommand::ZoomIn},
                                    {"acZoomOut", "Zoom Out", TQueryEditorCommand::ZoomOut},
                                    {"acZoomReset", "Reset", TQueryEditorCommand::ZoomReset}};
  for (const TZoom& zoom : zooms) {
    auto* action = new QAction(Translate(QString::fromLatin1(zoom.Caption)), this);
    action->setObjectName(QString::fromLatin1(zoom.Name));
    connect(action, &QAction::triggered, this, [this, command = zoom.Command] {
      if (FCurrentSelectedStage >= 0 && FStageEditors->currentWidget() == FScriptEditor)
        FScriptEditor->RunCommand(command);
    });
  }
}

TAggregationPipelineDesignFrame::~TAggregationPipelineDesignFrame()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // The view leaves its context before the context goes.
  delete FVFView;
  delete FVFContext;
}

QWidget* TAggregationPipelineDesignFrame::CreateDiagram()
{
  FDiagramPanel = NewNamedPanel(this, u"plDiagramPanel"_s);
  FDiagramPanel->setMinimumHeight(ScaleValue(this, DiagramLeastHeight) +
                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
  FDiagramMenu = new QMenu(this);
  FDiagramMenu->setObjectName(u"PopupMenuObject"_s);
  FDeleteStageAction = FDiagramMenu->addAction(Translate(u"Delete"_s));
  FDeleteStageAction->setObjectName(u"acDeleteStage"_s);
  connect(FDeleteStageAction, &QAction::triggered, this, [this] { DeleteStage(FDeleteStageAction->data().toInt()); });
  return FDiagramPanel;
}

// The core library's diagram of the form in a view of its own, over the core library's context.
void TAggregationPipelineDesignFrame::BindDiagram()
{
  delete std::exchange(FVFView, nullptr);
  delete std::exchange(FVFContext, nullptr);
  const TDeverirHandle context = CCDeverir->aggregationPipelineFormGetQAPContext(FCSFormHandle);
  const TDeverirHandle diagram = CCDeverir->aggregationPipelineFormGetQAPDiagram(FCSFormHandle);
  if (!context || !diagram)
    return;
  FVFContext = new TQAPContext(this, context);
  FVFView = new TVFView(FDiagramPanel, FVFContext);
  FVFView->setObjectName(u"DiagramView"_s);
  FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
    // The low 32 bits of the client context carry the node under the mouse.
    const auto stage = int32_t(uint32_t(reinterpret_cast<uintptr_t>(param.clientContext)));
    DiagramRightClick(stage, QPoint(param.popupPoint.x, param.popupPoint.y));
  };
  LibVF::vf_contextSetActiveDiagram(context, FVFView->VFControlHandle(), diagram);
  // The diagram in the theme on, with the nodes' "Preview" button (the designer shows previews)
  // and in the designer's font.
  CCDeverir->aggregationPipelineFormSetDiagramDarkMode(FCSFormHandle, IsDarkTheme());
  CCDeverir->aggregationPipelineFormSetDiagramHasPreviewControl(FCSFormHandle, true);
  CCDeverir->aggregationPipelineFormSetDiagramFontNameAndSize(FCSFormHandle, font().family(), font().pointSize());
  // A pipeline longer than the view is scrolled rather than drawn small.
  FVFView->SetScrollBarsShown(true);
  FVFView->show();
}

void TAggregationPipelineDesignFrame::Observe(TDeverirHandle formObject)
{
  if (!CONotificationCenter)
    return;
  for (const char* name : FollowedNotifications)
    CONotificationCenter->removeAllObserver(this, QLatin1StringView(name));
  for (const char* name : FollowedNotifications)
    CONotificationCenter->addObserver(this, this, u"On"_s + QLatin1StringView(name), QLatin1StringView(name), formObject,
                                      nullptr);
}

// Delete is offered over a stage, and never for the only one.
void TAggregationPipelineDesignFrame::DiagramRightClick(int32_t stage, const QPoint& at)
{
  FDeleteStageAction->setData(stage);
  FDeleteStageAction->setEnabled(stage >= 0 && stage < StageCount() && StageCount() != 1 && !FIsProcessing);
  FDiagramMenu->popup(FVFView ? FVFView->mapToGlobal(at) : mapToGlobal(at));
}

void TAggregationPipelineDesignFrame::QueueAlive(std::function<void()> work)
{
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([formID, work = std::move(work)] {
    if (IsFormIDAlive(formID))
      work();
  });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStageSelectionChanged(void*, const QString&,
                                                                                      TDeverirHandle, void* ccUserInfo,
                                                                                      void*)
{
  const auto code = int(intptr_t(ccUserInfo));
  QueueAlive([this, code] {
    if (code != FCurrentSelectedStage)
      Select(code);
  });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStageInserted(void*, const QString&, TDeverirHandle,
                                                                              void* ccUserInfo, void*)
{
  const auto index = int(intptr_t(ccUserInfo));
  QueueAlive([this, index] { StageInserted(index); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStageOrderChanged(void*, const QString&,
                                                                                  TDeverirHandle, void* ccUserInfo,
                                                                                  void*)
{
  // The record lives only while the core library posts: its two indexes are copied here.
  if (!ccUserInfo)
    return;
  int32_t order[2] = {0, 0};
  std::memcpy(order, ccUserInfo, sizeof(order));
  QueueAlive([this, from = order[0], to = order[1]] { StageOrderChanged(from, to); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormDeleteKeyPressed(void*, const QString&,
                                                                                 TDeverirHandle, void*, void*)
{
  // The only stage stays; the source, the output or nothing selected is no stage to delete.
  QueueAlive([this] {
    if (StageCount() != 1)
      DeleteStage(FCurrentSelectedStage);
  });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStageControlUpdated(void*, const QString&,
                                                                                    TDeverirHandle, void*, void*)
{
  QueueAlive([this] { Changed(); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStageMQLUpdated(void*, const QString&,
                                                                                TDeverirHandle, void*, void*)
{
  QueueAlive([this] { Changed(); });
}

void TAggregationPipelineDesignFrame::SetSnippetProject(TDeverirHandle project)
{
  // Observed before the editor's pane asks for the project's snippets: the report of the list
  // cached may come before the pane is placed. Every project's report counts: the user may choose
  // another project in the pane.
  if (CONotificationCenter && project != FSnippetProject) {
    CONotificationCenter->removeAllObserver(this, u"ProjectObjectListCached"_s);
    FSnippetProject = project;
    if (project)
      CONotificationCenter->addObserver(this, this, u"OnProjectObjectListCached"_s, u"ProjectObjectListCached"_s, 0,
                                        nullptr);
  }
  FScriptEditor->Editor()->SetSnippetProject(project, FParentFormID);
  AdoptSnippetPane();
}

void TAggregationPipelineDesignFrame::AdoptSnippetPane()
{
  QWidget* pane = SnippetManagerFrame();
  if (!pane || pane->parentWidget() == FSnippetPanel)
    return;
  FSnippetPanel->layout()->addWidget(pane);
  pane->show();
}

QWidget* TAggregationPipelineDesignFrame::SnippetManagerFrame() const { return FScriptEditor->Editor()->SnippetPane(); }

void TAggregationPipelineDesignFrame::SetSnippetPanelVisible(bool visible)
{
  if (visible == FSnippetPanel->isVisibleTo(this))
    return;
  FSnippetPanel->setVisible(visible);
  auto* main = static_cast<QSplitter*>(FSnippetPanel->parentWidget());
  // The pane opens at its own width, taken from the design area.
  const int width = ScaleValue(this, SnippetPanelWidth);
  if (visible && main->width() > 2 * width)
    main->setSizes({main->width() - width - main->handleWidth(), width});
}

void TAggregationPipelineDesignFrame::OnProjectObjectListCached(void*, const QString&, TDeverirHandle project,
                                                                void* ccUserInfo, void*)
{
  // The user information is the type of the objects whose list was cached.
  if (reinterpret_cast<intptr_t>(ccUserInfo) != intptr_t(TCMObjectType::Snippet))
    return;
  QueueAlive([this, project] { FScriptEditor->Editor()->ReloadSnippets(project); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormModified(void*, const QString&, TDeverirHandle,
                                                                         void*, void*)
{
  QueueAlive([this] { Changed(); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormStagePreviewClicked(void*, const QString&,
                                                                                    TDeverirHandle, void* ccUserInfo,
                                                                                    void*)
{
  const auto code = int(intptr_t(ccUserInfo));
  QueueAlive([this, code] { PreviewIndex(code); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormPreviewStarted(void*, const QString&, TDeverirHandle,
                                                                              void*, void*)
{
  // The core library clears its stop request as a preview begins: a Stop the window gave for
  // this preview before its worker got here is handed on again, on this posting thread.
  const uint64_t run = FPreviewRun;
  if (run != 0 && FStoppedRun == run)
    CCDeverir->aggregationPipelineFormPreviewStop(FCSFormHandle);
  QueueAlive([this] {
    SetControlsEnabled(false);
    CCDeverir->aggregationPipelineFormStartDiagramPreviewStatusAnimationTimer(FCSFormHandle);
    FStageOutdated.assign(size_t(StageCount()), false);
    FSourceOutdated = false;
    FOutputOutdated = false;
    UpdateOutdatedMarks();
  });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormPreviewCompleted(void*, const QString&, TDeverirHandle,
                                                                                void*, void*)
{
  QueueAlive([this] { FinishPreview(); });
}

void TAggregationPipelineDesignFrame::OnCMAggregationPipelineFormPreviewStageCompleted(void*, const QString&,
                                                                                      TDeverirHandle, void* ccUserInfo,
                                                                                      void*)
{
  // The record and its text live only while the core library posts: both are copied here.
  struct TCompleted {
    int32_t Index;
    int32_t Reserved;
    const char* Message;
  };
  if (!ccUserInfo)
    return;
  TCompleted completed{};
  std::memcpy(&completed, ccUserInfo, sizeof(completed));
  if (!completed.Message || !*completed.Message)
    return;
  QueueAlive([this, index = int(completed.Index), message = QString::fromUtf8(completed.Message)] {
    StagePreviewCompleted(index, message);
  });
}

// A point of a running preview is done: the panes it feeds show its documents or its error at
// once, before the whole preview ends.
void TAggregationPipelineDesignFrame::StagePreviewCompleted(int index, const QString& message)
{
  const int code = FCurrentSelectedStage;
  if (message != u"OK"_s) {
    if (code == index && index >= 0)
      FOutputPreview->ShowMessage(message);
    else if (code == index + 1)
      FInputPreview->ShowMessage(message);
    else if (code == SelectionSource && index == SelectionSource)
      FSourcePreview->ShowMessage(message);
    return;
  }
  if (code == index || code == index + 1 || (code == SelectionSource && index == SelectionSource)) {
    FHasPreview = true;
    ShowPreviews();
  }
}

// A new stage has no preview of its own; the previews after it no longer match.
void TAggregationPipelineDesignFrame::StageInserted(int index)
{
  const size_t at = std::min(size_t(std::max(index, 0)), FStageOutdated.size());
  FStageOutdated.insert(FStageOutdated.begin() + qsizetype(at), false);
  FStageOutdated.resize(size_t(StageCount()), false);
  MarkOutdatedFrom(index + 1);
  ReloadSelection();
  Changed();
}

void TAggregationPipelineDesignFrame::StageOrderChanged(int from, int to)
{
  if (from >= 0 && to >= 0 && size_t(from) < FStageOutdated.size() && size_t(to) < FStageOutdated.size()) {
    const bool moved = FStageOutdated[size_t(from)];
    FStageOutdated.erase(FStageOutdated.begin() + from);
    FStageOutdated.insert(FStageOutdated.begin() + to, moved);
  }
  MarkOutdatedFrom(std::min(from, to));
  Select(to);
  Changed();
}

QWidget* TAggregationPipelineDesignFrame::CreateGuidePage()
{
  auto* page = NewNamedPanel(this, u"plTutorial"_s);
  auto* layout = new QVBoxLayout(page);
  QLabel* title = GuideLabel(Translate(u"Follow these steps to get started"_s), page, GuideTitlePointSize);
  title->setObjectName(u"laGuidelineTitle"_s);
  title->setAlignment(Qt::AlignHCenter);
  layout->addStretch(1);
  layout->addWidget(title);
  const QStringList steps{Translate(u"Select the source collection in the Source stage."_s),
                          Translate(u"Hover over stages to reveal a green “+” icon, then click it to add new stage."_s),
                          Translate(u"Hover over the Output stage and click the Preview button to see the output."_s)};
  auto* area = new TGuideScrollArea(this);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (qsizetype step = 0; step < steps.size(); ++step) {
    const QString number = QString::number(step + 1);
    auto* column = new QVBoxLayout;
    auto* picture = new TGuidePicture(page);
    picture->setObjectName(u"imgStep"_s + number);
    picture->setAlignment(Qt::AlignHCenter);
    BindThemePicture(picture, u"PIPELINE_GUIDELINE0"_s + number);
    area->AddPicture(picture);
    column->addWidget(picture);
    auto* caption = new QHBoxLayout;
    QLabel* numberLabel = GuideLabel(number + u'.', page, GuideStepPointSize);
    numberLabel->setObjectName(u"laStep"_s + number);
    numberLabel->setAlignment(Qt::AlignTop);
    QLabel* text = GuideLabel(steps.at(step), page, GuideStepPointSize);
    text->setObjectName(u"laStep"_s + number + u"Text"_s);
    // Narrower where the area is, its lines wrapping, so the three steps fit its width.
    text->setMinimumWidth(ScaleValue(this, GuideStepLeastWidth));
    text->setMaximumWidth(ScaleValue(this, GuideStepWidth));
    caption->addWidget(numberLabel, 0, Qt::AlignTop);
    caption->addWidget(text, 0, Qt::AlignTop);
    column->addLayout(caption);
    column->addStretch(1);
    row->addLayout(column);
  }
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(2);
  // Where the area is shorter than the steps (at 2x, beside the designer's panes) their pictures
  // shrink and, past that, the steps scroll whole instead of being cut; they ask no width of the
  // panes beside the designer.
  area->setObjectName(u"sbTutorial"_s);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(page);
  // The steps stand on the lower area's own background, as without the scroll area.
  area->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  return area;
}

QWidget* TAggregationPipelineDesignFrame::CreateSourcePage()
{
  auto* page = new QSplitter(Qt::Horizontal, this);
  page->setObjectName(u"plSourceMainPanel"_s);
  page->setChildrenCollapsible(false);
  auto* options = new QWidget(page);
  auto* form = new QFormLayout(options);
  FSourceColl = new QComboBox(options);
  FSourceColl->setObjectName(u"cbSourceColl"_s);
  FSourceColl->setEditable(true);
  connect(FSourceColl, &QComboBox::currentTextChanged, this, &TAggregationPipelineDesignFrame::SourceCollectionChanged);
  form->addRow(Translate(u"Source Collection"_s) + u':', FSourceColl);
  FSampleModeBox = new QComboBox(options);
  FSampleModeBox->setObjectName(u"cbSampleMode"_s);
  connect(FSampleModeBox, &QComboBox::activated, this, &TAggregationPipelineDesignFrame::SampleModeChosen);
  FSampleSizeEdit = new QLineEdit(options);
  FSampleSizeEdit->setObjectName(u"edSampleSize"_s);
  FSampleSizeEdit->setValidator(new QIntValidator(0, std::numeric_limits<int32_t>::max(), FSampleSizeEdit));
  connect(FSampleSizeEdit, &QLineEdit::textEdited, this, &TAggregationPipelineDesignFrame::SampleSizeEdited);
  auto* sample = new QHBoxLayout;
  sample->addWidget(FSampleModeBox);
  sample->addWidget(FSampleSizeEdit);
  sample->addWidget(new QLabel(Translate(u"Documents"_s), options));
  form->addRow(Translate(u"Preview Sample Options"_s) + u':', sample);
  form->addRow(GuideLabel(Translate(u"Note: These options will only be applied when previewing aggregation pipeline "
                                    u"result. Actual execution will not take these options into account."_s),
                          options));
  page->addWidget(options);
  FSourcePreview = new TPipelinePreviewPane(Translate(u"Sample Preview"_s), FParentFormID, page);
  FSourcePreview->setObjectName(u"plSourcePreviewMainPanel"_s);
  page->addWidget(FSourcePreview);
  page->setStretchFactor(1, 1);
  return page;
}

QWidget* TAggregationPipelineDesignFrame::CreateStagePage()
{
  auto* place = new TSidewaysScrollArea(this);
  place->setObjectName(u"sbStagePanes"_s);
  auto* page = new QSplitter(Qt::Horizontal, place);
  page->setObjectName(u"plMainPanel"_s);
  FInputPreview = new TPipelinePreviewPane(Translate(u"Input Preview"_s), FParentFormID, page);
  FInputPreview->setObjectName(u"plStageInputPanel"_s);
  auto* stage = NewNamedPanel(page, u"plStagePanel"_s);
  // Room for a condition's field, operator, value and type beside its icons; the previews share
  // what is left.
  stage->setMinimumWidth(StageEditorLeastWidth);
  auto* layout = new QVBoxLayout(stage);
  layout->setContentsMargins(4, 0, 4, 0);
  // The operator on a line of its own above the editor's switches, so that a narrow pane between
  // the previews shows every caption whole.
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Translate(u"Operator"_s) + u':', stage));
  auto* switches = new QHBoxLayout;
  FStageOptions = new QComboBox(stage);
  FStageOptions->setObjectName(u"cbStageOptions"_s);
  FStageOptions->setEditable(true);
  // The box narrows with its pane rather than hold it at the width of the longest operator.
  FStageOptions->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FStageOptions->setMinimumContentsLength(OperatorLeastCharacters);
  connect(FStageOptions, &QComboBox::activated, this, &TAggregationPipelineDesignFrame::OperatorChosen);
  connect(FStageOptions->lineEdit(), &QLineEdit::editingFinished, this, &TAggregationPipelineDesignFrame::OperatorChosen);
  top->addWidget(FStageOptions, 1);
  FBuilderButton = new QToolButton(stage);
  FBuilderButton->setObjectName(u"btBuilderPanel"_s);
  FBuilderButton->setText(Translate(u"Builder"_s));
  FEditorButton = new QToolButton(stage);
  FEditorButton->setObjectName(u"btEditorPanel"_s);
  FEditorButton->setText(Translate(u"Text"_s));
  // One group: exactly one of the two is down, the builder at start.
  for (QToolButton* button : {FBuilderButton, FEditorButton}) {
    button->setCheckable(true);
    button->setAutoExclusive(true);
    switches->addWidget(button);
  }
  switches->addStretch(1);
  FBuilderButton->setChecked(true);
  connect(FBuilderButton, &QToolButton::clicked, this, &TAggregationPipelineDesignFrame::ShowBuilderExecute);
  connect(FEditorButton, &QToolButton::clicked, this, &TAggregationPipelineDesignFrame::ShowEditorExecute);
  layout->addLayout(top);
  layout->addLayout(switches);
  layout->addWidget(CreateStageEditors(stage), 1);
  FParseError = new QLabel(stage);
  FParseError->setObjectName(u"laParseError"_s);
  FParseError->setWordWrap(true);
  FParseError->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(FParseError);
  FTypeNote = new QLabel(stage);
  FTypeNote->setObjectName(u"laTypeNote"_s);
  FTypeNote->setWordWrap(true);
  FTypeNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FTypeNote->hide();
  layout->addWidget(FTypeNote);
  FOutputPreview = new TPipelinePreviewPane(Translate(u"Output Preview"_s), FParentFormID, page);
  FOutputPreview->setObjectName(u"plStageOutputPanel"_s);
  page->addWidget(FInputPreview);
  page->addWidget(stage);
  page->addWidget(FOutputPreview);
  place->setWidget(page);
  place->KeepInView(stage);
  FPanes = new TPipelineStagePanes(page, FSourcePreview, this);
  switches->addWidget(FPanes->FocusButton(epStageBottom));
  FInputPreview->AddTitleButton(FPanes->FocusButton(epStageLeft));
  FOutputPreview->AddTitleButton(FPanes->FocusButton(epStageRight));
  return place;
}

QWidget* TAggregationPipelineDesignFrame::CreateStageEditors(QWidget* parent)
{
  // The stage's pane asks for the room of the editor shown alone, so that a narrow pane between
  // the previews leaves them the width the other editors would need.
  FStageEditors = new TShownPageStack(parent);
  FValuePanel = NewNamedPanel(FStageEditors, u"plLabelEditMainPanel"_s);
  auto* value = new QHBoxLayout(FValuePanel);
  FDescriptor = new QLabel(FValuePanel);
  FDescriptor->setObjectName(u"laDescriptor"_s);
  FStageValue = new QLineEdit(FValuePanel);
  FStageValue->setObjectName(u"edStageValue"_s);
  connect(FStageValue, &QLineEdit::textEdited, this, &TAggregationPipelineDesignFrame::StageValueEdited);
  value->addWidget(FDescriptor);
  value->addWidget(FStageValue, 1);
  value->setAlignment(Qt::AlignTop);

  FFilterFrame = new TFilterNestedListFrame(FStageEditors);
  FFilterFrame->setObjectName(u"plFilter"_s);
  FFilterFrame->ParentFormID = FParentFormID;
  FFilterFrame->SetConnType(ccMONGODB);
  FFilterFrame->SetupControls();
  connect(FFilterFrame, &TFilterNestedListFrame::FilterFrameChanged, this, &TAggregationPipelineDesignFrame::BuilderChanged);
  FProjectionFrame = new TProjectionNestedListFrame(FStageEditors);
  FProjectionFrame->setObjectName(u"plProjection"_s);
  FProjectionFrame->SetParentFormID(FParentFormID);
  FProjectionFrame->SetConnType(ccMONGODB);
  connect(FProjectionFrame, &TProjectionNestedListFrame::ProjectionFrameChanged, this,
          &TAggregationPipelineDesignFrame::BuilderChanged);
  FSortFrame = new TSortNestedListFrame(FStageEditors);
  FSortFrame->setObjectName(u"plSort"_s);
  FSortFrame->SetParentFormID(FParentFormID);
  connect(FSortFrame, &TSortNestedListFrame::SortFrameChanged, this, &TAggregationPipelineDesignFrame::BuilderChanged);

  FScriptEditor = new TPipelineStageScript(FEditorFactory, FStageEditors);
  connect(FScriptEditor, &TPipelineStageScript::TextModified, this, &TAggregationPipelineDesignFrame::StageTextEdited);
  for (QWidget* editor : std::initializer_list<QWidget*>{FValuePanel, FFilterFrame, FProjectionFrame, FSortFrame, FScriptEditor})
    FStageEditors->addWidget(editor);
  FStageEditors->setCurrentWidget(FScriptEditor);
  FetchFilterChoices();
  return FStageEditors;
}

void TAggregationPipelineDesignFrame::FetchFilterChoices()
{
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->StartThread([this, formID] {
    ObtainFilterChoiceListsForThread(formID, TFilterChoiceLists::CollectionTypes,
                                     [this] { return QList<TFilterNestedListFrame*>{FFilterFrame}; });
  });
}

QWidget* TAggregationPipelineDesignFrame::StageEditor() const { return FStageEditors->currentWidget(); }

QWidget* TAggregationPipelineDesignFrame::CreateOutputPage()
{
  // The lower area's title already says "Output Preview" above this pane: it shows no title of
  // its own, only its view buttons.
  FResultPreview = new TPipelinePreviewPane(QString(), FParentFormID, this);
  FResultPreview->setObjectName(u"plOutputMainPanel"_s);
  return FResultPreview;
}

void TAggregationPipelineDesignFrame::PrepareShow(TDeverirHandle formService, TDeverirHandle pipeline)
{
  const bool bound = FCSFormHandle == formService && FVFView;
  FCSFormHandle = formService;
  FPipelineHandle = pipeline;
  FBuilderStage = 0;
  if (!bound) {
    BindDiagram();
    Observe(CCDeverir->obtainFormServiceCMFormRef(formService));
  }
  ObjectToControl();
  FPreviewedState = PipelineState();
  KeepSavedState();
}

void TAggregationPipelineDesignFrame::ObjectToControl()
{
  FLoading = true;
  {
    TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    FSampleMode = pipeline.GetSampleMode();
    FSampleSize = pipeline.GetSampleSize();
    FSampleSizeEdit->setText(QString::number(FSampleSize));
  }
  ShowSampleMode();
  ShowCollection();
  FStageOutdated.assign(size_t(StageCount()), false);
  FLoading = false;
  ReloadSelection();
  RepaintDiagram();
}

void TAggregationPipelineDesignFrame::ShowSampleMode()
{
  {
    const QSignalBlocker blocker(FSampleModeBox);
    FSampleModeBox->setCurrentIndex(FSampleModeBox->findData(PipelineSampleMode()));
  }
  FSampleSizeEdit->setEnabled(FSampleModeBox->currentIndex() > 0);
}

int32_t TAggregationPipelineDesignFrame::PipelineSampleMode() const
{
  if (!FPipelineHandle)
    return 0;
  TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
  return int32_t(pipeline.GetSampleMode());
}

void TAggregationPipelineDesignFrame::ShowCollection()
{
  QString collection;
  if (FPipelineHandle) {
    TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    collection = pipeline.GetCollection();
  }
  const QSignalBlocker blocker(FSourceColl);
  const int item = FSourceColl->findText(collection);
  if (item >= 0)
    FSourceColl->setCurrentIndex(item);
  else
    FSourceColl->setEditText(collection);
}

std::function<void()> TAggregationPipelineDesignFrame::ObtainMiscProc(TDeverirHandle stakeHolder)
{
  {
    const QSignalBlocker blocker(FSourceColl);
    FSourceColl->clear();
  }
  ShowCollection();
  // Only the latest procedure fills the boxes: an earlier one still under way would add its
  // collections a second time.
  const uint64_t run = ++FChoiceListsRun;
  return [this, stakeHolder, run, formID = FParentFormID, showSystem = DeverirOptions.ShowSystemItem] {
    // A list that cannot be read leaves its box as it was.
    const auto fill = [this, run](void (TAggregationPipelineDesignFrame::*set)(const TStringItems&)) {
      return [this, run, set](bool read, const TStringItems& items) {
        if (read && run == FChoiceListsRun)
          (this->*set)(items);
      };
    };
    STMiscTableParams collections;
    InitMiscTableParams(collections);
    collections.flag16 = 1;
    collections.showSystemItem = showSystem;
    ObtainMiscListForThread(stakeHolder, MiscTable_MONGODB, &collections, true, false, formID,
                            fill(&TAggregationPipelineDesignFrame::AddSourceCollections));
    STMiscTableParams views = collections;
    views.flag16 = 0;
    ObtainMiscListForThread(stakeHolder, MiscView_MONGODB, &views, true, false, formID,
                            fill(&TAggregationPipelineDesignFrame::AddSourceCollections));
    ObtainMiscListForThread(stakeHolder, MiscAggregationPipelinePreviewSampleMode_MONGODB, nullptr, true, false, formID,
                            fill(&TAggregationPipelineDesignFrame::SetSampleModes));
    ObtainMiscListForThread(stakeHolder, MiscAggregationPipelineStageOp_MONGODB, nullptr, true, false, formID,
                            fill(&TAggregationPipelineDesignFrame::SetStageOperators));
    DeverirThreadCenter->Queue([this, run, formID] {
      if (IsFormIDAlive(formID) && run == FChoiceListsRun)
        emit ChoiceListsLoaded();
    });
  };
}

void TAggregationPipelineDesignFrame::AddSourceCollections(const TStringItems& items)
{
  {
    const QSignalBlocker blocker(FSourceColl);
    for (const TStringItem& item : items)
      FSourceColl->addItem(item.Text);
  }
  // Adding to an empty list selects its first name: the box shows the pipeline's collection again.
  ShowCollection();
}

void TAggregationPipelineDesignFrame::SetSampleModes(const TStringItems& items)
{
  {
    const QSignalBlocker blocker(FSampleModeBox);
    FSampleModeBox->clear();
    for (const TStringItem& item : items)
      FSampleModeBox->addItem(item.Text, int(item.Object));
  }
  ShowSampleMode();
}

void TAggregationPipelineDesignFrame::SetStageOperators(const TStringItems& items)
{
  const QSignalBlocker blocker(FStageOptions);
  const QString shown = FStageOptions->currentText();
  FStageOptions->clear();
  for (const TStringItem& item : items)
    FStageOptions->addItem(item.Text);
  FStageOptions->setCurrentText(shown);
}

void TAggregationPipelineDesignFrame::updatePipelineObject(TDeverirHandle pipeline, bool)
{
  if (!pipeline || !FCSFormHandle)
    return;
  CCDeverir->aggregationPipelineFormReplaceCMAggregationPipeline(FCSFormHandle, pipeline);
  // The form keeps its own pipeline object, which now holds what the other one held.
  TCMAggregationPipelineDesignForm_MONGODB form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
  form.beginReadAccess();
  FPipelineHandle = form.GetPipeline();
  form.endAccess();
  FBuilderStage = 0;
  FHasPreview = false;
  ObjectToControl();
  Changed();
}

int TAggregationPipelineDesignFrame::StageCount() const
{
  if (!FPipelineHandle)
    return 0;
  TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
  return int(pipeline.GetStagesCount());
}

TDeverirHandle TAggregationPipelineDesignFrame::StageHandle(int index) const
{
  if (index < 0 || index >= StageCount())
    return 0;
  TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
  return pipeline.GetStage(index);
}

void TAggregationPipelineDesignFrame::ReloadSelection()
{
  const int selection = FCurrentSelectedStage;
  Select(selection >= StageCount() ? StageCount() - 1 : selection);
}

void TAggregationPipelineDesignFrame::RepaintDiagram()
{
  if (FVFView)
    FVFView->update();
}

void TAggregationPipelineDesignFrame::Select(int code)
{
  if (code != SelectionNone && code != SelectionNothing && code != SelectionOutput && code != SelectionSource &&
      (code < 0 || code >= StageCount()))
    code = SelectionNone;
  FCurrentSelectedStage = code;
  if (FCSFormHandle)
    CCDeverir->aggregationPipelineFormSelectDiagramStageAtIndex(FCSFormHandle, code);
  ShowSelectedStage();
}

void TAggregationPipelineDesignFrame::ShowSelectedStage()
{
  const int code = FCurrentSelectedStage;
  FBottom->setVisible(code != SelectionNothing);
  FPanes->UpdateForSelection(code);
  FPreviewButton->setVisible(code != SelectionNone);
  if (code == SelectionNone) {
    FTitle->clear();
    FLowerArea->setCurrentWidget(FGuidePage);
    return;
  }
  if (code == SelectionSource) {
    FTitle->setText(Translate(u"Source"_s));
    FLowerArea->setCurrentWidget(FSourcePage);
  } else if (code == SelectionOutput) {
    FTitle->setText(Translate(u"Output Preview"_s));
    FLowerArea->setCurrentWidget(FOutputPage);
  } else {
    TCMAggregationPipelineStage_MONGODB stage;
    stage.setCCHandle(StageHandle(code));
    QString op, error;
    {
      const TCMReadAccess access(stage);
      op = stage.GetOp();
      error = stage.GetParseMQLErrMsg();
    }
    FTitle->setText(StageCaption(code) + u" - "_s + op);
    {
      const QSignalBlocker operators(FStageOptions);
      FStageOptions->setCurrentText(op);
    }
    ShowStageEditor(code);
    FParseError->setText(error);
    FParseError->setVisible(!error.isEmpty());
    ShowTypeNote(StageHandle(code));
    FLowerArea->setCurrentWidget(FStagePage);
  }
  ShowPreviews();
}

QString TAggregationPipelineDesignFrame::SampleNote() const
{
  if (!FHasPreview || FSampleSize <= 0 || FSampleMode == AggregationPipelineSampleModeAll)
    return {};
  const TDeverirHandle sample = CCDeverir->aggregationPipelineFormGetStagePreviewDataset(FCSFormHandle, -1);
  if (!sample || CCDeverir->obtainNumberOfRows(sample) < FSampleSize)
    return {};
  const QString note = FSampleMode == AggregationPipelineSampleModeFirst
                         ? Translate(u"a sample of the first %s input documents"_s)
                         : Translate(u"a sample of %s input documents at random"_s);
  return QString(note).replace(u"%s"_s, QLocale().toString(FSampleSize));
}

void TAggregationPipelineDesignFrame::ShowPreviews()
{
  const int code = FCurrentSelectedStage;
  const QString note = SampleNote();
  for (TPipelinePreviewPane* pane : {FSourcePreview, FInputPreview, FOutputPreview, FResultPreview})
    pane->SetSampleNote(note);
  if (code == SelectionSource && FHasPreview) {
    ShowSample(FSourcePreview);
  } else if (code == SelectionOutput && FHasPreview) {
    FResultPreview->ShowDataset(FCSFormHandle, CCDeverir->aggregationPipelineFormGetOutputPreviewDataset(FCSFormHandle));
  } else if (code >= 0) {
    ShowStageInput(code);
    ShowStageOutput(code);
  }
  UpdateOutdatedMarks();
}

void TAggregationPipelineDesignFrame::ShowSample(TPipelinePreviewPane* pane) const
{
  pane->ShowDataset(FCSFormHandle, CCDeverir->aggregationPipelineFormGetStagePreviewDataset(FCSFormHandle, -1));
  if (pane->Shown() != TPipelinePreviewPane::psNothing)
    return;
  TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
  if (pipeline.GetSourcePreviewStatus() == QAPPreviewStatusFail)
    pane->ShowMessage(pipeline.GetSourcePreviewMsg());
}

bool TAggregationPipelineDesignFrame::StageEnabled(int index) const
{
  TCMReading<TCMAggregationPipelineStage_MONGODB> stage(StageHandle(index));
  return stage.GetEnabled();
}

void TAggregationPipelineDesignFrame::ShowStageInput(int index)
{
  if (!FHasPreview || !StageEnabled(index)) {
    FInputPreview->ShowNothing();
    return;
  }
  for (int before = index - 1; before >= 0; --before) {
    TCMAggregationPipelineStage_MONGODB stage;
    stage.setCCHandle(StageHandle(before));
    bool enabled = false;
    QString message;
    {
      const TCMReadAccess access(stage);
      enabled = stage.GetEnabled();
      message = stage.GetPreviewMsg();
    }
    if (!enabled)
      continue;
    if (message.isEmpty())
      FInputPreview->ShowNothing();
    else if (message != u"OK"_s)
      FInputPreview->ShowMessage(message);
    else
      FInputPreview->ShowDataset(FCSFormHandle,
                                 CCDeverir->aggregationPipelineFormGetStagePreviewDataset(FCSFormHandle, before));
    return;
  }
  ShowSample(FInputPreview);
}

void TAggregationPipelineDesignFrame::ShowStageOutput(int index)
{
  TCMAggregationPipelineStage_MONGODB stage;
  stage.setCCHandle(StageHandle(index));
  bool enabled = false;
  QString message;
  {
    const TCMReadAccess access(stage);
    enabled = stage.GetEnabled();
    message = stage.GetPreviewMsg();
  }
  if (!FHasPreview || !enabled || message.isEmpty())
    FOutputPreview->ShowNothing();
  else if (message != u"OK"_s)
    FOutputPreview->ShowMessage(message);
  else
    FOutputPreview->ShowDataset(FCSFormHandle, CCDeverir->aggregationPipelineFormGetStagePreviewDataset(FCSFormHandle, index));
}

void TAggregationPipelineDesignFrame::UpdateOutdatedMarks()
{
  const int code = FCurrentSelectedStage;
  auto stageOutdated = [this](int index) { return index >= 0 && size_t(index) < FStageOutdated.size() && FStageOutdated[size_t(index)]; };
  FSourcePreview->SetOutdated(FSourceOutdated);
  FResultPreview->SetOutdated(FOutputOutdated);
  if (code >= 0) {
    FInputPreview->SetOutdated(code == 0 ? FSourceOutdated : stageOutdated(code - 1));
    FOutputPreview->SetOutdated(stageOutdated(code));
  }
}

void TAggregationPipelineDesignFrame::MarkOutdatedFrom(int index)
{
  if (!FHasPreview)
    return;
  FStageOutdated.resize(size_t(StageCount()), false);
  if (index < 0)
    FSourceOutdated = true;
  for (size_t stage = size_t(std::max(index, 0)); stage < FStageOutdated.size(); ++stage)
    FStageOutdated[stage] = true;
  FOutputOutdated = true;
  UpdateOutdatedMarks();
}

void TAggregationPipelineDesignFrame::Changed()
{
  // Back to the pipeline the previews were read from (an undo, say): they match it again.
  if (!FPreviewedState.isEmpty() && PipelineState() == FPreviewedState) {
    FStageOutdated.assign(size_t(StageCount()), false);
    FSourceOutdated = false;
    FOutputOutdated = false;
    UpdateOutdatedMarks();
  }
  emit ControlChange();
}

QStringList TAggregationPipelineDesignFrame::PipelineState() const
{
  if (!FCSFormHandle || !FPipelineHandle)
    return {};
  // The script is the pipeline as it runs, written the same way whatever the texts' spacing or
  // quotes; a stage switched off or that does not read is not in it and counts by its text.
  QStringList state{CCDeverir->aggregationPipelineFormObtainMQL(FCSFormHandle)};
  {
    TCMReading<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    state << pipeline.GetCollection() << QString::number(pipeline.GetSampleMode())
          << QString::number(pipeline.GetSampleSize());
  }
  for (int index = 0; index < StageCount(); ++index) {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(StageHandle(index));
    const bool scripted = stage.GetEnabled() && stage.GetParseMQLErrMsg().isEmpty();
    state << stage.GetOp() + (scripted ? QString() : u" off "_s + stage.GetMQL());
  }
  return state;
}

void TAggregationPipelineDesignFrame::KeepSavedState() { FSavedState = PipelineState(); }

bool TAggregationPipelineDesignFrame::IsAtSavedState() const { return PipelineState() == FSavedState; }

void TAggregationPipelineDesignFrame::AddStage(const QString& op, const QString& text)
{
  if (!FCSFormHandle || FIsProcessing)
    return;
  const int at = FCurrentSelectedStage >= 0 ? FCurrentSelectedStage + 1 : StageCount();
  if (!CCDeverir->aggregationPipelineFormInsertStage(FCSFormHandle, at, TCCTextArg(op), TCCTextArg(text)))
    return;
  // The records follow the core library's report; the new stage shows at once.
  Select(at);
  Changed();
}

void TAggregationPipelineDesignFrame::DeleteStage(int index)
{
  // The source, the output or nothing selected: there is no stage to delete.
  if (index < 0 || index >= StageCount() || FIsProcessing)
    return;
  if (WConfirmDelete(Translate(u"Are you sure to delete Stage %d?"_s).replace(u"%d"_s, QString::number(index + 1))) != mrOk)
    return;
  if (size_t(index) < FStageOutdated.size())
    FStageOutdated.erase(FStageOutdated.begin() + index);
  CCDeverir->aggregationPipelineFormDeleteStage(FCSFormHandle, index);
  MarkOutdatedFrom(index);
  FCurrentSelectedStage = std::min(index, StageCount() - 1);
  if (FCurrentSelectedStage < 0)
    FCurrentSelectedStage = SelectionSource;
  Select(FCurrentSelectedStage);
  Changed();
}

void TAggregationPipelineDesignFrame::MoveStage(int from, int to)
{
  if (!FIsProcessing)
    CCDeverir->aggregationPipelineFormMoveStage(FCSFormHandle, from, to);
}

void TAggregationPipelineDesignFrame::SetStageEnabled(int index, bool enabled)
{
  if (!CCDeverir->aggregationPipelineFormSetStageEnabled(FCSFormHandle, index, enabled))
    return;
  MarkOutdatedFrom(index);
  if (FCurrentSelectedStage == index)
    ShowPreviews();
  Changed();
}

void TAggregationPipelineDesignFrame::StageTextEdited()
{
  const int index = FCurrentSelectedStage;
  if (index < 0 || FLoading)
    return;
  {
    TCMWriting<TCMAggregationPipelineStage_MONGODB> stage(StageHandle(index));
    stage.SetMQL(FScriptEditor->Text());
  }
  CCDeverir->aggregationPipelineFormUpdateStageControlFromMQL(FCSFormHandle, index);
  UpdateStageMarks(index);
  MarkOutdatedFrom(index);
  Changed();
}

void TAggregationPipelineDesignFrame::UpdateStageMarks(int index)
{
  const TDeverirHandle handle = StageHandle(index);
  QString error, unwritten;
  {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(handle);
    error = stage.GetParseMQLErrMsg();
    if (HasBuilder(TCCDeverir::getObjectType(handle)))
      unwritten = stage.GetBuilderWriteMessage();
  }
  // A builder row the text cannot hold is named too; the text stays as it was.
  const QString shown = error.isEmpty() ? unwritten : error;
  FParseError->setText(shown);
  FParseError->setVisible(!shown.isEmpty());
  ShowTypeNote(handle);
  RepaintDiagram();
}

void TAggregationPipelineDesignFrame::ShowTypeNote(TDeverirHandle handle)
{
  QString note;
  if (HasBuilder(TCCDeverir::getObjectType(handle))) {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(handle);
    note = stage.GetTypeNote();
  }
  FTypeNote->setText(note);
  FTypeNote->setVisible(!note.isEmpty());
}

void TAggregationPipelineDesignFrame::ShowStageEditor(int index)
{
  const TDeverirHandle handle = StageHandle(index);
  const int32_t type = TCCDeverir::getObjectType(handle);
  QString op, text, unreadable;
  {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(handle);
    op = stage.GetOp();
    text = stage.GetMQL();
    unreadable = BuilderRefusal(stage, type);
  }
  const bool twoWays = HasBuilder(type) || HasValueEdit(op);
  FBuilderButton->setVisible(twoWays);
  FEditorButton->setVisible(twoWays);
  // A text the builder cannot show opens as text, and the text button stays down.
  if (HasBuilder(type) && !unreadable.isEmpty())
    FEditorButton->setChecked(true);
  if (!twoWays || FEditorButton->isChecked()) {
    LoadStageScript(text);
    FStageEditors->setCurrentWidget(FScriptEditor);
    // Completion offers the source collection's fields.
    if (FFieldsCollection != FSourceColl->currentText())
      RefreshBuilderFieldList();
    emit ShowEditorClick();
    return;
  }
  if (HasValueEdit(op)) {
    FDescriptor->setText(Translate(op == u"$limit"_s ? u"Limit"_s : u"Skip"_s) + u':');
    FStageValue->setText(text);
    FStageEditors->setCurrentWidget(FValuePanel);
    return;
  }
  FStageEditors->setCurrentWidget(type == MatchStageType     ? static_cast<QWidget*>(FFilterFrame)
                                  : type == ProjectStageType ? static_cast<QWidget*>(FProjectionFrame)
                                                             : static_cast<QWidget*>(FSortFrame));
  PrepareBuilder(index);
  RefreshBuilderFieldList();
}

void TAggregationPipelineDesignFrame::LoadStageScript(const QString& text) { FScriptEditor->SetText(text); }

void TAggregationPipelineDesignFrame::PrepareBuilder(int index)
{
  const TDeverirHandle handle = StageHandle(index);
  const int32_t type = TCCDeverir::getObjectType(handle);
  const QString text = StageText(handle);
  const bool sameStage = handle == FBuilderStage && type == FBuilderStageType;
  // The rows shown stand for the stage's text already: they stay, with the history of their edits.
  if (sameStage && text == FBuilderText)
    return;
  FBuilderStage = handle;
  FBuilderStageType = type;
  FBuilderText = text;
  // The same stage's text was changed as text: the rows read it as one more step of their
  // history, so that Ctrl+Z takes back the text's change and the edits before it still.
  const auto load = [sameStage](TNestedList* list, const std::function<void()>& prepare) {
    if (sameStage)
      list->ReloadAsEditStep(prepare);
    else
      prepare();
  };
  const bool loading = std::exchange(FLoading, true);
  switch (type) {
  case MatchStageType:
    load(FFilterFrame->FilterList(), [this, handle] {
      FFilterFrame->PrepareShow(BuilderRows(handle, &TCMAggregationPipelineMatchStage_MONGODB::GetFilters));
    });
    break;
  case ProjectStageType:
    load(FProjectionFrame->ProjectionList(), [this, handle] {
      FProjectionFrame->PrepareShow(BuilderRows(handle, &TCMAggregationPipelineProjectStage_MONGODB::GetProjections));
    });
    break;
  case SortStageType:
    load(FSortFrame->SortList(), [this, handle] {
      FSortFrame->PrepareShow(BuilderRows(handle, &TCMAggregationPipelineSortStage_MONGODB::GetSorts));
    });
    break;
  default:
    break;
  }
  FLoading = loading;
}

QString TAggregationPipelineDesignFrame::StageText(TDeverirHandle handle)
{
  TCMReading<TCMAggregationPipelineStage_MONGODB> stage(handle);
  return stage.GetMQL();
}

void TAggregationPipelineDesignFrame::RefreshBuilderFieldList()
{
  const uint32_t formID = FParentFormID;
  const TDeverirHandle form = FCSFormHandle;
  const QString collection = FSourceColl->currentText();
  DeverirThreadCenter->StartThread([this, formID, form, collection] {
    TCCTextResult names;
    CCDeverir->aggregationPipelineFormObtainFields(form, TCCTextArg(collection), names.Out());
    // A line a field: its path, a tab and the type its values share (0 for none).
    QStringList fields;
    QHash<QString, TCMFilterValueType> valueTypes;
    for (const QString& line : names.Text().split(u'\n', Qt::SkipEmptyParts)) {
      const qsizetype tab = line.lastIndexOf(u'\t');
      const QString path = line.left(tab);
      fields.append(path);
      if (const int type = line.mid(tab + 1).toInt(); tab >= 0 && type > fvtUndefined && type <= fvtOID)
        valueTypes.insert(path, TCMFilterValueType(type));
    }
    DeverirThreadCenter->Queue([this, formID, fields, valueTypes, collection] {
      if (!IsFormIDAlive(formID))
        return;
      FFieldsCollection = collection;
      FScriptEditor->SetFieldNames(fields);
      TFilterChoices choices;
      for (const QString& field : fields)
        choices.append({field, 0});
      // New field names are no edit of the stage.
      const bool loading = std::exchange(FLoading, true);
      FFilterFrame->SetFieldNameList(choices, true);
      FFilterFrame->SetFieldValueTypes(valueTypes);
      FProjectionFrame->SetFieldList(fields, true);
      FSortFrame->SetFieldList(fields, true);
      FLoading = loading;
      // The selection may have moved meanwhile: the builder of the stage selected now is loaded.
      if (FCurrentSelectedStage >= 0)
        PrepareBuilder(FCurrentSelectedStage);
      emit BuilderFieldsLoaded();
    });
  });
}

void TAggregationPipelineDesignFrame::BuilderChanged()
{
  const int index = FCurrentSelectedStage;
  if (FLoading || index < 0)
    return;
  switch (TCCDeverir::getObjectType(StageHandle(index))) {
  case MatchStageType:
    FFilterFrame->SaveFilters(false);
    break;
  case ProjectStageType:
    FProjectionFrame->SaveProjections(false);
    break;
  case SortStageType:
    FSortFrame->SaveSorts(false);
    break;
  default:
    return;
  }
  CCDeverir->aggregationPipelineFormUpdateStageMQLFromControl(FCSFormHandle, index);
  // The text the builder wrote is the one its rows stand for.
  if (StageHandle(index) == FBuilderStage)
    FBuilderText = StageText(FBuilderStage);
  UpdateStageMarks(index);
  MarkOutdatedFrom(index);
  Changed();
}

void TAggregationPipelineDesignFrame::StageValueEdited()
{
  const int index = FCurrentSelectedStage;
  if (FLoading || index < 0)
    return;
  {
    TCMWriting<TCMAggregationPipelineStage_MONGODB> stage(StageHandle(index));
    stage.SetMQL(FStageValue->text());
  }
  CCDeverir->aggregationPipelineFormUpdateStageControlFromMQL(FCSFormHandle, index);
  UpdateStageMarks(index);
  MarkOutdatedFrom(index);
  Changed();
}

void TAggregationPipelineDesignFrame::ShowBuilderExecute()
{
  const int index = FCurrentSelectedStage;
  if (index < 0)
    return;
  const TDeverirHandle handle = StageHandle(index);
  QString reason;
  bool unreadable = false;
  {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(handle);
    reason = BuilderRefusal(stage, TCCDeverir::getObjectType(handle));
    unreadable = !stage.GetParseMQLErrMsg().isEmpty();
  }
  if (!reason.isEmpty()) {
    FEditorButton->setChecked(true);
    // A text that does not read is an error; a sound one the builder has no rows for only
    // stays as text.
    WShowMessage(reason, unreadable ? StockIconError : StockIconInformation);
    return;
  }
  FBuilderButton->setChecked(true);
  ShowStageEditor(index);
  FocusStageEditor();
}

void TAggregationPipelineDesignFrame::ShowEditorExecute()
{
  const int index = FCurrentSelectedStage;
  if (index < 0)
    return;
  FEditorButton->setChecked(true);
  ShowStageEditor(index);
  FocusStageEditor();
}

void TAggregationPipelineDesignFrame::FocusStageEditor()
{
  QWidget* editor = StageEditor();
  if (editor == FFilterFrame)
    FFilterFrame->FilterList()->setFocus(Qt::OtherFocusReason);
  else if (editor == FSortFrame)
    FSortFrame->SortList()->setFocus(Qt::OtherFocusReason);
  else if (editor == FProjectionFrame)
    FProjectionFrame->ProjectionList()->setFocus(Qt::OtherFocusReason);
  else if (editor == FScriptEditor)
    FScriptEditor->Editor()->InputWidget()->setFocus(Qt::OtherFocusReason);
  else
    FStageValue->setFocus(Qt::OtherFocusReason);
}

void TAggregationPipelineDesignFrame::OperatorChosen()
{
  const int index = FCurrentSelectedStage;
  const QString op = FStageOptions->currentText().trimmed();
  if (index < 0 || op.isEmpty())
    return;
  QString current;
  {
    TCMReading<TCMAggregationPipelineStage_MONGODB> stage(StageHandle(index));
    current = stage.GetOp();
  }
  if (current == op)
    return;
  CCDeverir->aggregationPipelineFormUpdateStageOp(FCSFormHandle, index, op);
  MarkOutdatedFrom(index);
  ReloadSelection();
  Changed();
}

void TAggregationPipelineDesignFrame::SourceCollectionChanged(const QString& text)
{
  if (FLoading || !FPipelineHandle)
    return;
  QString old;
  {
    TCMWriting<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    old = pipeline.GetCollection();
    pipeline.SetCollection(text);
  }
  if (old == text)
    return;
  RepaintDiagram();
  MarkOutdatedFrom(SelectionSource);
  Changed();
}

void TAggregationPipelineDesignFrame::SampleModeChosen()
{
  const int mode = FSampleModeBox->currentIndex() >= 0 ? FSampleModeBox->currentData().toInt() : 0;
  {
    TCMWriting<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    pipeline.SetSampleMode(TCMAggregationPipelineSampleMode(mode));
  }
  FSampleSizeEdit->setEnabled(FSampleModeBox->currentIndex() > 0);
  Changed();
}

void TAggregationPipelineDesignFrame::SampleSizeEdited()
{
  bool ok = false;
  const int size = FSampleSizeEdit->text().toInt(&ok);
  {
    TCMWriting<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
    pipeline.SetSampleSize(ok ? size : 0);
  }
  Changed();
}

bool TAggregationPipelineDesignFrame::ConfirmPreviewOptions()
{
  // Before the modes are listed the box shows none: the pipeline's mode stands.
  const int mode = FSampleModeBox->currentIndex() >= 0 ? FSampleModeBox->currentData().toInt() : PipelineSampleMode();
  bool ok = false;
  int size = FSampleSizeEdit->text().toInt(&ok);
  if (!ok)
    size = 0;
  if (mode == FSampleMode && size == FSampleSize)
    return true;
  const int answer = WAskYesNoCancel(Translate(u"Apply new preview options?"_s), Translate(u"Apply"_s),
                                     Translate(u"Discard"_s));
  if (answer == mrYes) {
    FSampleMode = mode;
    FSampleSize = size;
    return true;
  }
  if (answer != mrNo)
    return false;
  // Discard: the options confirmed last are put back, in the controls and in the pipeline.
  FSampleModeBox->setCurrentIndex(std::min(FSampleModeBox->findData(FSampleMode), FSampleModeBox->count() - 1));
  FSampleSizeEdit->setText(QString::number(FSampleSize));
  FSampleSizeEdit->setEnabled(FSampleModeBox->currentIndex() > 0);
  TCMWriting<TCMAggregationPipeline_MONGODB> pipeline(FPipelineHandle);
  pipeline.SetSampleMode(TCMAggregationPipelineSampleMode(FSampleMode));
  pipeline.SetSampleSize(FSampleSize);
  return true;
}

void TAggregationPipelineDesignFrame::PreviewExecute(std::function<void()> done, bool refreshSource)
{
  RunPreview(SelectionOutput, refreshSource, std::move(done));
}

void TAggregationPipelineDesignFrame::PreviewIndex(int index)
{
  RunPreview(index == SelectionNone ? SelectionOutput : index, false, {});
}

void TAggregationPipelineDesignFrame::RunPreview(int upToStage, bool refreshSource, std::function<void()> done)
{
  if (FIsProcessing || !FCSFormHandle || !ConfirmPreviewOptions())
    return;
  // The whole pipeline's preview with no node selected shows what the pipeline puts out.
  if (upToStage == SelectionOutput && FCurrentSelectedStage == SelectionNone)
    Select(SelectionOutput);
  for (TPipelinePreviewPane* pane : {FSourcePreview, FInputPreview, FOutputPreview, FResultPreview})
    pane->Detach();
  FIsProcessing = true;
  FPreviewedState = PipelineState();
  // Numbered before the worker starts, so that a Stop given at once is held for this preview.
  const uint64_t run = ++FPreviewRun;
  SetControlsEnabled(false);
  emit PreviewStarted();
  const TDeverirHandle form = FCSFormHandle;
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->StartThread([this, form, formID, run, upToStage, refreshSource, done = std::move(done)] {
    CCDeverir->aggregationPipelineFormPreview(form, refreshSource, upToStage);
    // The core library's completed report came first and ended the preview; when it sent none,
    // the preview ends here so that the window never stays disabled.
    DeverirThreadCenter->Queue([this, formID, run, done] {
      if (!IsFormIDAlive(formID))
        return;
      if (FIsProcessing && run == FPreviewRun)
        FinishPreview();
      if (done)
        done();
    });
  });
}

void TAggregationPipelineDesignFrame::FinishPreview()
{
  CCDeverir->aggregationPipelineFormStopDiagramPreviewStatusAnimationTimer(FCSFormHandle);
  FIsProcessing = false;
  FHasPreview = true;
  FStageOutdated.assign(size_t(StageCount()), false);
  FSourceOutdated = false;
  FOutputOutdated = false;
  SetControlsEnabled(true);
  ReloadSelection();
  RepaintDiagram();
  emit PreviewFinished();
}

void TAggregationPipelineDesignFrame::RerunShownPreview()
{
  if (FIsProcessing) {
    connect(this, &TAggregationPipelineDesignFrame::PreviewFinished, this, [this] { PreviewExecute({}, true); },
            Qt::SingleShotConnection);
    StopPreview();
    return;
  }
  if (FHasPreview)
    PreviewExecute({}, true);
}

void TAggregationPipelineDesignFrame::StopPreview()
{
  if (!FIsProcessing)
    return;
  FStoppedRun = FPreviewRun.load();
  CCDeverir->aggregationPipelineFormPreviewStop(FCSFormHandle);
}

void TAggregationPipelineDesignFrame::SetControlsEnabled(bool enabled)
{
  for (QWidget* control : std::initializer_list<QWidget*>{FDiagramPanel, FSourceColl, FSampleModeBox, FStageOptions,
                                                          FBuilderButton, FEditorButton, FStageEditors, FPreviewButton})
    control->setEnabled(enabled);
  FSampleSizeEdit->setEnabled(enabled && FSampleModeBox->currentIndex() > 0);
  ShowSelectedStage();
}
