/*
 * Stacks the editor's views above the pane of value editors in one vertical splitter and feeds the
 * pane its height, current cell and history. Code that sets the height goes through SetHeight,
 * while a drag by the user only updates the ratio that SaveHeights stores. The history handle is
 * kept here because its page may be made long after the list arrives.
 */
#include "dataeditor/DataEditSide.h"

#include "dataeditor/DataEditRules.h"
#include "dataeditor/HistoryPane.h"
#include "dataeditor/SideEditorPane.h"
#include "grid/DeverirGrid.h"
#include "platform/DeverirRegistry.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QSplitter>

#include <cmath>
#include <numeric>
#include <optional>

TDataEditSide::TDataEditSide(QWidget* frame, QWidget* views, QBoxLayout* layout) : QObject(frame), FFrame(frame)
{
  FSplitter = new QSplitter(Qt::Vertical, frame);
  FSplitter->setObjectName(QStringLiteral("spEditor"));
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(views);
  FPane = new TSideEditorPane(FSplitter);
  FSplitter->addWidget(FPane);
  // Only the views have a stretch factor, so they take the room a taller window gives while the
  // pane keeps its height.
  FSplitter->setStretchFactor(0, 1);
  // The history grows while the rows are read: choosing its tab shows what has come since.
  connect(FPane, &TSideEditorPane::AssistantEditorChanged, this, [this](int kind) {
    if (kind == aetHistory)
      HistoryPane()->SetHistory(FHistoryItems);
    if (kind == aetColumnStat)
      emit ColumnStatisticsChosen();
  });
  layout->addWidget(FSplitter, 1);
  connect(FPane, &TSideEditorPane::HeightRequested, this, &TDataEditSide::SetHeight);
  // A height the user drags to is kept as the pane's share of the room.
  connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
    // A pane 150 pixels high in a splitter of 600 gives 0.25; without any height there is nothing
    // to divide by and the old ratio stays.
    if (FSplitter->height() > 0)
      FPane->Ratios().Ratio = double(FPane->height()) / FSplitter->height();
  });
  connect(FPane, &TSideEditorPane::Hidden, this, &TDataEditSide::Hidden);
}

THistoryPane* TDataEditSide::HistoryPane()
{
  if (FHistoryPane)
    return FHistoryPane;
  // Most frames never offer their history: its pane is made on first use, in its page.
  QWidget* page = FPane->Page(aetHistory);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FHistoryPane = new THistoryPane(page);
  layout->addWidget(FHistoryPane);
  FHistoryPane->SetHistory(FHistoryItems);
  return FHistoryPane;
}

void TDataEditSide::SetHistory(TDeverirHandle historyItems)
{
  // A zero handle does not replace the list kept for later, though a page already made is handed
  // it.
  if (historyItems)
    FHistoryItems = historyItems;
  if (FHistoryPane)
    FHistoryPane->SetHistory(historyItems);
}

void TDataEditSide::ShowHistory(bool shown)
{
  FPane->SetTabShown(aetHistory, shown);
  if (shown)
    HistoryPane()->ResizeColumns();
}

void TDataEditSide::DatasetShown(TCCDataset* dataset, TDeverirGrid* grid)
{
  FPane->SetDataset(dataset);
  if (!dataset)
    return;
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, FPane,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            FPane->SetCurrentCell(current.column(), current.row());
            if (current.column() != previous.column())
              emit CurrentColumnChanged();
          });
  // The signal tells of later moves only, so the present cell is handed over here; without one,
  // the invalid index gives -1 for both numbers.
  const QModelIndex current = grid->currentIndex();
  FPane->SetCurrentCell(current.column(), current.row());
}

double TDataEditSide::Scale() const { return FFrame->logicalDpiX() / 96.0; }

// Gives the pane the height and the views the rest: 200 of a total of 600 sets 400 and 200. A
// height of 600 or more would leave the views nothing and is refused, as is zero or less.
void TDataEditSide::SetHeight(int height)
{
  const QList<int> sizes = FSplitter->sizes();
  const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
  if (total > height && height > 0)
    FSplitter->setSizes({total - height, height});
}

void TDataEditSide::SaveHeights(const QString& regKey)
{
  TDeverirRegistry reg;
  if (!reg.OpenKey(regKey, true))
    return;
  const double scale = Scale();
  const int parent = FSplitter->height();
  const TSidePaneRatios& ratios = FPane->Ratios();
  reg.WriteDword(QStringLiteral("AssistantEditorHeight"), uint32_t(FPane->height()));
  reg.WriteDword(QStringLiteral("AssistantEditorHeightMilliPt"),
                 uint32_t(ColumnWidthToMilliPt(FPane->height(), scale)));
  reg.WriteDword(QStringLiteral("AssistantEditorHeightRatio"), uint32_t(std::lround(ratios.Ratio * 1000)));
  // The toggle's heights are held as shares, so they become pixels first: 0.5 of a splitter 600
  // high is 300.
  reg.WriteDword(QStringLiteral("AssistantEditorExpandedHeightMilliPt"),
                 uint32_t(ColumnWidthToMilliPt(int(std::lround(ratios.LastExpanded * parent)), scale)));
  reg.WriteDword(QStringLiteral("AssistantEditorCollapsedHeightMilliPt"),
                 uint32_t(ColumnWidthToMilliPt(int(std::lround(ratios.LastCollapsed * parent)), scale)));
}

// The height is tried as pixels, then as points, then as a share of the splitter. Each one that
// SetHeight accepts replaces the one before, so the ratio decides when it is stored and fits.
void TDataEditSide::RestoreHeights(const QString& regKey)
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(regKey))
    return;
  const double scale = Scale();
  const int parent = FSplitter->height();
  TSidePaneRatios& ratios = FPane->Ratios();
  if (const std::optional<uint32_t> height = reg.ReadDword(QStringLiteral("AssistantEditorHeight")))
    SetHeight(int(*height));
  if (const std::optional<uint32_t> milliPt = reg.ReadDword(QStringLiteral("AssistantEditorHeightMilliPt")))
    SetHeight(MilliPtToColumnWidth(int(*milliPt), scale));
  if (const std::optional<uint32_t> ratio = reg.ReadDword(QStringLiteral("AssistantEditorHeightRatio"))) {
    ratios.Ratio = *ratio / 1000.0;
    // A splitter without height makes this 0, which SetHeight refuses; the ratio itself is kept
    // all the same.
    SetHeight(int(std::lround(parent * ratios.Ratio)));
  }
  if (parent <= 0)
    return;
  // The toggle's two heights, as ratios of the height there is now; kept only while the collapsed
  // one lies below the expanded one.
  const auto ratioOf = [&](const QString& name) {
    // In ten-thousandths: 300 pixels of 600 give 5000. A missing value gives 0, which fails the
    // test below.
    const std::optional<uint32_t> milliPt = reg.ReadDword(name);
    return milliPt ? std::lround(double(MilliPtToColumnWidth(int(*milliPt), scale)) / parent * 10000) : 0L;
  };
  const long expanded = ratioOf(QStringLiteral("AssistantEditorExpandedHeightMilliPt"));
  const long collapsed = ratioOf(QStringLiteral("AssistantEditorCollapsedHeightMilliPt"));
  if (collapsed > 0 && collapsed < expanded) {
    ratios.LastExpanded = expanded / 10000.0;
    ratios.LastCollapsed = collapsed / 10000.0;
  }
}
