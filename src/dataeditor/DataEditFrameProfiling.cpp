// TDataEditFrame: the data profiling diagrams in the grid's title band and the column statistics
// page of the side pane.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/QDPControls.h"
#include "dataeditor/SideEditorPane.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "engine/QDPContext.h"
#include "engine/VFView.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CONotificationCenter.h"
#include "theme/BalloonHint.h"
#include "theme/MarkedScrollBar.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shows the engine's profiling results in two places: a diagram per column in the grid's titles
// and a statistics diagram in the side pane. SetupDataProfilingControls binds a profiling handle
// and makes the drawing context; UpdateDataProfilingDiagrams, which does nothing before that,
// makes the controls that draw through it; FinalizeDataProfilingControls takes them down again.
// Engine notifications reach the handlers, which queue their work and check that the form is still
// alive. A bar spotlighted in a title diagram becomes a list of flagged rows, marks on the scroll
// bar and a jump to a matching row.
constexpr auto WritePasteboard = "DataProfilingWritePasteboard";
constexpr auto LayoutChanged = "DataProfilingColumnQualityAndDistributionDiagramLayoutChanged";
constexpr auto HintChanged = "DataProfilingDiagramHintChanged";
constexpr auto SpotlightRows = "DataProfilingSpotlightRows";

// The statistics menu's item kind that names a column.
constexpr int32_t ShowColumnAction = 2;

// Scroll-bar marks are placed in ten-thousandths of the bar.
constexpr int ScrollBarMarkRange = 10000;

// The first flagged index from `from` to `to` (either way), indices outside the list skipped;
// -1 when none is flagged.
int FirstFlagged(const QList<bool>& flags, int from, int to)
{
  // Both ends are tested, so equal bounds still look at one index. With flags at 2 and 7 in a list
  // of ten, going from 3 to 9 finds 7, and going from 1 down to 0 finds nothing. A bound may lie
  // outside the list, as -1 does when the backward search starts above the first row.
  const int step = from <= to ? 1 : -1;
  for (int index = from;; index += step) {
    if (index >= 0 && index < flags.size() && flags.at(index))
      return index;
    if (index == to)
      return -1;
  }
}

// The bytes are copied into a QString, so the text stays valid after the notification's pointer is
// gone.
QString UserText(void* ccUserInfo) { return ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString(); }

// The objects (a bar each: a text, a number range, a month) the drawing library holds
// spotlighted among a diagram's objects.
QList<TDeverirHandle> SpotlightedObjects(TDeverirHandle diagram)
{
  QList<TDeverirHandle> objects;
  const int64_t count = LibQDrawing::qdraw_obtainObjectListCount(diagram);
  for (int64_t index = 0; index < count; ++index) {
    const TDeverirHandle object = LibQDrawing::qdraw_obtainObjectListObject(diagram, index);
    if (LibQDrawing::qdraw_objectObtainSpotlighted(object))
      objects.append(object);
  }
  return objects;
}

// The height of the statistics' first lines: the column's name over a table of a head line and
// figures, each line with room around it, inside the diagram's margins. Whole, the table holds at
// most seven figures.
int StatisticsHeight(const QFont& font, double zoom, int lines)
{
  // For a font 16 pixels high at zoom 1, four lines take 4 * (16 + 8) + 16 = 112 pixels and all
  // nine take 232. The padding and margins are zoomed along with the text.
  constexpr int LinePadding = 8;
  constexpr int Margins = 2 * 8;
  return int(std::ceil((lines * (QFontMetrics(font).height() + LinePadding) + Margins) * zoom));
}

constexpr int NameLine = 1;
constexpr int AllLines = NameLine + 1 + 7;
// Where the window lacks the room for every line, the pane still shows the head line and two
// figures.
constexpr int LeastLines = NameLine + 1 + 2;

void SetDefaultColour(int32_t slot, TColor option)
{
  const QColor colour = ColorRefToQColor(option);
  LibQDrawing::QDPSetDefaultColor(slot, colour.red(), colour.green(), colour.blue(), 1.0);
}

} // namespace

// A null handle leaves everything as it was. The context is made before the timer view, which is
// built on it, and the diagram controls made later by UpdateDataProfilingDiagrams use the same
// one.
void TDataEditFrame::SetupDataProfilingControls(TDeverirHandle dataProfiling)
{
  if (!dataProfiling)
    return;
  FFirstSetupDataProfiling = false;
  FCSDataProfiling = dataProfiling;
  FContext = std::make_unique<TQDPContext>(nullptr, CCDeverir->obtainQDPContext(dataProfiling));
  FContext->SetFontSize(FontPointHeight(FGrid->font()));
  FTimerControl = new TVFView(this, FContext.get());
  FTimerControl->hide();
  CCDeverir->setQDPContextTimerControl(dataProfiling, FTimerControl->VFControlHandle());
  // The bars' colours are asked for at each paint (TQDPContext), so that they follow the theme.
  SetDefaultColour(3, DeverirOptions.DataProfilingDataQualityBarColor);
  if (!FDataProfilingHint) {
    FDataProfilingHint = new TDeverirBalloonHint(this);
    FDataProfilingHint->HideAfter = 5000;
  }
  if (CONotificationCenter) {
    // The handlers are named as text, so renaming one of these methods means changing its text
    // too. The layout and spotlight notices are registered for this profiling handle, the
    // pasteboard notice with 0.
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnDataProfilingWritePasteboard"),
                                      QString::fromLatin1(WritePasteboard), 0, nullptr);
    CONotificationCenter->addObserver(
      this, this, QStringLiteral("OnDataProfilingColumnQualityAndDistributionDiagramLayoutChanged"),
      QString::fromLatin1(LayoutChanged), dataProfiling, nullptr);
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnDataProfilingSpotlightRows"),
                                      QString::fromLatin1(SpotlightRows), dataProfiling, nullptr);
  }
  LibQDrawing::QDPSetContextZoomRatio(FContext->VFContextHandle(), GridZoomRatio());
  FGrid->SetHeaderInfos(FGrid->HeaderInfos() | TGridHeaderInfo::CustomControl);
  UpdateGridHeaderDiagramsHeight();
  FGrid->TitleHost.ObtainCustomHeaderControl = [this](int column) -> QWidget* {
    // The controls are kept by field name, not by position, so the column number is turned into a
    // name before the lookup.
    const QString name = FDataset && column < FDataset->FieldCount() ? FDataset->FieldInfos().at(column).FieldName
                                                                      : QString();
    return HeaderDiagramControl(name);
  };
  FGrid->TitleHost.ObtainCustomHeaderControlMinWidth = [this](int) {
    if (!FCSDataProfiling)
      return 0;
    // The engine's width is unzoomed: a proposed 90 pixels becomes 113 at a zoom of 1.25, rounded
    // up.
    return int(std::ceil(CCDeverir->obtainProposedWidthOfDataDistributionDiagram(FCSDataProfiling) *
                         FGrid->ZoomRatio()));
  };
  // The grid asks for the room of a diagram's column.
  FGrid->updateGeometry();
}

// Takes down what the setup and the updates made, in an order that matters: the grid loses its
// callbacks and the observers are removed first, so that neither leads to a control being deleted,
// and the context goes after the controls that use it. The balloon hint is kept for the next
// setup.
void TDataEditFrame::FinalizeDataProfilingControls()
{
  FGrid->TitleHost.ObtainCustomHeaderControl = nullptr;
  FGrid->TitleHost.ObtainCustomHeaderControlMinWidth = nullptr;
  FGrid->updateGeometry();
  if (CONotificationCenter) {
    CONotificationCenter->removeAllObserver(this, QString::fromLatin1(WritePasteboard));
    CONotificationCenter->removeAllObserver(this, QString::fromLatin1(LayoutChanged));
    CONotificationCenter->removeAllObserver(this, QString::fromLatin1(HintChanged));
    CONotificationCenter->removeAllObserver(this, QString::fromLatin1(SpotlightRows));
  }
  // The views leave the context before it goes.
  delete std::exchange(FTimerControl, nullptr);
  // The member list is emptied before its controls are deleted, so a lookup by name during the
  // deletion cannot return one of them.
  for (const auto& [name, control] : std::exchange(FHeaderControls, {}))
    delete control;
  delete std::exchange(FDataStatControl, nullptr);
  FContext.reset();
  // With no profiling bound, the spotlight is left alone and no signal goes out. The test needs
  // the handle, which is why it is cleared only at the end.
  if (FCSDataProfiling) {
    FGrid->SetHeaderInfos(FGrid->HeaderInfos() & ~TGridHeaderInfos(TGridHeaderInfo::CustomControl));
    // The profiling's spotlight ends with it.
    SetupSpotlightOn({}, -1);
    SpotlightOn = false;
    emit SpotlightChanged();
  }
  FCSDataProfiling = 0;
}

// Can run repeatedly for the same profiling: a field that already has a control has its diagram
// set again, and only a field without one gets a new control and a hint observer. Fields for which
// the engine gives no diagram are passed over.
void TDataEditFrame::UpdateDataProfilingDiagrams()
{
  if (!FDataset || !FCSDataProfiling)
    return;
  for (int32_t index = 0; index < FDataset->FieldCount(); ++index) {
    const TDeverirHandle diagram = CCDeverir->obtainDataQualityDiagram(FCSDataProfiling, index);
    if (!diagram)
      continue;
    const QString name = FDataset->FieldInfos().at(index).FieldName;
    if (TQDPDiagramControl* control = HeaderDiagramControl(name)) {
      control->SetupControl(FContext.get(), diagram);
      continue;
    }
    auto* control = new TQDPDiagramControl(FGrid);
    // An explicit hide keeps Qt from showing the control along with the grid before the header has
    // placed it.
    control->hide();
    control->SetupControl(FContext.get(), diagram);
    FHeaderControls.append({name, control});
    if (CONotificationCenter)
      CONotificationCenter->addObserver(this, this, QStringLiteral("OnDataProfilingDiagramHintChanged"),
                                        QString::fromLatin1(HintChanged), diagram, nullptr);
  }
  FGrid->UpdateHeaderCustomControls();
  if (!FDataStatControl) {
    // The statistics keep the height of their lines and scroll under a short pane, so that the
    // pane never squeezes the grid below its titles and their diagrams.
    QWidget* page = FSidePane->Page(aetColumnStat);
    // The layout and the scroll area outlive FinalizeDataProfilingControls, which deletes only the
    // diagram control. A later profiling finds the area again by its object name, so that name
    // must match in both places.
    if (!page->layout()) {
      auto* layout = new QVBoxLayout(page);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* scroll = new QScrollArea(page);
      scroll->setObjectName(QStringLiteral("sbColumnStat"));
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      layout->addWidget(scroll);
    }
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("sbColumnStat"));
    FDataStatControl = new TQDPDiagramControl(scroll);
    scroll->setWidget(FDataStatControl);
    FDataStatControl->SetupControl(FContext.get(), CCDeverir->obtainDataStatisticsDiagram(FCSDataProfiling));
    FDataStatControl->setMinimumHeight(StatisticsHeight(FGrid->font(), GridZoomRatio(), AllLines));
    scroll->setMinimumHeight(FDataStatControl->minimumHeight());
    FDataStatControl->OnCustomRightClickMenu = [this](int32_t actionType, TDeverirHandle item) {
      return StatisticsMenuAction(actionType, item);
    };
    KeepGridTitlesInView();
  }
}

// At a scale and zoom of 1 the diagrams take 100 pixels when compact and 155 otherwise. A zoom of
// 1.5 turns the 155 into 233, rounded up.
void TDataEditFrame::UpdateGridHeaderDiagramsHeight()
{
  // Also without a bound handle (a zoom or scale change): the core library answers for none.
  int height = ScaleValue(this, 100);
  if (CCDeverir && !CCDeverir->obtainColumnQualityAndDistributionDiagramIsCompact(FCSDataProfiling))
    height += ScaleValue(this, 15) + ScaleValue(this, 40);
  FGrid->SetHeaderCustomControlHeight(int(std::ceil(height * FGrid->ZoomRatio())));
}

int TDataEditFrame::StatisticsLeastHeight() const
{
  return StatisticsHeight(FGrid->font(), GridZoomRatio(), LeastLines);
}

int TDataEditFrame::StatisticsNameHeight() const { return StatisticsHeight(FGrid->font(), GridZoomRatio(), NameLine); }

bool TDataEditFrame::IsShowingDataProfilerBottom() const { return FSidePane->IsShowing(aetColumnStat); }

// Asks the engine for new statistics only while the grid view is shown and the statistics page is
// open.
void TDataEditFrame::ShowDataStatForCurrentColumn()
{
  if (!FCSDataProfiling || FViewMode != vmGrid || !IsShowingDataProfilerBottom())
    return;
  const int fields = FGrid->model() ? FGrid->model()->columnCount() : 0;
  int index = FGrid->currentIndex().isValid() ? FGrid->currentIndex().column() : -1;
  // With no current cell, or one beyond the model's columns, the first column is used.
  if (index < 0 || index >= fields)
    index = 0;
  CCDeverir->showDataProfilingDataStatistics(FCSDataProfiling, index);
}

// Null is a normal answer: UpdateDataProfilingDiagrams takes it as the sign to make a control. A
// control returned here lives only until FinalizeDataProfilingControls.
TQDPDiagramControl* TDataEditFrame::HeaderDiagramControl(const QString& fieldName) const
{
  for (const auto& [name, control] : FHeaderControls)
    if (name == fieldName)
      return control;
  return nullptr;
}

int TDataEditFrame::FontPointHeight(const QFont& font) const
{
  const int height = QFontMetrics(font, this).boundingRect(QStringLiteral("Wp")).height();
  // Turns pixels into points, 72 to the inch, and adds one: 16 pixels at 96 dpi are 12 points,
  // which gives 13.
  return int(std::lround(height * 72.0 / logicalDpiY())) + 1;
}

bool TDataEditFrame::StatisticsMenuAction(int32_t actionType, TDeverirHandle item)
{
  const char* identifier = nullptr;
  const char* description = nullptr;
  int32_t indent = 0;
  uint8_t checked = 0;
  uint8_t enabled = 0;
  LibQDrawing::QDPMenuItemInfo(item, &identifier, &description, &indent, &checked, &enabled);
  if (actionType != ShowColumnAction)
    return false;
  const QString column = QString::fromUtf8(identifier ? identifier : "");
  // The column is made visible first, so that the move does not go to a hidden one.
  ShowHideColumn(column, true);
  GoToColumn(column);
  return true;
}

void TDataEditFrame::OnDataProfilingWritePasteboard(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The text is taken out of the notification before queuing, as the pointer may not last until
  // the queued call runs. That call captures only the text and the form's id, not the frame.
  const QString text = UserText(ccUserInfo);
  if (text.isEmpty())
    return;
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([formID, text] {
    if (IsFormIDAlive(formID))
      QApplication::clipboard()->setText(text);
  });
}

void TDataEditFrame::OnDataProfilingColumnQualityAndDistributionDiagramLayoutChanged(void*, const QString&,
                                                                                     TDeverirHandle, void*, void*)
{
  const uint32_t formID = FParentFormID;
  // The frame may be gone by the time this runs, so the id has to be tested before any member is
  // touched. The id itself is read beforehand, while the frame still exists.
  DeverirThreadCenter->Queue([this, formID] {
    if (IsFormIDAlive(formID))
      UpdateGridHeaderDiagramsHeight();
  });
}

void TDataEditFrame::OnDataProfilingDiagramHintChanged(void*, const QString&, TDeverirHandle subject,
                                                       void* ccUserInfo, void*)
{
  const QString hint = UserText(ccUserInfo);
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([this, formID, subject, hint] {
    if (!IsFormIDAlive(formID) || !FDataProfilingHint)
      return;
    if (hint.isEmpty()) {
      FDataProfilingHint->HideHint();
      return;
    }
    // The control is looked up by its diagram when the call runs, since the controls may have been
    // replaced in the meantime. A diagram without a control, or with one that is not visible,
    // shows no hint.
    for (const auto& [name, control] : FHeaderControls) {
      if (control->DiagramHandle() == subject) {
        if (control->isVisible()) {
          FDataProfilingHint->Description = hint;
          FDataProfilingHint->ShowHint(QCursor::pos());
        }
        return;
      }
    }
  });
}

void TDataEditFrame::OnDataProfilingSpotlightRows(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([this, formID, subject] {
    // A notice queued for a profiling that has since ended or been replaced is dropped. The test
    // for 0 is needed because FCSDataProfiling is itself 0 once profiling has ended.
    if (IsFormIDAlive(formID) && subject != 0 && subject == FCSDataProfiling)
      SpotlightDiagramValue();
  });
}

// Takes the first field whose diagram has spotlighted objects and gathers the records holding any
// of their values. When no field has one, the column stays -1 and the empty list clears the
// earlier spotlight.
void TDataEditFrame::SpotlightDiagramValue()
{
  QList<int> records;
  int column = -1;
  for (int32_t index = 0; FDataset && column < 0 && index < FDataset->FieldCount(); ++index) {
    const TQDPDiagramControl* control = HeaderDiagramControl(FDataset->FieldInfos().at(index).FieldName);
    const QList<TDeverirHandle> objects = control ? SpotlightedObjects(control->DiagramHandle()) : QList<TDeverirHandle>();
    if (objects.isEmpty())
      continue;
    column = index;
    for (const TDeverirHandle object : objects)
      records += RecordsHoldingValue(index, [object](const QString& text) {
        return LibQDrawing::qdraw_objectHoldsValue(object, text.toUtf8().constData()) != 0;
      });
  }
  // Each object adds its own ascending run of records, so the joined list needs sorting: 2, 7 from
  // one bar and 4 from another become 2, 4, 7.
  std::sort(records.begin(), records.end());
  SetupSpotlightOn(records, column);
  // Set before the jump, because GoToNextSpotlightedRow returns at once while SpotlightOn is
  // false. A spotlighted value found in no row leaves the flags empty, and then the jump does
  // nothing.
  SpotlightOn = column >= 0;
  if (SpotlightOn)
    GoToNextSpotlightedRow(false, false);
  FGrid->viewport()->update();
  emit SpotlightChanged();
}

// Takes record numbers that count from 1 and keeps one flag per row counting from 0. The flags
// cover the rows the model has at this moment. An empty list, or a grid without rows, clears the
// flags, the column and the marks.
void TDataEditFrame::SetupSpotlightOn(const QList<int>& rowList, int colIndex)
{
  FSpotlightOnRowList.clear();
  FSpotlightColIndex = -1;
  QList<TScrollBarMark> marks;
  const int count = FDataset && FGrid->model() ? FGrid->model()->rowCount() : 0;
  if (!rowList.isEmpty() && count > 0) {
    FSpotlightOnRowList = QList<bool>(count, false);
    for (const int record : rowList) {
      if (record >= 1 && record <= count)
        FSpotlightOnRowList[record - 1] = true;
      // A record past the rows read so far is marked at the bar's end, not beyond it.
      const double place = std::ceil(double(record) / count * ScrollBarMarkRange);
      marks.append({int(std::clamp(place, 0.0, double(ScrollBarMarkRange))),
                    TColor(DeverirOptions.DataProfilingSpotlightColor)});
    }
    FSpotlightColIndex = colIndex;
  }
  FGrid->SetScrollBarHighlights(marks);
  FGrid->SetScrollBarHighlightOn(!marks.isEmpty());
}

TDataEditFrame::TSpotlightColor TDataEditFrame::ObtainSpotlightColor(int kind) const
{
  // The background lies at half strength (a fifth of the way toward the text colour once
  // weighed), so that the rows' own texts keep reading on it in either theme.
  constexpr double SpotlightBackgroundOpacity = 0.5;
  const QColor color = ColorRefToQColor(TColor(DeverirOptions.DataProfilingSpotlightColor));
  return {color, kind == SpotlightBackgroundColor ? SpotlightBackgroundOpacity : 1.0};
}

// Searches from the current position to the end of the flags and then wraps round. With records 3
// and 8 of ten flagged and the cursor on record 3 in the spotlighted column, starting from the
// current row, the next one is 8; from 8 the search wraps back to 3.
void TDataEditFrame::GoToNextSpotlightedRow(bool goToPrevious, bool startFromCurrentRow)
{
  const QAbstractItemModel* model = FGrid->model();
  if (!FDataset || !model || !SpotlightOn || FSpotlightOnRowList.isEmpty())
    return;
  const int recNo = CurrentRow() + 1;
  const int count = model->rowCount();
  const int last = int(FSpotlightOnRowList.size()) - 1;
  int start = startFromCurrentRow ? recNo - 1 : 0;
  const bool hasColumn = FSpotlightColIndex >= 0 && FSpotlightColIndex < model->columnCount();
  const int column = hasColumn ? FSpotlightColIndex : FGrid->horizontalHeader()->logicalIndex(0);
  // Positions on screen are compared, not column numbers, because the user may have moved columns.
  // Without a spotlighted column, the one in the first position serves instead.
  const int col = FGrid->horizontalHeader()->visualIndex(column);
  const int cur = FGrid->currentIndex().isValid() ? FGrid->horizontalHeader()->visualIndex(FGrid->currentIndex().column())
                                                  : -1;
  int found = -1;
  if (!goToPrevious) {
    // On or right of the spotlighted cell, the current record counts as passed.
    if (cur >= col)
      ++start;
    if (recNo < count)
      found = FirstFlagged(FSpotlightOnRowList, start, last);
    // The wrapped search includes the start, so a lone flagged record is found again from its own
    // row.
    if (found < 0)
      found = FirstFlagged(FSpotlightOnRowList, 0, start);
  } else {
    if (cur <= col)
      --start;
    if (recNo > 1)
      found = FirstFlagged(FSpotlightOnRowList, start, 0);
    // On the first record the start may have become -1; FirstFlagged passes over that index and
    // ends there.
    if (found < 0)
      found = FirstFlagged(FSpotlightOnRowList, last, start);
  }
  if (found < 0)
    return;
  GoToColumn(column);
  // Flags count from 0 and records from 1, hence the added one.
  GoToRecord(found + 1);
}

// Reads only rows the grid's model already has and returns their record numbers, counting from 1,
// in ascending order. NULL cells never match, as the test is not asked about them.
QList<int> TDataEditFrame::RecordsHoldingValue(int colIndex, const std::function<bool(const QString&)>& holds) const
{
  QList<int> records;
  if (!FDataset || colIndex < 0 || colIndex >= FDataset->FieldCount())
    return records;
  const int count = FGrid->model() ? FGrid->model()->rowCount() : 0;
  for (int row = 0; row < count; ++row)
    if (FDataset->CellExists(colIndex, row) && !FDataset->CellIsNull(colIndex, row) &&
        holds(FDataset->StringData(colIndex, row)))
      records.append(row + 1);
  return records;
}
