// TDataEditFrame: the side pane under the data view and the cached-updates bar under both.
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/HistoryPane.h"
#include "dataeditor/QDPControls.h"
#include "dataeditor/SideEditorPane.h"

#include "core/DeverirOptions.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "engine/QDPContext.h"
#include "grid/DeverirGrid.h"
#include "widgets/SearchBar2.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

void TDataEditFrame::SetupSidePane(QBoxLayout* layout)
{
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("spEditor"));
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(FViews);
  FSidePane = new TSideEditorPane(splitter);
  splitter->addWidget(FSidePane);
  splitter->setStretchFactor(0, 1);
  // The history grows while the rows are read: choosing its tab shows what has come since.
  connect(FSidePane, &TSideEditorPane::AssistantEditorChanged, this, [this](int kind) {
    if (kind == aetHistory)
      HistoryPane()->SetHistory(FHistoryItems);
    if (kind == aetColumnStat) {
      ShowDataStatForCurrentColumn();
      KeepGridTitlesInView();
    }
  });
  // The profiling diagrams in the title band grow and shrink with the grid.
  connect(FGrid, &TDeverirGrid::ZoomRatioChanged, this, [this] {
    UpdateGridHeaderDiagramsHeight();
    if (FContext)
      LibQDrawing::QDPSetContextZoomRatio(FContext->VFContextHandle(), GridZoomRatio());
  });
  splitter->installEventFilter(this);
  layout->addWidget(splitter, 1);
  FPostAllBar = new TCachedUpdatesBar(this);
  layout->addWidget(FPostAllBar);
  connect(FSidePane, &TSideEditorPane::HeightRequested, this, &TDataEditFrame::SetSidePaneHeight);
  // A height the user drags to is kept as the pane's share of the room.
  connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
    if (splitter->height() > 0)
      FSidePane->Ratios().Ratio = double(FSidePane->height()) / splitter->height();
  });
  connect(FSidePane, &TSideEditorPane::Hidden, this, [this] {
    if (FDataset && FViewMode == vmGrid)
      FGrid->setFocus();
  });
  connect(FPostAllBar, &TCachedUpdatesBar::ApplyClicked, this, &TDataEditFrame::PostAllApplyButtonClick);
  connect(FPostAllBar, &TCachedUpdatesBar::DiscardClicked, this, &TDataEditFrame::PostAllCancelButtonClick);
  FPostAllRecount.setSingleShot(true);
  FPostAllRecount.setInterval(0);
  connect(&FPostAllRecount, &QTimer::timeout, this, &TDataEditFrame::ShowHidePostAllPanel);
}

// The column statistics ask for the height of their lines, so that the panes around give it where
// they can; in a window too short for that beside the grid's titles (with the profiling diagrams
// in them) and a row, the statistics page asks for what is left, down to two lines, and scrolls.
void TDataEditFrame::KeepGridTitlesInView()
{
  auto* splitter = static_cast<QSplitter*>(FSidePane->parentWidget());
  const QList<int> sizes = splitter->sizes();
  if (sizes.size() != 2 || FSidePane->isHidden() || !FViews->currentWidget()->isAncestorOf(FGrid))
    return;
  const int total = sizes[0] + sizes[1];
  const int grid = FGrid->minimumSizeHint().height();
  int side = sizes[1];
  if (FDataStatControl && FSidePane->IsShowing(aetColumnStat)) {
    QWidget* page = FDataStatControl->parentWidget()->parentWidget();
    const int around = FSidePane->minimumSizeHint().height() - page->minimumHeight();
    const int line = FDataStatControl->fontMetrics().height() * 2;
    // What the window lacks with the statistics at their full height: only a window that cannot
    // give it makes them scroll.
    const int full = std::max(line, FDataStatControl->minimumHeight());
    const int lacking =
      window()->minimumSizeHint().height() + full - page->minimumHeight() - window()->height();
    const int statistics = lacking <= 0 ? full : std::clamp(std::min(full - lacking, total - grid - around), line, full);
    if (page->minimumHeight() != statistics) {
      page->setMinimumHeight(statistics);
      // The pane's least height follows now, not at its posted layout pass.
      for (QWidget* widget = page; widget != splitter; widget = widget->parentWidget())
        if (widget->layout())
          widget->layout()->activate();
    }
    side = std::max(side, around + statistics);
  }
  side = std::max(std::min(side, total - grid), FSidePane->minimumSizeHint().height());
  if (side != sizes[1])
    splitter->setSizes({total - side, side});
}

THistoryPane* TDataEditFrame::HistoryPane()
{
  if (FHistoryPane)
    return FHistoryPane;
  // Most frames never offer their history: its pane is made on first use, in its page.
  QWidget* page = FSidePane->Page(aetHistory);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FHistoryPane = new THistoryPane(page);
  layout->addWidget(FHistoryPane);
  FHistoryPane->SetHistory(FHistoryItems);
  return FHistoryPane;
}

void TDataEditFrame::SetHistory(TDeverirHandle historyItems)
{
  if (historyItems)
    FHistoryItems = historyItems;
  if (FHistoryPane)
    FHistoryPane->SetHistory(historyItems);
}

void TDataEditFrame::ShowHistory(bool shown)
{
  FSidePane->SetTabShown(aetHistory, shown);
  if (shown)
    HistoryPane()->ResizeColumns();
}

void TDataEditFrame::SidePaneDatasetShown()
{
  FSidePane->SetDataset(FDataset.get());
  if (!FDataset) {
    FPostAllBar->hide();
    return;
  }
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, FSidePane,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            FSidePane->SetCurrentCell(current.column(), current.row());
            if (current.column() != previous.column())
              ShowDataStatForCurrentColumn();
          });
  // Edits, saves and discards all change cells or rows: the bar counts again once they settle.
  const auto recount = [this] { FPostAllRecount.start(); };
  connect(FDataset.get(), &TCCDataset::ModifiedChanged, this, recount);
  connect(FGrid->GridModel(), &QAbstractItemModel::dataChanged, this, recount);
  connect(FGrid->GridModel(), &QAbstractItemModel::rowsInserted, this, recount);
  connect(FGrid->GridModel(), &QAbstractItemModel::rowsRemoved, this, recount);
  connect(FGrid->GridModel(), &QAbstractItemModel::modelReset, this, recount);
  const QModelIndex current = FGrid->currentIndex();
  FSidePane->SetCurrentCell(current.column(), current.row());
  ShowHidePostAllPanel();
}

void TDataEditFrame::ShowHidePostAllPanel()
{
  if (!FDataset || !FDataset->Active() || !FPostAllBar)
    return;
  if (!PostAllNeedConfirm) {
    FPostAllBar->hide();
    FCanPostAll = true;
    return;
  }
  const bool commit = ObtainNeedCommitRollback && ObtainNeedCommitRollback();
  const auto pending = [this](TCCDatasetRowStatusFlag status) {
    return int(CCDeverir->obtainNumberOfPendingRecordsWithStatus(FDataset->CCHandle(), status));
  };
  const TPendingCounts counts{pending(drsInsert), pending(drsUpdate), pending(drsDelete)};
  // Replacements waiting on the find bar always show the bar, however few records they changed.
  const TSearchBar2Handler* search = FSearchBar ? FSearchBar->Handler() : nullptr;
  FPostAllBar->ShowFor(counts, commit, DeverirOptions.AutoApplyChanges, search && search->ReplaceAllMode());
  FCanPostAll = !FPostAllBar->HoldsPostingBack();
}

bool TDataEditFrame::IsWaitingForApplyCancel() const
{
  if (!FPostAllBar || FPostAllBar->isHidden())
    return false;
  return (ObtainNeedCommitRollback && ObtainNeedCommitRollback()) || (PostAllNeedConfirm && !FCanPostAll);
}

void TDataEditFrame::PostAllApplyButtonClick()
{
  if (ObtainNeedCommitRollback && ObtainNeedCommitRollback()) {
    if (OnCommitAction)
      OnCommitAction();
    return;
  }
  SaveDataset(false, false);
}

void TDataEditFrame::PostAllCancelButtonClick()
{
  if (ObtainNeedCommitRollback && ObtainNeedCommitRollback()) {
    if (OnRollbackAction)
      OnRollbackAction();
    return;
  }
  if (!FDataset)
    return;
  // While a replace-all waits, Discard takes back its replacements alone; the edits made before
  // it stay pending for a later Apply or Discard.
  if (TSearchBar2Handler* search = FSearchBar ? FSearchBar->Handler() : nullptr; search && search->ReplaceAllMode()) {
    search->Cancel(true);
    return;
  }
  CancelCachedEdits();
  FGrid->viewport()->update();
  FSidePane->SetEditor(true);
  ShowHidePostAllPanel();
}
