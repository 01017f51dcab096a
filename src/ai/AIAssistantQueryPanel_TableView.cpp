/*
 * Builds, runs and lays out an AI fill of table records, then copies the accepted ones into a host
 * dataset. PrepareShow starts the run; while it loads, a notification stores counts that a
 * one-second timer turns into a title and an estimate. When the state becomes aqsResult the
 * counters are reset and two grids are created once, source on the left and suggestions on the
 * right. Signals between the grids keep them aligned, with FSyncingGrids stopping the echo. The
 * checks live in the suggested dataset itself, which ApplyAIQueryTableFill reads when the host
 * takes the records.
 */
#include "ai/AIAssistantQueryPanel_TableView.h"

#include "ai/AIAssistantQueryWidgets.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "grid/DeverirGrid.h"
#include "model/CMCatalogSchema.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "dataeditor/KDBNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// ShowLoadingLayout registers this handler by its name as text, so a rename has to change both
// places.
DEVERIR_NOTIFICATION_TABLE(TAIAssistantQueryPanel_TableView, TAIAssistantQueryPanel,
                           DEVERIR_NOTIFICATION_HANDLER(TAIAssistantQueryPanel_TableView, OnTableViewAIFillProgressed))

namespace {

// The suggested records' table: the check, the record's number, then the page's columns.
constexpr int SelectionColumn = 0;
// Holds the record's number on the page, counted from 1; ApplyAIQueryTableFill subtracts 1 to get
// the target row.
constexpr int RecordColumn = 1;
constexpr int FirstFieldColumn = 2;

// Reads a check cell's text, ignoring case and outer spaces, so " TRUE " counts as checked. Other
// text, the empty string included, means unchecked.
bool IsTrueText(const QString& text)
{
  static const QStringList values{u"1"_s, u"-1"_s, u"true"_s, u"t"_s};
  return values.contains(text.trimmed(), Qt::CaseInsensitive);
}

// Finds a column by exact, case-sensitive field name; the first match wins. Without a model or a
// match the answer is -1, which callers must handle before using it as an index.
int ColumnOfField(const TDatasetGridModel* model, const QString& name)
{
  if (!model)
    return -1;
  const TCCDataset& dataset = model->Dataset();
  for (int column = 0; column < dataset.FieldCount(); ++column)
    if (dataset.FieldInfos().at(column).FieldName == name)
      return column;
  return -1;
}

} // namespace

// The tick is passed by reference because the wrap is written back to the caller's counter. The
// opening title therefore shows only for ticks 1 to 3 of a run, and later rounds go from 4 to 24.
QString TableFillProgressTitle(int32_t& ticks)
{
  if (ticks >= 1 && ticks <= 3)
    return Translate(u"Analyzing your request..."_s);
  if (ticks >= 4 && ticks <= 11)
    return Translate(u"Synthesizing details..."_s);
  if (ticks >= 12 && ticks <= 19)
    return Translate(u"Still working on a response..."_s);
  if (ticks >= 20 && ticks <= 24)
    return Translate(u"Deep-diving into your request..."_s);
  // Reached at tick 25, and for a tick below 1. Tick 25 becomes 4, so the caller's next increment
  // gives 5 and the round goes on from there.
  ticks = 4;
  return Translate(u"Synthesizing details..."_s);
}

QString TableFillProgressMessage(int64_t progressed, int64_t total, int32_t elapsedSeconds, int32_t sinceBatchSeconds,
                                 double secondsPerRecord)
{
  // The first three seconds show no counts, and a total of zero means that no progress has been
  // reported yet.
  if (elapsedSeconds <= 3 || total <= 0)
    return {};
  QString message = u" (%1/%2)"_s.arg(progressed).arg(total);
  const int32_t left = int32_t(total - progressed);
  // Without a finished record there is no rate to estimate from, and with none left there is
  // nothing to estimate, so the counts stand alone.
  if (progressed <= 0 || secondsPerRecord <= 0 || left <= 0)
    return message;
  // Halves round to even, as the estimate always has.
  const int32_t secs = int32_t(std::nearbyint(secondsPerRecord * left)) - sinceBatchSeconds;
  // 125 seconds give "2m 05s", the seconds padded to two digits. The estimate shrinks between
  // batches and may pass zero: 1 to 4 is a few seconds, 0 down to -7 is almost done, and -8 or
  // less says it takes longer than expected.
  if (secs >= 60)
    message += u" - %1m %2s remaining"_s.arg(secs / 60).arg(secs % 60, 2, 10, QChar(u'0'));
  else if (secs >= 5)
    message += u" - %1s remaining"_s.arg(secs);
  else if (secs >= 1)
    message += u" - "_s + Translate(u"A few seconds remaining"_s);
  else if (secs >= -7)
    message += u" - "_s + Translate(u"Almost done..."_s);
  else
    message += u" - "_s + Translate(u"Taking longer than expected..."_s);
  return message;
}

TAIAssistantQueryPanel_TableView::TAIAssistantQueryPanel_TableView(QWidget* parent)
    : TAIAssistantQueryResultPanel(parent)
{
  // The page comes before the views, because CreateResultViews puts its parts in plResult and
  // looks up the bar through btResultBottomClose.
  CreateResultPage(Translate(u"Hide or show the Source Data"_s), ScaleValue(this, 4));
  CreateResultViews();
  FProgressTimer = new QTimer(this);
  FProgressTimer->setObjectName(u"tiProgress"_s);
  // ProgressTimer adds one to the elapsed seconds at each timeout, so the estimate is right only
  // while this interval stays one second.
  FProgressTimer->setInterval(1000);
  connect(FProgressTimer, &QTimer::timeout, this, &TAIAssistantQueryPanel_TableView::ProgressTimer);
}

TAIAssistantQueryPanel_TableView::~TAIAssistantQueryPanel_TableView()
{
  // The frames' grids report scrolls while they go; nothing is to follow them then.
  FSyncingGrids = true;
}

void TAIAssistantQueryPanel_TableView::CreateResultViews()
{
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8), h = g / 2;
  plResultCompare = NewPart(plResult);
  laResultCompareLeft = new QLabel(Translate(u"Source Data"_s), plResultCompare);
  laResultCompareLeftValue = new QLabel(plResultCompare);
  plResultCompareLeft = NewPart(plResultCompare);
  laResultCompareRight = new QLabel(Translate(u"AI Suggested Data"_s), plResultCompare);
  BindThemeColor(laResultCompareRight, QPalette::WindowText, TThemeColor::AIQueryResultCaption);
  laResultCompareRightValue = new QLabel(plResultCompare);
  plResultCompareRight = NewPart(plResultCompare);
  // CreateResultDataEditFrame adds its frame to the holder's layout, so both holders need one
  // before a result arrives.
  for (QWidget* holder : {plResultCompareLeft, plResultCompareRight}) {
    auto* fill = new QVBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  // Four columns, two for each side: the caption and its value share the top row, and the grid
  // below spans both. Row 1 takes the spare height, so the captions keep theirs.
  auto* compare = new QGridLayout(plResultCompare);
  compare->setContentsMargins(m, h, m, h);
  compare->setHorizontalSpacing(g);
  compare->addWidget(laResultCompareLeft, 0, 0);
  compare->addWidget(laResultCompareLeftValue, 0, 1, Qt::AlignRight);
  compare->addWidget(laResultCompareRight, 0, 2);
  compare->addWidget(laResultCompareRightValue, 0, 3, Qt::AlignRight);
  compare->addWidget(plResultCompareLeft, 1, 0, 1, 2);
  compare->addWidget(plResultCompareRight, 1, 2, 1, 2);
  compare->setRowStretch(1, 1);
  AddResultView(plResultCompare);

  QWidget* bar = btResultBottomClose->parentWidget();
  laResultBottomMessage = new QLabel(bar);
  btResultBottomApply = new QPushButton(Translate(u"Fill"_s), bar);
  // Fill only goes through the base's apply and close; no record is written here. The host does
  // the writing with ApplyAIQueryTableFill.
  connect(btResultBottomApply, &QPushButton::clicked, this, &TAIAssistantQueryPanel::ApplyAndClose);
  AddResultBarLeft(laResultBottomMessage);
  AddResultBarRight(btResultBottomApply);
}

// --- the run ------------------------------------------------------------------------------------

void TAIAssistantQueryPanel_TableView::PrepareShow()
{
  TAIAssistantQueryResultPanel::PrepareShow();
  // Set before the run, since LayoutResultCompare reads this button to decide whether the source
  // side shows.
  btResultBottomCompare->setChecked(true);
  Execute();
}

void TAIAssistantQueryPanel_TableView::ShowLoadingLayout()
{
  TAIAssistantQueryResultPanel::ShowLoadingLayout();
  // Stands until the first timer tick, a second later, puts the turning title in its place.
  plLoading->laLoading->setText(Translate(u"Asking AI"_s) + u"..."_s);
  // Loading can be laid out again, for instance on Retry. The flag keeps the panel from
  // registering twice, which would deliver each progress notification twice.
  if (CONotificationCenter && Query() && !FObservingProgress) {
    FObservingProgress = true;
    CONotificationCenter->addObserver(this, this, u"OnTableViewAIFillProgressed"_s, u"TableViewAIFillProgressed"_s,
                                      Query()->FCCHandle, nullptr);
  }
  // Starting an active QTimer restarts its interval, so a repeated layout would delay the next
  // tick and lose part of a second.
  if (!FProgressTimer->isActive())
    FProgressTimer->start();
}

void TAIAssistantQueryPanel_TableView::OnTableViewAIFillProgressed(void*, const QString&, TDeverirHandle,
                                                                   void* ccUserInfo, void*)
{
  // The pointer argument carries the handle of a variant map as a number and must not be
  // dereferenced. The handler only stores the two atomic counts and touches no widget;
  // ProgressTimer shows them later.
  const auto map = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!map)
    return;
  FProgressedCount = CCDeverir->variantMapGetInt64(map, u"progressed_count"_s);
  FTotalCount = CCDeverir->variantMapGetInt64(map, u"total_count"_s);
}

void TAIAssistantQueryPanel_TableView::ProgressTimer()
{
  ++FProgressTicks;
  // Kept apart from FProgressTicks, which wraps at 25 and so can't measure the length of the run.
  ++FTotalElapsedSeconds;
  const QString title = TableFillProgressTitle(FProgressTicks);
  // Each atomic is read once, so the whole tick works with the same numbers even if a notification
  // comes in meanwhile.
  const int64_t progressed = FProgressedCount, total = FTotalCount;
  // The rate is taken again only when the count changes. 20 of 100 records after 10 seconds give
  // 0.5 seconds a record, so 40 seconds are left; three ticks later without a change the line says
  // 37. A change within the first three seconds isn't lost: the last count stays as it was, so the
  // fourth tick picks it up.
  if (FTotalElapsedSeconds > 3 && total > 0 && progressed != FLastProgressedCount) {
    if (progressed > 0) {
      FAvgTimePerItem = double(FTotalElapsedSeconds) / double(progressed);
      FLastBatchElapsedSeconds = FTotalElapsedSeconds;
    }
    FLastProgressedCount = int32_t(progressed);
  }
  const QString message = TableFillProgressMessage(progressed, total, FTotalElapsedSeconds,
                                                   FTotalElapsedSeconds - FLastBatchElapsedSeconds, FAvgTimePerItem);
  plLoading->laLoading->setText(title);
  SetProgress(title, message);
}

void TAIAssistantQueryPanel_TableView::StateChangedEvent()
{
  TAIAssistantQueryResultPanel::StateChangedEvent();
  if (State() == aqsResult) {
    // The clock and its counters go back to zero together, so a later run of the same panel
    // doesn't start with the old counts or rate.
    FProgressTimer->stop();
    FProgressedCount = 0;
    FTotalCount = 0;
    FProgressTicks = FTotalElapsedSeconds = FLastProgressedCount = FLastBatchElapsedSeconds = 0;
    FAvgTimePerItem = 0;
    SetProgress({}, {});
    QString name;
    QString request;
    if (Query()) {
      // Read access is held just while the two texts are read into locals; it ends before the
      // header is laid out.
      const TCMReadAccess access(*Query());
      name = Query()->GetName();
      request = Query()->Request();
    }
    ShowResultHeader(name, request);
  }
  UpdateLayout();
}

void TAIAssistantQueryPanel_TableView::UserInfoChanged()
{
  // Borrowed from the base, which owns the user info, so it must be taken again whenever that copy
  // is replaced. It is null without user info or with another kind, and its readers test for that.
  FUserInfo_TableView = dynamic_cast<TAIAssistantQueryUserInfo_TableView*>(UserInfo());
}

// --- layout -------------------------------------------------------------------------------------

void TAIAssistantQueryPanel_TableView::showEvent(QShowEvent* event)
{
  TAIAssistantQueryResultPanel::showEvent(event);
  // Laying out again is cheap, because LayoutResultCompare creates the grids only the first time
  // and otherwise just refreshes buttons, visibility and counts.
  if (State() == aqsResult)
    LayoutResult();
}

void TAIAssistantQueryPanel_TableView::LayoutResult()
{
  btResultBottomClose->setText(Translate(u"Cancel"_s));
  ShowResultBarButtons();
  LayoutResultCompare();
}

// Makes one side's grid with its context menu. The panel must already have a layout. Only the side
// with selection items gets the check commands and is remembered as FResultMenu.
TDataEditFrame* TAIAssistantQueryPanel_TableView::CreateResultDataEditFrame(QWidget* panel, bool withSelectionItems)
{
  auto* frame = new TDataEditFrame(panel);
  panel->layout()->addWidget(frame);
  frame->Navigator()->hide();
  // The suggestions are taken with Fill, never saved from the grid.
  frame->PostAllNeedConfirm = false;
  auto* menu = new QMenu(this);
  menu->addAction(Translate(u"Copy"_s), this, [frame] { frame->NGrid()->Copy(true, false); });
  if (withSelectionItems) {
    menu->addSeparator();
    menu->addAction(Translate(u"Select All"_s), this, [this] { SetAllSelection(true); });
    menu->addAction(Translate(u"Unselect All"_s), this, [this] { SetAllSelection(false); });
  }
  TDeverirGrid* grid = frame->NGrid();
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt gives this position in viewport coordinates for scroll areas, hence the mapping through the
  // viewport and not the grid.
  connect(grid, &QWidget::customContextMenuRequested, menu,
          [menu, grid](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
  if (withSelectionItems)
    FResultMenu = menu;
  return frame;
}

// Opens the core library's dataset and hands it to the frame. The holder is the schema of the user
// info when there is one, otherwise the library's own handle.
void TAIAssistantQueryPanel_TableView::BindResultDataset(TDataEditFrame* frame, TDeverirHandle handle)
{
  auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
  dataset->SetCCHandle(handle);
  dataset->SetCMHolder(FUserInfo_TableView && FUserInfo_TableView->CMSchema ? FUserInfo_TableView->CMSchema->CCHandle()
                                                                            : CCDeverir->FCCHandle);
  dataset->Open();
  // Both sides start read-only; LayoutResultCompare lifts this for the suggestions, whose checks
  // have to be written.
  dataset->SetReadOnly(true);
  dataset->SetDisablePostAll(true);
  // Read before the move, after which the local pointer is empty. A frame without records is
  // disabled, which also makes SetDefaultFocus pass over its grid.
  const bool hasRecords = dataset->RecordCount() > 0;
  frame->SetCCDataset(std::move(dataset));
  frame->setEnabled(hasRecords);
}

void TAIAssistantQueryPanel_TableView::LayoutResultCompare()
{
  // Runs once, on the first layout that has a result. Later calls skip to the refresh below, so
  // the user's checks and the signal connections are kept.
  if (!FSourceDataEditFrame && QueryResult()) {
    FSourceDataEditFrame = CreateResultDataEditFrame(plResultCompareLeft, false);
    FResultDataEditFrame = CreateResultDataEditFrame(plResultCompareRight, true);
    // The handles are read under access and bound after it is released. A handle of 0 leaves that
    // frame without a dataset, and the code below tests for this.
    TDeverirHandle source = 0, result = 0;
    {
      const TCMReadAccess access(*QueryResult());
      source = QueryResult()->SourceDataset();
      result = QueryResult()->ResultDataset();
    }
    if (source)
      BindResultDataset(FSourceDataEditFrame, source);
    if (result)
      BindResultDataset(FResultDataEditFrame, result);
    for (TDataEditFrame* frame : {FSourceDataEditFrame, FResultDataEditFrame})
      if (frame->CCDatasetForDisplay())
        frame->SizeAllColumnsToFit(true);
    // SetRecordSelected writes the check through the model, so this dataset has to accept edits.
    // Turning off the edit triggers below stops the user from opening a cell editor but not such
    // writes from code.
    if (TCCDataset* shown = FResultDataEditFrame->CCDatasetForDisplay())
      shown->SetReadOnly(false);
    // Only the check is the user's to change: the suggested values are taken as they are.
    FResultDataEditFrame->NGrid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse events of an item view arrive at its viewport, so the filter for clicks on the checks
    // goes there.
    FResultDataEditFrame->NGrid()->viewport()->installEventFilter(this);
    // Connects one direction and is called once for each. It has to come after the datasets are
    // bound, because a view without a model has no selection model to connect to.
    const auto follow = [this](TDataEditFrame* from, TDataEditFrame* to) {
      TDeverirGrid* grid = from->NGrid();
      if (grid->selectionModel())
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, from, to] {
          SyncGrids(from, to);
          UpdateRecordMessage();
        });
      // The scroll position is copied only when both sides have the same number of records, since
      // otherwise the same value would show different ones. Setting it makes the other bar report
      // back, and the flag ends that loop.
      connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, from, to](int value) {
        if (FSyncingGrids || !from->CCDatasetForDisplay() || !to->CCDatasetForDisplay() ||
            from->CCDatasetForDisplay()->RecordCount() != to->CCDatasetForDisplay()->RecordCount())
          return;
        FSyncingGrids = true;
        to->NGrid()->verticalScrollBar()->setValue(value);
        FSyncingGrids = false;
      });
      connect(grid, &TDeverirGrid::ZoomRatioChanged, this, [this, from, to] { SyncZoom(from, to); });
    };
    follow(FSourceDataEditFrame, FResultDataEditFrame);
    follow(FResultDataEditFrame, FSourceDataEditFrame);
  }
  const TCCDataset* source = FSourceDataEditFrame ? FSourceDataEditFrame->CCDatasetForDisplay() : nullptr;
  // Without source records, as when the suggestions have nothing to stand beside, the comparison
  // is switched off and its button disabled, so only the right side shows.
  if (!source || source->RecordCount() == 0) {
    btResultBottomCompare->setChecked(false);
    btResultBottomCompare->setEnabled(false);
  }
  const bool left = btResultBottomCompare->isChecked();
  for (QWidget* control : {static_cast<QWidget*>(laResultCompareLeft), static_cast<QWidget*>(laResultCompareLeftValue),
                           plResultCompareLeft})
    control->setVisible(left);
  laResultCompareLeftValue->clear();
  UpdateSelectedCount(false, CountSelectedRecords());
  UpdateRecordMessage();
}

void TAIAssistantQueryPanel_TableView::UpdateRecordMessage()
{
  const TCCDataset* shown = FResultDataEditFrame ? FResultDataEditFrame->CCDatasetForDisplay() : nullptr;
  if (!shown || shown->RecordCount() == 0) {
    laResultBottomMessage->clear();
    return;
  }
  // Without a current cell the row is -1, which is shown as the first record: max(0, -1) + 1 = 1.
  const QModelIndex current = FResultDataEditFrame->NGrid()->currentIndex();
  laResultBottomMessage->setText(
    Translate(u"Record %1 of %2"_s).arg(std::max(0, current.row()) + 1).arg(shown->RecordCount()));
}

// --- the check column ---------------------------------------------------------------------------

bool TAIAssistantQueryPanel_TableView::IsRecordSelected(int64_t row) const
{
  // A null check counts as not selected.
  const TCCDataset* shown = FResultDataEditFrame ? FResultDataEditFrame->CCDatasetForDisplay() : nullptr;
  return shown && !shown->CellIsNull(SelectionColumn, row) && IsTrueText(shown->StringData(SelectionColumn, row));
}

void TAIAssistantQueryPanel_TableView::SetRecordSelected(int64_t row, bool selected)
{
  // Rows outside the model are ignored: with 20 rows, -1 and 20 do nothing. The count label and
  // Fill aren't refreshed here, so callers changing checks must call UpdateSelectedCount
  // afterwards.
  TDatasetGridModel* model = FResultDataEditFrame ? FResultDataEditFrame->NGrid()->GridModel() : nullptr;
  if (model && row >= 0 && row < model->rowCount())
    model->setData(model->index(int(row), SelectionColumn), selected ? u"true"_s : u"false"_s, Qt::EditRole);
}

int64_t TAIAssistantQueryPanel_TableView::CountSelectedRecords() const
{
  const TCCDataset* shown = FResultDataEditFrame ? FResultDataEditFrame->CCDatasetForDisplay() : nullptr;
  int64_t count = 0;
  for (int64_t row = 0, rows = shown ? shown->RecordCount() : 0; row < rows; ++row)
    count += IsRecordSelected(row) ? 1 : 0;
  return count;
}

// With allSelected the total is used and count is ignored. For 20 modified records, (true, 0)
// shows 20/20, (false, 3) shows 3/20 and (false, 0) shows 0/20. Fill is enabled only when
// something is chosen.
void TAIAssistantQueryPanel_TableView::UpdateSelectedCount(bool allSelected, int64_t count)
{
  const TCCDataset* shown = FResultDataEditFrame ? FResultDataEditFrame->CCDatasetForDisplay() : nullptr;
  const int64_t total = shown ? shown->ModifiedRecordCount() : 0;
  const int64_t chosen = allSelected ? total : count;
  laResultCompareRightValue->setText(
    Translate(u"%1 selected records"_s).arg(QString::number(chosen) + u'/' + QString::number(total)));
  btResultBottomApply->setEnabled(chosen != 0);
}

void TAIAssistantQueryPanel_TableView::SetAllSelection(bool selected)
{
  const TCCDataset* shown = FResultDataEditFrame ? FResultDataEditFrame->CCDatasetForDisplay() : nullptr;
  if (!shown)
    return;
  // Painting is held back while the rows change one by one. There must be no return between here
  // and the line that turns it on again, or the frame would stay frozen.
  FResultDataEditFrame->setUpdatesEnabled(false);
  for (int64_t row = 0; row < shown->RecordCount(); ++row)
    if (!shown->CellIsNull(SelectionColumn, row))
      SetRecordSelected(row, selected);
  FResultDataEditFrame->setUpdatesEnabled(true);
  FResultDataEditFrame->NGrid()->viewport()->update();
  UpdateSelectedCount(selected, 0);
}

bool TAIAssistantQueryPanel_TableView::eventFilter(QObject* watched, QEvent* event)
{
  // A click on a record's check turns it over.
  if (FResultDataEditFrame && watched == FResultDataEditFrame->NGrid()->viewport() &&
      event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = FResultDataEditFrame->NGrid()->indexAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == SelectionColumn) {
      // The new value is the opposite of what the dataset holds now, so a null check becomes
      // checked. The count is then taken afresh from all rows.
      SetRecordSelected(index.row(), !IsRecordSelected(index.row()));
      UpdateSelectedCount(false, CountSelectedRecords());
      // The release ends here and the grid doesn't act on it as well. Other events go on to the
      // base.
      return true;
    }
  }
  return TAIAssistantQueryResultPanel::eventFilter(watched, event);
}

bool TAIAssistantQueryPanel_TableView::IsInsert() const { return FUserInfo_TableView && FUserInfo_TableView->IsInsert; }

// --- the two grids ------------------------------------------------------------------------------

void TAIAssistantQueryPanel_TableView::SyncGrids(TDataEditFrame* from, TDataEditFrame* to)
{
  if (FSyncingGrids || !from || !to || !from->CCDatasetForDisplay() || !to->CCDatasetForDisplay())
    return;
  // Moving the target's current cell raises its own currentChanged, which calls back here with the
  // sides swapped; the flag makes that call return at once.
  FSyncingGrids = true;
  TDeverirGrid* source = from->NGrid();
  TDeverirGrid* target = to->NGrid();
  const QModelIndex current = source->currentIndex();
  if (current.isValid() && target->GridModel()) {
    // Columns are matched by field name, because the suggested grid has the check and the record
    // number in front and so its positions differ. A field the other side lacks, such as the
    // check, leads to column 0.
    const QString field = source->GridModel()->Dataset().FieldInfos().value(current.column()).FieldName;
    const int column = std::max(0, ColumnOfField(target->GridModel(), field));
    // Clamped to the target's last row: row 25 against 20 rows gives 19. An empty target gives -1
    // and its current cell is left alone.
    const int row = std::min(current.row(), target->GridModel()->rowCount() - 1);
    if (row >= 0) {
      target->setCurrentIndex(target->GridModel()->index(row, column));
      static_cast<QAbstractItemView*>(target)->scrollTo(target->currentIndex());
    }
    // Comes after scrollTo, so with equal record counts the exact scroll position has the last
    // word.
    if (from->CCDatasetForDisplay()->RecordCount() == to->CCDatasetForDisplay()->RecordCount())
      target->verticalScrollBar()->setValue(source->verticalScrollBar()->value());
  }
  FSyncingGrids = false;
}

void TAIAssistantQueryPanel_TableView::SyncZoom(TDataEditFrame* from, TDataEditFrame* to)
{
  // The comparison ends the echo: once both ratios are equal, the signal from the other grid
  // changes nothing.
  if (to->NGrid()->ZoomRatio() != from->NGrid()->ZoomRatio())
    to->NGrid()->SetZoomRatio(from->NGrid()->ZoomRatio());
}

void TAIAssistantQueryPanel_TableView::SetDefaultFocus()
{
  // The panel itself takes the focus while there is no suggested grid, or when that grid is
  // disabled or hidden, as during loading.
  if (FResultDataEditFrame && FResultDataEditFrame->NGrid()->isEnabled() && FResultDataEditFrame->isVisible())
    FResultDataEditFrame->NGrid()->setFocus();
  else
    setFocus();
}

// --- what the host takes ------------------------------------------------------------------------

QString ApplyAIQueryTableFill(const TAIAssistantQueryPanel_TableView& panel, TCCDataset& target)
{
  // Without a result there is nothing to write, and the empty text counts as success.
  const TCCDataset* shown = panel.ResultFrame() ? panel.ResultFrame()->CCDatasetForDisplay() : nullptr;
  if (!shown)
    return {};
  // The suggested records' fields, each with the target's column of the same name.
  QList<std::pair<int32_t, int32_t>> fields;
  // Starts past the check and the record number, which aren't data. A suggested field that the
  // target lacks gets no pair and is left out.
  for (int32_t column = FirstFieldColumn; column < shown->FieldCount(); ++column)
    for (int32_t into = 0; into < target.FieldCount(); ++into)
      if (target.FieldInfos().at(into).FieldName == shown->FieldInfos().at(column).FieldName)
        fields.append({column, into});
  const TAIAssistantQueryUserInfo_TableView* info =
    dynamic_cast<TAIAssistantQueryUserInfo_TableView*>(panel.UserInfo());
  // Only fields listed here are written, so without matching user info no cell changes.
  const QStringList filled = info ? info->TargetFieldList : QStringList();
  for (int64_t row = 0; row < shown->RecordCount(); ++row) {
    if (!panel.IsRecordSelected(row))
      continue;
    // A new record gets an appended row; otherwise the record number gives the row, so "5" means
    // row 4. Text that isn't a number converts to 0, giving row -1, which the range check refuses.
    const int64_t into = panel.IsInsert() ? target.AppendRow() : shown->StringData(RecordColumn, row).toLongLong() - 1;
    if (into < 0 || into >= target.RecordCount())
      return Translate(u"The record %1 is no longer on the page."_s).arg(into + 1);
    for (const auto& [column, intoColumn] : fields) {
      if (!filled.contains(shown->FieldInfos().at(column).FieldName))
        continue;
      // A null suggestion is written as null, so that it doesn't turn into an empty text.
      const QString refused = shown->CellIsNull(column, row)
                                ? target.SetCellNull(intoColumn, into)
                                : target.SetCellText(intoColumn, into, shown->StringData(column, row));
      if (!refused.isEmpty())
        return refused;
    }
  }
  return {};
}
