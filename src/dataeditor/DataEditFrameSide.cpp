// TDataEditFrame: its side of the side pane under the data view (TDataEditSide): the column
// statistics page kept in view beside the grid's titles.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/QDPControls.h"
#include "dataeditor/SideEditorPane.h"

#include "engine/LibQDrawing.h"
#include "engine/QDPContext.h"
#include "grid/DeverirGrid.h"

#include <QBoxLayout>
#include <QLayout>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

void TDataEditFrame::SetupSidePane(QBoxLayout* layout)
{
  FSide = new TDataEditSide(this, FViews, layout);
  FSidePane = FSide->Pane();
  connect(FSide, &TDataEditSide::ColumnStatisticsChosen, this, [this] {
    ShowDataStatForCurrentColumn();
    KeepGridTitlesInView();
  });
  connect(FSide, &TDataEditSide::CurrentColumnChanged, this, &TDataEditFrame::ShowDataStatForCurrentColumn);
  // The profiling diagrams in the title band grow and shrink with the grid.
  connect(FGrid, &TDeverirGrid::ZoomRatioChanged, this, [this] {
    UpdateGridHeaderDiagramsHeight();
    if (FContext)
      LibQDrawing::QDPSetContextZoomRatio(FContext->VFContextHandle(), GridZoomRatio());
  });
  FSide->Splitter()->installEventFilter(this);
  connect(FSide, &TDataEditSide::Hidden, this, [this] {
    if (FDataset && FViewMode == vmGrid)
      FGrid->setFocus();
  });
}

// The column statistics ask for the height of their lines, so that the panes around give it where
// they can; in a window too short for that beside the grid's titles (with the profiling diagrams
// in them) and a row, the statistics page asks for what is left, down to its first two figures,
// and scrolls. Where even those would cut into the titles' diagrams, the titles keep them whole
// and the statistics keep the column's name.
void TDataEditFrame::KeepGridTitlesInView()
{
  QSplitter* splitter = FSide->Splitter();
  const QList<int> sizes = splitter->sizes();
  if (sizes.size() != 2 || FSidePane->isHidden() || !FViews->currentWidget()->isAncestorOf(FGrid))
    return;
  const int total = sizes[0] + sizes[1];
  const int grid = FGrid->minimumSizeHint().height();
  int side = sizes[1];
  if (FDataStatControl && FSidePane->IsShowing(aetColumnStat)) {
    QWidget* page = FDataStatControl->parentWidget()->parentWidget();
    const int around = FSidePane->minimumSizeHint().height() - page->minimumHeight();
    const int least = StatisticsLeastHeight();
    // What the window lacks with the statistics at their full height: only a window that cannot
    // give it makes them scroll, down to the height of their first figures.
    const int full = std::max(least, FDataStatControl->minimumHeight());
    const int lacking =
      window()->minimumSizeHint().height() + full - page->minimumHeight() - window()->height();
    const int room = total - grid - around;
    const int floor = std::max(StatisticsNameHeight(), std::min(least, room));
    // A window that claims the room may hold it in panes already at their least: the statistics
    // then keep what the grid's titles leave them.
    const bool given = lacking <= 0 && (room >= full || PanesAboveCanGiveRoom());
    const int statistics = given ? full : std::clamp(std::min(full - std::max(lacking, 0), room), floor, full);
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

// Whether a pane above the grid and its side pane, beside them in a splitter, can give them room:
// it is taller than its least height, or shows at all where it may fold away.
bool TDataEditFrame::PanesAboveCanGiveRoom() const
{
  const QWidget* inside = FSide->Splitter();
  for (const QWidget* widget = inside->parentWidget(); widget; inside = widget, widget = widget->parentWidget()) {
    const auto* splitter = qobject_cast<const QSplitter*>(widget);
    if (!splitter || splitter->orientation() != Qt::Vertical)
      continue;
    const QList<int> sizes = splitter->sizes();
    for (int index = 0; index < splitter->count(); ++index) {
      const QWidget* pane = splitter->widget(index);
      if (pane == inside || pane->isHidden())
        continue;
      const int least = pane->minimumHeight() > 0 ? pane->minimumHeight() : pane->minimumSizeHint().height();
      if (sizes.value(index) > (splitter->isCollapsible(index) ? 0 : least))
        return true;
    }
  }
  return false;
}

void TDataEditFrame::SidePaneDatasetShown()
{
  FSide->DatasetShown(FDataset.get(), FGrid);
  FSaving->DatasetShown();
}

bool TDataEditFrame::ShowMemoInGrid() const { return FGrid->DisplayFormats().ShowMemo; }

void TDataEditFrame::SetShowMemoInGrid(bool show)
{
  TGridDisplayFormats formats = FGrid->DisplayFormats();
  formats.ShowMemo = show;
  FGrid->SetDisplayFormats(formats);
}

bool TDataEditFrame::ShowImageInGrid() const { return FGrid->DisplayFormats().ShowImage; }

void TDataEditFrame::SetShowImageInGrid(bool show)
{
  TGridDisplayFormats formats = FGrid->DisplayFormats();
  formats.ShowImage = show;
  FGrid->SetDisplayFormats(formats);
}
