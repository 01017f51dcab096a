// The frame's bottom bar (navigator, paging controls, zoom icon), the zoom panel over the grid,
// the find bar, the fetching overlay, and the breadcrumb bar over a collection's stacked datasets
// with the document and array moves behind it.
#include "dataeditor/DataEditFrame.h"

#include "core/DeverirOptions.h"
#include "core/KestrUtils.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/FetchingOverlay.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "grid/DeverirGrid.h"
#include "model/CMBase.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SearchTargets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

// Makes a flat, fixed-size button with a themed image and a tooltip. The parent owns it; the
// caller still has to put it into a layout and connect its click.
QToolButton* TDataEditFrame::MakeBarButton(QWidget* parent, const QString& image, const QString& hint)
{
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  button->setFixedSize(ScaleValue(this, 24), ScaleValue(this, 22));
  TImageLoadFunctions::LoadImageFromResourceName(this, button, ThemedResourceName(image), false, false);
  return button;
}

// Builds the bar from left to right: the order of the addWidget calls is the order on screen, with
// the stretch pushing everything after the navigator to the right edge. SetupPageBar adds to the
// same layout, so it must run after the layout exists and at this point of the sequence.
void TDataEditFrame::SetupBottomBar()
{
  FBottom = new QWidget(this);
  FBottom->setObjectName(QStringLiteral("PanelBottom2"));
  FBottom->setFixedHeight(ScaleValue(this, 22));
  auto* layout = new QHBoxLayout(FBottom);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FNavigator = new TKDBNavigator(FBottom);
  FNavigator->setFixedWidth(ScaleValue(this, 240));
  // The grid keeps the keys while its navigator is used, and the frame asks before deleting
  // records itself.
  FNavigator->setFocusPolicy(Qt::NoFocus);
  FNavigator->SetConfirmDelete(false);
  FNavigator->BeforeAction = [this](TKNavigateBtn button) { return NavigatorBeforeAction(button); };
  FNavigator->AfterAction = [this](TKNavigateBtn button) { NavigatorAfterAction(button); };
  layout->addWidget(FNavigator);
  layout->addStretch(1);
  SetupPageBar();
  // The view buttons: grid, form and tree.
  FGridViewButton = MakeBarButton(FBottom, QStringLiteral("BB2_GRID_VIEW"), QStringLiteral("Grid View"));
  FFormViewButton = MakeBarButton(FBottom, QStringLiteral("BB2_FORM_VIEW"), QStringLiteral("Form View"));
  FTreeViewButton = MakeBarButton(FBottom, QStringLiteral("BB2_TREE_VIEW"), QStringLiteral("Tree View"));
  FJsonViewButton = MakeBarButton(FBottom, QStringLiteral("BB2_JSON_VIEW"), QStringLiteral("JSON View"));
  // The view buttons start hidden; UpdatePageRecordViewControls decides later which of them show
  // for the current view and data.
  for (QToolButton* button : {FGridViewButton, FFormViewButton, FTreeViewButton, FJsonViewButton}) {
    button->setCheckable(true);
    button->hide();
    layout->addWidget(button);
  }
  // setChecked emits toggled but not clicked, so this marks the grid as the current view without
  // running SetViewMode.
  FGridViewButton->setChecked(true);
  connect(FGridViewButton, &QToolButton::clicked, this, [this] { SetViewMode(vmGrid); });
  connect(FFormViewButton, &QToolButton::clicked, this, [this] { SetViewMode(vmForm); });
  connect(FTreeViewButton, &QToolButton::clicked, this, [this] { SetViewMode(vmTree); });
  connect(FJsonViewButton, &QToolButton::clicked, this, [this] { SetViewMode(vmJson); });
  FZoomIconPanel = new QWidget(FBottom);
  FZoomIconPanel->setObjectName(QStringLiteral("PanelZoomIcon"));
  auto* zoomLayout = new QHBoxLayout(FZoomIconPanel);
  zoomLayout->setContentsMargins(0, 0, 0, 0);
  FZoomIcon = MakeBarButton(FZoomIconPanel, QStringLiteral("BB_ZOOM_IN"), QStringLiteral("Zoom"));
  FZoomIcon->setCheckable(true);
  // The button is checkable, so clicked carries the state after the click: true opens the zoom
  // panel, false closes it.
  connect(FZoomIcon, &QToolButton::clicked, this,
          [this](bool down) { down ? ShowGridZoomPanel() : HideGridZoomPanel(); });
  zoomLayout->addWidget(FZoomIcon);
  layout->addWidget(FZoomIconPanel);
}

// Puts the record and page controls into the bottom bar and connects their signals. Each handler
// connected here saves the dataset first and tells the host only from the callback that runs after
// the save.
void TDataEditFrame::SetupPageBar()
{
  FPageBar = new TDataEditPageBar(*this, FBottom);
  FBottom->layout()->addWidget(FPageBar->RecordControls());
  FBottom->layout()->addWidget(FPageBar->PageControls());
  connect(FPageBar, &TDataEditPageBar::PageMoveAsked, this, &TDataEditFrame::PageClick);
  connect(FPageBar, &TDataEditPageBar::RecordMoveAsked, this, &TDataEditFrame::RecordClick);
  connect(FPageBar, &TDataEditPageBar::BoxChanged, this, &TDataEditFrame::PageBoxChanged);
  connect(FPageBar, &TDataEditPageBar::LimitToggled, this, &TDataEditFrame::LimitClicked);
}

TDatasetGridModel* TDataEditFrame::PageBarGridModel() const { return FGrid->GridModel(); }

// Empty when the host has set no callback, so that a caller can tell a host without paging from
// one that reports a page number.
std::optional<int64_t> TDataEditFrame::HostPage()
{
  return OnGetPagingPage ? std::optional(OnGetPagingPage(this)) : std::nullopt;
}

std::optional<int64_t> TDataEditFrame::HostLimit()
{
  return OnGetPagingLimit ? std::optional(OnGetPagingLimit(this)) : std::nullopt;
}

std::optional<bool> TDataEditFrame::HostUseLimit()
{
  return OnGetPagingUseLimit ? std::optional(OnGetPagingUseLimit(this)) : std::nullopt;
}

void TDataEditFrame::DrawPageRecordViewControls()
{
  if (CreatePageControls)
    FPageBar->DrawPageControls(CreatePageUseLimitControls);
  if (CreateRecordControls)
    FPageBar->DrawRecordControls();
  UpdatePageRecordViewControls();
}

// Moves no record itself: it stores what to do after the save, then starts the save. The callback
// has to be set first, so that it is in place whenever the save ends.
void TDataEditFrame::RecordClick(TKNavigateBtn move)
{
  SetAfterDone([this, move](bool success, bool usedDataset) {
    // The host's event is looked up when the save is done, not at the click. A move other than
    // first, prior or next falls through to the last-record event.
    const TCUAfterDatasetDoneEvent& done = move == nbFirst   ? OnFirstRecordClickDone
                                           : move == nbPrior ? OnPreviousRecordClickDone
                                           : move == nbNext  ? OnNextRecordClickDone
                                                             : OnLastRecordClickDone;
    if (done)
      done(success, usedDataset);
  });
  // Inside an open transaction the record moves without the apply-or-discard question.
  const bool recordView = FViewMode == vmForm || FViewMode == vmTree;
  // The second argument is false only in the form or tree view when the host's callback is set and
  // returns true. In the grid view, or without the callback, it is true and the save runs as it
  // does for a page move.
  SaveDataset(false, !(recordView && ObtainNeedCommitRollback && ObtainNeedCommitRollback()));
}

// Brings the bar in line with the view mode and the kind of data shown. It has to run again after
// either changes, since it alone turns the view buttons, hidden at setup, visible here.
void TDataEditFrame::UpdatePageRecordViewControls()
{
  FPageBar->Update(FViewMode == vmGrid || FViewMode == vmJson, FViewMode == vmForm || FViewMode == vmTree,
                   CreateRecordControls);
  FZoomIconPanel->setVisible(ShowZoomButton && (FViewMode == vmGrid || FViewMode == vmForm));
  FGridViewButton->setVisible(CreateViewControls);
  FFormViewButton->setVisible(CreateViewControls);
  // The button of the view in use stays visible even if the dataset shown carries no documents.
  FTreeViewButton->setVisible(CreateViewControls && (FViewMode == vmTree || CarriesDocuments()));
  // A collection's rows are documents, also while an array opened from one shows.
  FJsonViewButton->setVisible(CreateViewControls && (FViewMode == vmJson || HasDocumentFields() || CarriesDocuments()));
  // A bar with nothing on it leaves its height to the grid.
  const QList<QWidget*> parts = FBottom->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // isHidden tells whether a part was itself hidden. isVisible would be false for each part while
  // the bar is hidden, so a bar hidden once could never come back.
  FBottom->setVisible(std::any_of(parts.cbegin(), parts.cend(), [](const QWidget* part) { return !part->isHidden(); }));
}

// Works like RecordClick, with the page events of the host, and always passes true as the second
// argument of SaveDataset.
void TDataEditFrame::PageClick(TKNavigateBtn move)
{
  SetAfterDone([this, move](bool success, bool usedDataset) {
    const TCUAfterDatasetDoneEvent& done = move == nbFirst   ? OnFirstPageClickDone
                                           : move == nbPrior ? OnPreviousPageClickDone
                                           : move == nbNext  ? OnNextPageClickDone
                                                             : OnLastPageClickDone;
    if (done)
      done(success, usedDataset);
    // Read back after the host's event has run, so the box shows the page the host reports and not
    // the one the click aimed at. It is skipped without a host callback or before the page
    // controls are drawn.
    if (const std::optional<int64_t> page = HostPage(); page && FPageBar->PageControlsDrawn())
      FPageBar->ShowPage(int(*page));
  });
  SaveDataset(false, true);
}

// The flag tells which box was changed: true for the number of rows, false for the page number.
void TDataEditFrame::PageBoxChanged(bool rows)
{
  SetAfterDone([this, rows](bool success, bool usedDataset) {
    const TCUAfterDatasetDoneEvent& done = rows ? OnNoOfRowsEnterDone : OnNoOfPagesEnterDone;
    if (done)
      done(success, usedDataset);
  });
  SaveDataset(false, true);
}

void TDataEditFrame::LimitClicked()
{
  SetAfterDone([this](bool success, bool usedDataset) {
    // The page buttons follow the check box whether or not the save succeeded, and before the host
    // hears of the change.
    FPageBar->ShowPageButtons(FPageBar->NoOfRowsCheck()->isChecked());
    if (OnNoOfRowsClickDone)
      OnNoOfRowsClickDone(success, usedDataset);
  });
  SaveDataset(false, true);
}

// Only a key press that GridKeyPressed has handled is swallowed. The resize and layout events are
// merely observed and go on to their widget.
bool TDataEditFrame::eventFilter(QObject* watched, QEvent* event)
{
  // The scroll area is null until the breadcrumb bar is first built, so this comparison simply
  // fails until then.
  if (watched == FBreadCrumbScroll && event->type() == QEvent::Resize)
    UpdateBreadCrumbScrollButtons();
  if (watched == FSide->Splitter() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    KeepGridTitlesInView();
  // The keys of both grids act on the main grid.
  if ((watched == FGrid || watched == FNavigationGrid) && event->type() == QEvent::KeyPress &&
      GridKeyPressed(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

void TDataEditFrame::SetupZoom()
{
  FZoomPanel = new TDataEditZoomPanel(*this, FViews->widget(0), FZoomIcon);
  // The stored zoom applies before the panel follows the grids' zoom: the panel shows for a zoom
  // the user changes, never for the one a new grid opens with.
  if (DeverirOptions.GridZoom > 0) {
    // The option is a percentage and the grid takes a ratio: 125 becomes 1.25. With 0 or less the
    // grid keeps the ratio it was created with.
    FGrid->SetZoomRatio(DeverirOptions.GridZoom / 100.0);
    FGrid->SetDefaultZoomRatio(DeverirOptions.GridZoom / 100.0);
  }
  connect(FGrid, &TDeverirGrid::ZoomRatioChanged, FZoomPanel, &TDataEditZoomPanel::Show);
}

void TDataEditFrame::ResetZoom() { SetGridZoomRatio(DeverirOptions.GridZoom / 100.0); }

void TDataEditFrame::SetupFindBar()
{
  // Needs the bottom bar and the saving object to exist already, and the frame's own layout to be
  // a box layout, because the cast is unchecked.
  FFindBar = new TDataEditFindBar(*this, *FSaving, static_cast<QBoxLayout*>(layout()), FBottom);
  // The views stay on: the focus stays where the user searches from, and F3 goes on from there.
  connect(FFindBar, &TDataEditFindBar::SearchStarted, this, [this] {
    // A search locks only the navigator and whatever the host turns off in its event; a replace
    // goes through DisableControls instead. Each start signal has an end signal that undoes it.
    FNavigator->DisableBtnsAll();
    if (OnDisableControls)
      OnDisableControls();
  });
  connect(FFindBar, &TDataEditFindBar::SearchEnded, this, [this] {
    FNavigator->EnableBtnsAll();
    if (OnEnableControls)
      OnEnableControls();
  });
  // A replace-all writes into the cells on a worker: the views and the bar take no edit meanwhile.
  connect(FFindBar, &TDataEditFindBar::ReplaceStarted, this, &TDataEditFrame::DisableControls);
  connect(FFindBar, &TDataEditFindBar::ReplaceEnded, this, &TDataEditFrame::EnableControls);
}

// Any type other than fetching and analyzing shows the stopping overlay.
void TDataEditFrame::ShowFetchingOverlay(TFetchingOverlayType type, QWidget* cover)
{
  FOverlay->ShowOver(cover, type == otFetching    ? TFetchingOverlay::Fetching
                            : type == otAnalyzing ? TFetchingOverlay::Analyzing
                                                  : TFetchingOverlay::Stopping);
}

void TDataEditFrame::HideFetchingOverlay() { FOverlay->HideOverlay(); }

bool TDataEditFrame::IsShowingFetchingOverlay() const { return FOverlay->Showing(); }

void TDataEditFrame::UpdateFetchingOverlayFetchedValue(const QString& value) { FOverlay->SetFetchedValue(value); }

// Fills the frame's paging callbacks with calls to the engine's table view form. The handle is
// captured by reference, so a form assigned later is picked up, and the variable must outlive
// these callbacks. The frame pointer is captured as well and must stay valid just as long.
void ConnectTableViewPaging(TDataEditFrame* frame, const TDeverirHandle& form, const TTableViewPageMove& moved)
{
  frame->OnGetPagingPage = [&form](TDataEditFrame*) -> int64_t {
    // The engine counts pages from 0 and the page box from 1: engine page 4 shows as 5. No form,
    // or a negative answer from the engine, shows as page 1.
    const int64_t page = form ? CCDeverir->obtainPageTableViewForm(form) : -1;
    return page < 0 ? 1 : page + 1;
  };
  frame->OnGetPagingLimit = [](TDataEditFrame* shown) -> int64_t { return shown->Limit(); };
  frame->OnGetPagingUseLimit = [](TDataEditFrame* shown) { return shown->UseLimit(); };
  // Turns one of the engine's move methods into an after-save callback. The move is not called
  // here but handed to the host's function together with the save's result. The handle is copied
  // first, so the move does not depend on what the form variable holds by the time it runs.
  const auto page = [&form, moved](void (TCCDeverir::*move)(TDeverirHandle)) {
    return [&form, moved, move](bool success, bool) {
      const TDeverirHandle target = form;
      moved([target, move] { (CCDeverir->*move)(target); }, success);
    };
  };
  frame->OnFirstPageClickDone = page(&TCCDeverir::firstPageTableViewForm);
  frame->OnPreviousPageClickDone = page(&TCCDeverir::previousPageTableViewForm);
  frame->OnNextPageClickDone = page(&TCCDeverir::nextPageTableViewForm);
  frame->OnLastPageClickDone = page(&TCCDeverir::lastPageTableViewForm);
  frame->OnNoOfPagesEnterDone = [frame, &form, moved](bool success, bool) {
    // The page number is read from the box once the save is done and copied into the move;
    // subtracting 1 goes back to the engine's count, so 5 in the box asks for page 4.
    const int pageNumber = frame->Page();
    const TDeverirHandle target = form;
    moved([target, pageNumber] { CCDeverir->updatePageTableViewForm(target, pageNumber - 1); }, success);
  };
  // One callback serves both the row count box and the limit check box, because the engine takes
  // both values in a single call.
  const auto limit = [frame, &form, moved](bool success, bool) {
    const bool useLimit = frame->UseLimit();
    const int rows = frame->Limit();
    const TDeverirHandle target = form;
    moved([target, useLimit, rows] { CCDeverir->updateUseLimitTableViewForm(target, useLimit, rows); }, success);
  };
  frame->OnNoOfRowsEnterDone = limit;
  frame->OnNoOfRowsClickDone = limit;
}

// The breadcrumb bar above the grid: "<" and ">" scroll a row of crumbs, one per stacked dataset,
// with an arrow between two. Held down, a scroll button repeats after 250 ms every 50 ms.
QWidget* TDataEditFrame::BreadCrumbView()
{
  // Built on first use, so a frame that never stacks datasets has no bar. Code that touches its
  // widgets must therefore check for null or come through here first.
  if (!FBreadCrumbView)
    SetupBreadCrumbBar();
  return FBreadCrumbView;
}

void TDataEditFrame::SetupBreadCrumbBar()
{
  FBreadCrumbView = new QWidget(this);
  FBreadCrumbView->setObjectName(QStringLiteral("PanelBreadCrumbView"));
  FBreadCrumbView->setFixedHeight(ScaleValue(this, 34));
  FBreadCrumbView->hide();
  auto* bar = new QHBoxLayout(FBreadCrumbView);
  bar->setContentsMargins(0, 0, 0, 1);
  bar->setSpacing(0);
  // Also adds the button to the bar, so the place of each call below decides the order: left
  // button, crumbs, right button.
  const auto scrollButton = [this, bar](const QString& caption, const QString& name, int step) {
    auto* button = new QToolButton(FBreadCrumbView);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedWidth(ScaleValue(this, 23));
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(250);
    button->setAutoRepeatInterval(50);
    button->hide();
    connect(button, &QToolButton::clicked, this, [this, step] {
      QScrollBar* scroll = FBreadCrumbScroll->horizontalScrollBar();
      // The hidden scroll bar still keeps its range and position, and setValue clamps to that
      // range, so a button held down at either end does no harm.
      scroll->setValue(scroll->value() + step * scroll->singleStep());
    });
    bar->addWidget(button);
    return button;
  };
  FBreadCrumbLeft = scrollButton(QStringLiteral("<"), QStringLiteral("btBreadCrumbLeft"), -1);
  FBreadCrumbScroll = new QScrollArea(FBreadCrumbView);
  FBreadCrumbScroll->setObjectName(QStringLiteral("sbBreadCrumb"));
  FBreadCrumbScroll->setFrameShape(QFrame::NoFrame);
  FBreadCrumbScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FBreadCrumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FBreadCrumbScroll->setWidgetResizable(false);
  FBreadCrumbRow = new QWidget;
  auto* row = new QHBoxLayout(FBreadCrumbRow);
  row->setContentsMargins(ScaleValue(this, 12), 0, ScaleValue(this, 12), 0);
  row->setSpacing(0);
  // Lets the row grow to the full width of its crumbs. Together with the scroll area not resizing
  // its widget, this makes the row wider than the viewport, which is what gives it something to
  // scroll.
  row->setSizeConstraint(QLayout::SetFixedSize);
  FBreadCrumbScroll->setWidget(FBreadCrumbRow);
  bar->addWidget(FBreadCrumbScroll, 1);
  FBreadCrumbRight = scrollButton(QStringLiteral(">"), QStringLiteral("btBreadCrumbRight"), 1);
  // Through eventFilter, a change in width shows or hides the two scroll buttons.
  FBreadCrumbScroll->installEventFilter(this);
  static_cast<QBoxLayout*>(FGridPanel->layout())->insertWidget(0, FBreadCrumbView);
}

// Returns the crumbs only: the arrows between them are labels. Replaced crumbs lose their parent
// at once, so those still waiting to be deleted are not in the list.
QList<QToolButton*> TDataEditFrame::BreadCrumbButtons() const
{
  QList<QToolButton*> crumbs;
  if (!FBreadCrumbRow)
    return crumbs;
  for (QToolButton* button : FBreadCrumbRow->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    crumbs.append(button);
  return crumbs;
}

// Goes by the connection and not by the columns: it is true for any dataset of a MongoDB
// connection. It also proves the dataset is not null, and many methods below use the dataset on
// the strength of this check alone.
bool TDataEditFrame::HasDocumentFields() const { return FDataset && CCConnType() == ccMONGODB; }

TShownRowsKind TDataEditFrame::ShownRowsKind() const
{
  if (!HasDocumentFields())
    return TShownRowsKind::Records;
  // With one dataset on the stack the rows are the collection's documents; with two or more, an
  // array has been opened and the rows are its elements.
  return FDataset->ObtainStackedDatasetsCount() > 1 ? TShownRowsKind::Elements : TShownRowsKind::Documents;
}

bool TDataEditFrame::DeletesByMetaField() const
{
  // All the conditions must hold. While an array opened from a document shows, the rows are
  // elements and the answer is false, whatever the collection's type.
  return FCMBase && ShownRowsKind() == TShownRowsKind::Documents &&
         FCMBase->ObjectType() == TCMObjectType::TableTimeSeries_MONGODB && FCMBase->GetServerVersion() < 70000;
}

// Rebuilds the whole row of crumbs from the dataset's stack, the root at index 0 first.
// ShowStackedDataset calls it after each change of dataset.
void TDataEditFrame::UpdateDatasetBreadCrumbs()
{
  if (!HasDocumentFields())
    return;
  const int count = FDataset->ObtainStackedDatasetsCount();
  // Once shown, the bar stays, with the root's crumb at least.
  if (count > 1)
    BreadCrumbView()->show();
  if (!FBreadCrumbView || FBreadCrumbView->isHidden())
    return;
  QLayout* row = FBreadCrumbRow->layout();
  // A crumb may be the one whose click brought us here: it goes once its click has ended.
  while (QLayoutItem* item = row->takeAt(0)) {
    QWidget* widget = item->widget();
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
    // takeAt hands over the layout item, which does not own its widget, so the two are released
    // separately.
    delete item;
  }
  const int arrowSize = ScaleValue(this, 16);
  for (int index = 0; index < count; ++index) {
    const TDeverirHandle handle = FDataset->ObtainStackedDatasetAtIndex(index);
    // The caption is the dataset's description, else the name of the opened object, else "Result".
    QString caption = FDataset->ObtainStackedDatasetDescription(handle);
    if (caption.isEmpty())
      caption = FCMBase ? FCMBase->Name() : QString();
    if (caption.isEmpty())
      caption = QStringLiteral("Result");
    auto* crumb = new QToolButton(FBreadCrumbRow);
    crumb->setText(caption);
    crumb->setAutoRaise(true);
    QFont font = crumb->font();
    font.setBold(true);
    crumb->setFont(font);
    crumb->setProperty("handle", QVariant::fromValue(quint64(handle)));
    connect(crumb, &QToolButton::clicked, this, [this, handle] { DatasetBreadCrumbButtonClick(handle); });
    row->addWidget(crumb);
    // Arrows stand between crumbs only: with three datasets they follow index 0 and 1, but not 2.
    if (index < count - 1) {
      auto* arrow = new QLabel(FBreadCrumbRow);
      arrow->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(arrowSize, arrowSize));
      row->addWidget(arrow);
    }
  }
  // Sizes the row now, because the next call compares its width with the viewport and would
  // otherwise see the width from before the rebuild.
  FBreadCrumbRow->adjustSize();
  UpdateBreadCrumbScrollButtons();
}

void TDataEditFrame::UpdateBreadCrumbScrollButtons()
{
  const bool scrolls = !BreadCrumbButtons().isEmpty() && FBreadCrumbRow->width() > FBreadCrumbScroll->viewport()->width();
  FBreadCrumbLeft->setVisible(scrolls);
  FBreadCrumbRight->setVisible(scrolls);
}

// The crumb of the dataset already shown does nothing; another one closes the arrays stacked above
// it.
void TDataEditFrame::DatasetBreadCrumbButtonClick(TDeverirHandle handle)
{
  if (FDataset && handle != FDataset->CCHandle())
    CollapseArrayDatasetAt(handle);
}

// Opens a new dataset object on an engine handle, with the holder and the reading settings of the
// one shown now. It must run before that one is replaced, and the settings are made before Open.
std::unique_ptr<TCCDataset> TDataEditFrame::CreateDatasetForHandle(TDeverirHandle handle) const
{
  auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
  dataset->SetCCHandle(handle);
  if (FDataset) {
    dataset->SetCMHolder(FDataset->CMHolder());
    dataset->SetQuickMode(FDataset->QuickMode());
    dataset->SetObtainBlobAsString(FDataset->ObtainBlobAsString());
  }
  dataset->Open();
  return dataset;
}

// The common end of each change to a collection's shape: it replaces the dataset object, even for
// the same handle, and puts the current cell back. A negative row or an empty column name skips
// that part of the move. Afterwards FDataset is another object, so callers copy what they need
// from the old one first.
void TDataEditFrame::ShowStackedDataset(TDeverirHandle handle, int row, const QString& columnName)
{
  // Painting stays off until the row and column are set, so the grid does not flash its starting
  // position.
  FGrid->setUpdatesEnabled(false);
  SetCCDataset(CreateDatasetForHandle(handle));
  if (row >= 0)
    MoveToRow(row);
  if (!columnName.isEmpty())
    GoToColumn(columnName);
  FGrid->setUpdatesEnabled(true);
  UpdateDatasetBreadCrumbs();
  // A grid that is not visible, as when another view covers it, does not take the focus.
  if (FGrid->isVisible())
    FGrid->setFocus();
}

void TDataEditFrame::PushStackedDataset(TDeverirHandle handle)
{
  // A zero handle means that no array was opened, and the grid stays as it is. An opened one
  // starts at its first row.
  if (handle)
    ShowStackedDataset(handle, 0, QString());
}

void TDataEditFrame::ExpandDocumentField() { ExpandDocumentField(FGrid->currentIndex().column()); }

void TDataEditFrame::ExpandDocumentField(int column)
{
  if (!HasDocumentFields() || column < 0 || column >= FDataset->FieldCount())
    return;
  const TDeverirHandle handle = FDataset->CCHandle();
  // Remembered by name, since expanding changes the columns and an index could point at another
  // field afterwards.
  const QString name = FDataset->FieldInfos().at(column).FieldName;
  const int row = CurrentRow();
  FDataset->ExpandDocumentField(column);
  ShowStackedDataset(handle, row, name);
}

void TDataEditFrame::CollapseDocumentField() { CollapseDocumentField(FGrid->currentIndex().column()); }

void TDataEditFrame::CollapseDocumentField(int column)
{
  if (!HasDocumentFields() || column < 0 || column >= FDataset->FieldCount())
    return;
  const TDeverirHandle handle = FDataset->CCHandle();
  const QString name = FDataset->FieldInfos().at(column).FieldName;
  const int row = CurrentRow();
  FDataset->CollapseDocumentField(column);
  ShowStackedDataset(handle, row, name);
}

// Keeps the handle and the row like the single collapse, but asks for no column, as the current
// one may be among those that go.
void TDataEditFrame::CollapseAllDocumentFields()
{
  if (!HasDocumentFields())
    return;
  const TDeverirHandle handle = FDataset->CCHandle();
  const int row = CurrentRow();
  FDataset->CollapseAllDocumentFields();
  ShowStackedDataset(handle, row, QString());
}

void TDataEditFrame::ExpandArrayCellAsArrayDataset()
{
  const QModelIndex current = FGrid->currentIndex();
  if (!HasDocumentFields() || !current.isValid())
    return;
  PushStackedDataset(
    CCDeverir->expandArrayCellAsArrayDataset(FDataset->CCHandle(), current.column(), current.row(), true));
}

void TDataEditFrame::CollapseArrayDatasetAt(TDeverirHandle target)
{
  if (!HasDocumentFields() || !target || target == FDataset->CCHandle())
    return;
  // The cell the array was opened from is asked for before the collapse, while the stack still
  // holds that link.
  const int row = FDataset->ObtainRowAtDatasetFromStackedDataset(target);
  const int column = FDataset->ObtainColumnAtDatasetFromStackedDataset(target);
  FDataset->CollapseArrayDatasetAt(target);
  // A row of -1 becomes 0, so the grid still lands on a row.
  ShowStackedDataset(target, std::max(row, 0), QString());
  // Checked against the dataset that ShowStackedDataset has just put in place, not the one that
  // was collapsed.
  if (column >= 0 && column < FDataset->FieldCount())
    GoToColumn(column);
}

void TDataEditFrame::CollapseArrayDatasetAtRoot()
{
  // With the root already shown, CollapseArrayDatasetAt finds its own handle and does nothing.
  if (FDataset && FDataset->ObtainStackedDatasetsCount() > 0)
    CollapseArrayDatasetAt(FDataset->ObtainStackedDatasetAtIndex(0));
}

// Gives the one value type shared by all the selected cells, or -1 when they differ, when there
// are none, or outside the grid view. Types 2, 2, 3 end with -1 at the third cell.
int TDataEditFrame::ObtainSelectedCellsValueType() const
{
  if (FViewMode != vmGrid || !FDataset)
    return -1;
  // The shown cells of the selected rows, columns or range, else the current cell.
  const QList<QModelIndex> cells = SelectedCells();
  int result = -1;
  for (qsizetype index = 0; index < cells.size(); ++index) {
    const int type = CCDeverir->obtainValueTypeAtIndex(FDataset->CCHandle(), cells[index].column(), cells[index].row());
    if (index > 0 && type != result)
      return -1;
    result = type;
  }
  return result;
}

void TDataEditFrame::UpdateGridNavigatorHints()
{
  const TShownRowsKind kind = ShownRowsKind();
  FNavigator->SetHints(kind == TShownRowsKind::Records ? QStringList() : NavigatorCollectionHints(kind));
}

QString TDataEditFrame::DocumentIdText(int row) const
{
  if (!FDataset)
    return QString();
  for (int32_t column = 0; column < FDataset->FieldCount(); ++column)
    if (FDataset->FieldInfos().at(column).FieldName == QLatin1String("_id"))
      return FDataset->StringData(column, row);
  return QString();
}

QString TDataEditFrame::CurrentColumnName() const
{
  const int column = FGrid->currentIndex().column();
  return FDataset && column >= 0 && column < FDataset->FieldCount() ? FDataset->FieldInfos().at(column).FieldName
                                                                    : QString();
}

// The shared path for each edit of a collection's cells: it collects the cells, applies the change
// to one after another, shows the dataset anew and reports refusals. It does nothing in the other
// views, on a read-only dataset or while a worker is posting.
void TDataEditFrame::ChangeCollectionCells(const std::function<void(TDeverirHandle, int, int)>& change)
{
  if ((FViewMode != vmGrid && FViewMode != vmForm) || !HasDocumentFields() || FDataset->ReadOnly() ||
      FDataset->PostAllThreadActive() || !FGrid->selectionModel())
    return;
  // The form view changes the value of its editor with the focus (or of the current column).
  QModelIndexList cells = FViewMode == vmForm ? FormViewCell() : FGrid->selectionModel()->selectedIndexes();
  if (cells.isEmpty() && FViewMode == vmGrid && FGrid->currentIndex().isValid())
    cells.append(FGrid->currentIndex());
  if (cells.isEmpty())
    return;
  const TDeverirHandle handle = FDataset->CCHandle();
  const int row = CurrentRow();
  const QString column = CurrentColumnName();
  // Right to left: a document column changed into another type, or taken away, takes its
  // expanded fields, which stand right of it, away.
  std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
    // Cells given as column and row, (2,0), (5,1), (5,0), are changed in the order (5,0), (5,1),
    // (2,0).
    return a.column() != b.column() ? a.column() > b.column() : a.row() < b.row();
  });
  QStringList refusals;
  for (const QModelIndex& cell : cells) {
    change(handle, cell.column(), cell.row());
    // Asked after each cell, so that a refusal is tied to the change just made. The same reason
    // given for many cells is listed once, and one refused cell does not stop the rest.
    const QString refusal = CCDeverir->obtainDatasetEditError(handle);
    if (!refusal.isEmpty() && !refusals.contains(refusal))
      refusals.append(refusal);
  }
  ShowStackedDataset(handle, row, column);
  // The form has to be filled again because the dataset behind it was replaced a moment ago.
  if (FViewMode == vmForm)
    FFormView->ShowRecord(CurrentRow());
  if (!refusals.isEmpty() && OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(FDataset.get(), refusals.join(u'\n'), true);
  ShowHidePostAllPanel();
}

void TDataEditFrame::ChangeCellType(int valueType)
{
  // The tree view edits its own node, not grid cells, and ChangeCollectionCells would turn that
  // view away.
  if (FViewMode == vmTree && HasDocumentFields()) {
    FTreeViewFrame->ChangeType(TCMDatasetValueType(valueType));
    return;
  }
  const TDeverirHandle holder = FDataset ? FDataset->CMHolder() : 0;
  ChangeCollectionCells([holder, valueType](TDeverirHandle dataset, int column, int row) {
    CCDeverir->setCellTypeInDataset(dataset, holder, column, row, valueType);
  });
}

void TDataEditFrame::SetCollectionValues(const std::function<std::pair<TCMDatasetValueType, QString>(int, int)>& value)
{
  // Capturing the function by reference is sound because the changes all run before
  // ChangeCollectionCells returns. FDataset is also still the old object during them; it is
  // replaced only after the last one.
  ChangeCollectionCells([this, &value](TDeverirHandle, int column, int row) {
    const auto [type, text] = value(column, row);
    FDataset->SetCollectionCellText(column, row, type, text);
  });
}

void TDataEditFrame::CancelCachedEdits()
{
  if (!FDataset)
    return;
  // The replace-all ends before the edits go: its posting is let go, and nothing it remembered
  // is written back over what is dropped.
  if (TSearchBar2Handler* search = FFindBar->WaitingReplaceAll())
    search->Cancel(false);
  // Without documents the columns stay the same, so the edits are dropped in place and the dataset
  // object is kept.
  if (!HasDocumentFields()) {
    FDataset->CancelAll();
    // A tree shown reads its row as it is now; the one it was built on held the dropped edits.
    RefreshTreeView();
    return;
  }
  // A collection is read from its file again: its columns may differ, and the arrays opened
  // from it are gone, so its root shows anew.
  const TDeverirHandle root = FDataset->ObtainStackedDatasetAtIndex(0);
  const int row = CurrentRow();
  const QString column = CurrentColumnName();
  // The root's handle, the row and the column name are taken before this call, since it drops the
  // opened arrays and may change the columns.
  FDataset->CancelAll();
  ShowStackedDataset(root, row, column);
  // A file that cannot be read keeps the edits; the status bar says why.
  if (const QString refusal = CCDeverir->obtainDatasetEditError(root); !refusal.isEmpty() && OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(FDataset.get(), refusal, true);
}

// Takes the selected values out of their documents. The right-to-left order in
// ChangeCollectionCells matters here, as a removed document column takes its expanded fields with
// it.
void TDataEditFrame::DeleteCollectionValues()
{
  const TDeverirHandle holder = FDataset ? FDataset->CMHolder() : 0;
  ChangeCollectionCells([holder](TDeverirHandle dataset, int column, int row) {
    CCDeverir->deleteCellInDataset(dataset, holder, column, row);
  });
}
